// The dark stage selection: first views, locks and perfect marks, what a
// tap starts, a stored record out of range, the ends and the keys.
#include <SDL2/SDL_keycode.h>

#include <vector>

#include "engine/Settings.h"
#include "game/menus/DarkIntroPopup.h"
#include "game/menus/StageScene_dark.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"
#include "tests/game/select/StageSelectFixture.h"

namespace {

using selecttest::SelectTest;
constexpr int kStages = StageScene_dark::kStages;

class DarkSelect : public SelectTest {
protected:
    StageScene_dark* openWith(int cleared) {
        for (int stage = 1; stage <= cleared; ++stage) PlayerInfo::getInstance()->setClearLevelDarkMode(stage);
        return open<StageScene_dark>();
    }
    const StageScene_dark::Item_dark& itemOf(StageScene_dark* s, int stage) { return s->item(s->slotOf(stage)); }
};

TEST_F(DarkSelect, FirstViewPutsTheNextStageInPlace) {
    struct Case {
        int cleared;
        int index;
        float p;
        int stage;    // a stage to look at
        lv::Vec2 at;  // where it stands
    } cases[] = {
        {0, 0, 0, 1, {60, 70}},
        {4, 0, 0, 5, {420, 210}},
        {587, 73, -20300, 588, {420, 210}},
        {588, 73, -20440, 600, {60, 490}},  // the end of the path
        {600, 73, -20440, 600, {60, 490}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleared);
        PlayerInfo::resetForTests();
        StageScene_dark* s = openWith(c.cleared);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getScrollIndex(), c.index);
        EXPECT_FLOAT_EQ(s->getScrollPosition(), c.p);
        lv::Node* b = button(s, c.stage);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(h.state(b).worldPosition, c.at);
        EXPECT_EQ(pathInPlace(s, kStages), "");
        int next = std::min(c.cleared + 1, kStages);
        EXPECT_FALSE(itemOf(s, next).lock->isVisible());
        if (next < kStages) EXPECT_TRUE(itemOf(s, next + 1).lock->isVisible());
        EXPECT_EQ(itemOf(s, next).label->getString(), std::to_string(next));
        for (int i = s->slotOf(kStages) + 1; i > 0 && i < StageScene_dark::kSlots; ++i)
            EXPECT_FALSE(s->slotButton(i)->isVisible()) << i;
    }
}

TEST_F(DarkSelect, AFirstRunNumbersStageOneAndLocksTheRest) {
    h.platform().clear();
    StageScene_dark* s = openWith(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{68}));
    EXPECT_EQ(SoundManager::Instance()->getBgmType(), BGM_LIST::DARK_STAGE_BGM);
    const auto& first = itemOf(s, 1);
    EXPECT_EQ(first.label->getString(), "1");
    EXPECT_FALSE(first.lock->isVisible());
    EXPECT_FALSE(first.lines[0]->isVisible());
    for (int stage = 1; stage <= 50; ++stage) {
        EXPECT_EQ(itemOf(s, stage).lock->isVisible(), stage > 1) << stage;
        EXPECT_FALSE(itemOf(s, stage).perfect->isVisible()) << stage;
    }
    EXPECT_NE(h.findText("0"), nullptr);  // the total of points
}

// The mark belongs to stage 2 only, although stage 3 has points too: points alone do not make a
// perfect clear. The header adds up the stages, 900 + 250 = 1150.
TEST_F(DarkSelect, APerfectClearShowsItsMarkAboveTheButton) {
    PlayerInfo* p = PlayerInfo::getInstance();
    p->setDarkModePoint(2, 900);
    p->setDarkModePoint(3, 250);
    p->setDarkModePerfectClear(2);
    StageScene_dark* s = openWith(3);
    ASSERT_NE(s, nullptr);
    for (int stage = 1; stage <= 4; ++stage) {
        const auto& it = itemOf(s, stage);
        EXPECT_EQ(it.perfect->isVisible(), stage == 2) << stage;
        // The place is checked for hidden marks as well, so a mark that is shown later already
        // stands 10 above its button.
        EXPECT_EQ(h.state(it.perfect).worldPosition, h.state(it.button).worldPosition + lv::Vec2(0, 10));
    }
    EXPECT_NE(h.findText("1150"), nullptr);
}

TEST_F(DarkSelect, TheFirstDarkGameIsToldTheMoveLimitTorchAndFlashFirst) {
    StageScene_dark* s = openWith(0);
    ASSERT_TRUE(DarkIntroPopup::isDue());
    h.tap(h.state(button(s, 1)).worldPosition);
    auto* intro = h.find<DarkIntroPopup>();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(h.sceneName(), "");  // still the selection
    EXPECT_NE(h.findText(GameText::get("DARK_INTRO_MOVES")), nullptr);
    EXPECT_NE(h.findText(GameText::format("DARK_INTRO_TORCH", {{"key", "T"}})), nullptr);
    EXPECT_NE(h.findText(GameText::format("DARK_INTRO_FLASH", {{"key", "F"}})), nullptr);
    h.back();  // not read: the selection stays and the next choice tells it again
    EXPECT_EQ(h.find<DarkIntroPopup>(), nullptr);
    EXPECT_TRUE(DarkIntroPopup::isDue());
    h.key(SDLK_RETURN);  // the focus on stage 1
    h.key(SDLK_RETURN);
    ASSERT_NE(h.find<DarkIntroPopup>(), nullptr);
    h.key(SDLK_RETURN);  // OK is offered: the first Enter reads it and plays
    h.step();
    EXPECT_EQ(h.sceneName(), "GameScene");
    EXPECT_FALSE(DarkIntroPopup::isDue());
    s = openWith(0);
    h.tap(h.state(button(s, 1)).worldPosition);
    h.step();
    EXPECT_EQ(h.sceneName(), "GameScene") << "told once";
}

TEST_F(DarkSelect, ATapStartsTheStagesMazeInDarkMode) {
    struct Case {
        int cleared;
        int stage;
        int maze;
    } cases[] = {
        {0, 1, 12},
        {600, 600, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        PlayerInfo::resetForTests();
        GameManager::getInstance()->setGameMode(GameMode::Stage);
        lv::Settings::instance().setBool(DarkIntroPopup::kStoreKey, true);  // told already
        StageScene_dark* s = openWith(c.cleared);
        ASSERT_NE(s, nullptr);
        h.tap(h.state(button(s, c.stage)).worldPosition);
        h.step(1);
        EXPECT_EQ(h.sceneName(), "GameScene");
        GameManager* gm = GameManager::getInstance();
        EXPECT_EQ(gm->getGameMode(), GameMode::Dark);
        EXPECT_EQ(gm->getCUrrentLevelDarkMode(), c.stage);
        EXPECT_EQ(gm->getCurrentLevel(), c.maze);
    }
}

// The game is not launched by the constructor, because these tests must write the stored value
// before the game reads it.
class DarkSelectStored : public SelectTest {
protected:
    DarkSelectStored() : SelectTest(false, false) {}
};

TEST_F(DarkSelectStored, AClearStageOutsideThePathIsReadAsItsNearestEnd) {
    struct Case {
        int stored;
        float p;
        bool secondLocked;
    } cases[] = {
        {-50, 0, true},
        {100000, StageScene_dark::kLowest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        lv::Settings::instance().setInt("clearLeveldarkmode", c.stored);
        lv::Settings::instance().setBool(DarkIntroPopup::kStoreKey, true);
        lv::Settings::instance().flush();
        h.relaunch();
        StageScene_dark* s = open<StageScene_dark>();
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getScrollPosition(), c.p);
        EXPECT_GE(s->getScrollIndex(), 0);
        EXPECT_LE(s->getScrollIndex(), StageScene_dark::kMaxIndex - 2);
        EXPECT_EQ(pathInPlace(s, kStages), "");
        if (c.secondLocked) EXPECT_TRUE(s->item(s->slotOf(2)).lock->isVisible());
        // Enter plays the next stage, which is within the path.
        h.key(SDLK_RETURN);
        h.key(SDLK_RETURN);
        h.step(1);
        EXPECT_EQ(h.sceneName(), "GameScene");
        int stage = GameManager::getInstance()->getCUrrentLevelDarkMode();
        EXPECT_EQ(stage, c.secondLocked ? 1 : kStages);
    }
}

// Dragging past the end may overshoot it by one move at most; after that the path returns to the
// end.
TEST_F(DarkSelect, TheEndHoldsOneMoveAndTheKeysReachBothEnds) {
    StageScene_dark* s = openWith(600);
    ASSERT_NE(s, nullptr);
    auto& d = h.director();
    d.injectTouchBegan(0, {240, 600});
    h.step(1);
    // Scroll positions run from 0 down to the negative end, so the lowest value is the furthest
    // point. It is taken every frame, because the return would hide an overshoot from a check made
    // at the end.
    float lowest = 0;
    for (int i = 1; i <= 8; ++i) {
        d.injectTouchMoved(0, {240, 600 - 60.f * i});
        h.step(1);
        lowest = std::min(lowest, s->getScrollPosition());
    }
    d.injectTouchEnded(0, {240, 120});
    EXPECT_GE(lowest, StageScene_dark::kLowest - 60);
    settle(s);
    EXPECT_FLOAT_EQ(s->getScrollPosition(), StageScene_dark::kLowest);
    EXPECT_EQ(pathInPlace(s, kStages), "");

    h.key(SDLK_HOME);
    settle(s);
    EXPECT_FLOAT_EQ(s->getScrollPosition(), 0);
    EXPECT_EQ(h.state(button(s, 1)).worldPosition, (lv::Vec2{60, 70}));
    // One notch scrolls one row of 140, so two notches from the start rest at -280.
    wheel(2);
    settle(s);
    EXPECT_FLOAT_EQ(s->getScrollPosition(), -280);
    h.key(SDLK_END);
    settle(s);
    EXPECT_FLOAT_EQ(s->getScrollPosition(), StageScene_dark::kLowest);
    EXPECT_EQ(pathInPlace(s, kStages), "");
}

}  // namespace
