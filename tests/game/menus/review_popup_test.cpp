// The review prompt: once in a player's life, after a stage game of level 10.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/Layer.h"
#include "engine/Scene.h"
#include "game/menus/ReviewRecommandPopup.h"
#include "game/play/GameManager.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

// The key counter runs for the whole test and is not reset when a test builds another layer. The
// listener is held here as well, so it outlives the function that makes it.
class Review : public MenuTest {
protected:
    // A stand-in for the result layer: a layer whose key listener counts
    // what reaches it.
    lv::Layer* resultLayer() {
        auto* scene = lv::Scene::create();
        auto* layer = lv::Layer::create();
        scene->addChild(layer);
        keys = lv::KeyboardListener::create();
        // The listener calls back into the fixture and stops nothing, so it only counts what the
        // popup lets through.
        keys->onKeyReleased = [this](lv::KeyCode, lv::Event*) { ++heard; };
        lv::Director::instance().getEventDispatcher().addSceneGraphListener(keys.get(), layer);
        lv::Director::instance().replaceScene(scene);
        h.step();
        return layer;
    }
    lv::RefPtr<lv::KeyboardListener> keys;
    int heard = 0;
};

TEST_F(Review, WhereTheGameCannotBeRatedNobodyIsAsked) {
    h.platform().unreachable = {62};
    GameManager::getInstance()->setGameMode(GameMode::Stage);
    GameManager::getInstance()->setCurrentLevel(10);
    lv::Layer* layer = resultLayer();
    EXPECT_FALSE(ReviewRecommandPopup::openIfDue(layer));
    EXPECT_EQ(layer->getChildByTag(ReviewRecommandPopup::kTag), nullptr);
    // Settled all the same: the notice it holds back flows from here on.
    EXPECT_TRUE(PlayerInfo::getInstance()->isShowReviewPopup());
}

TEST_F(Review, OnlyTheFirstStageGameOfLevelTenAsks) {
    GameManager* gm = GameManager::getInstance();
    struct Game {
        GameMode::Type mode;
        int level;
        bool asks;
    };
    const Game games[] = {
        {GameMode::Stage, 9, false}, {GameMode::TimeAttack, 10, false}, {GameMode::Dark, 10, false},
        {GameMode::Stage, 10, true}, {GameMode::Stage, 10, false},      {GameMode::Stage, 11, false},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.level);
        gm->setGameMode(g.mode);
        gm->setCurrentLevel(g.level);
        gm->setCurrentLevelDarkMode(g.level);
        lv::Layer* layer = resultLayer();
        EXPECT_EQ(ReviewRecommandPopup::openIfDue(layer), g.asks);
        EXPECT_EQ(layer->getChildByTag(ReviewRecommandPopup::kTag) != nullptr, g.asks);
    }
    // Kept: a new start never asks again.
    PlayerInfo::getInstance()->load();
    EXPECT_TRUE(PlayerInfo::getInstance()->isShowReviewPopup());
    gm->setGameMode(GameMode::Stage);
    EXPECT_FALSE(ReviewRecommandPopup::openIfDue(resultLayer()));
}

TEST_F(Review, OkOpensTheStorePageOnceAndCloses) {
    GameManager::getInstance()->setGameMode(GameMode::Stage);
    GameManager::getInstance()->setCurrentLevel(10);
    lv::Layer* layer = resultLayer();
    ASSERT_TRUE(ReviewRecommandPopup::openIfDue(layer));
    // Cleared after the prompt has opened, so the list below holds just what the tap sends.
    h.platform().clear();
    h.tap({240, 85});
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{62}));
    EXPECT_EQ(h.platform().last(62).texts[0], "com.quintar.lumivale");
    EXPECT_EQ(layer->getChildByTag(ReviewRecommandPopup::kTag), nullptr);
}

TEST_F(Review, TheBackKeyClosesItAndGoesNoFurther) {
    lv::Layer* layer = resultLayer();
    // Added directly, without the check whether the prompt is due, so mode, level and the saved
    // flag play no part.
    layer->addChild(ReviewRecommandPopup::create(), 100, ReviewRecommandPopup::kTag);
    h.step();
    // Another key neither closes the prompt nor reaches the layer below, as the zero further down
    // includes it.
    h.key(SDLK_x);
    EXPECT_NE(layer->getChildByTag(ReviewRecommandPopup::kTag), nullptr);
    h.back();
    EXPECT_EQ(layer->getChildByTag(ReviewRecommandPopup::kTag), nullptr);
    EXPECT_EQ(heard, 0);
    // With the prompt gone, the same key arrives at the layer.
    h.back();
    EXPECT_EQ(heard, 1);
}

TEST_F(Review, TheCloseButtonClosesWithoutAStorePage) {
    lv::Layer* layer = resultLayer();
    layer->addChild(ReviewRecommandPopup::create(), 100, ReviewRecommandPopup::kTag);
    h.step();
    h.platform().clear();
    h.tap({445, 388});
    EXPECT_EQ(layer->getChildByTag(ReviewRecommandPopup::kTag), nullptr);
    EXPECT_FALSE(h.platform().sent(62));
}

}  // namespace
