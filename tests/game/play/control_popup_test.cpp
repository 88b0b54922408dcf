// The one-time question of how to steer, over the first stage game beyond
// level 2.
#include "tests/game/play/PlayFixture.h"

#include "game/menus/ControlTypeChoicePopup.h"

namespace {

class ControlPopup : public PlayTest {
protected:
    void SetUp() override { resetSession(); }  // the question not yet asked
    lv::Node* popup() const { return scene_->getChildByTag(GameScene::kTagControlPopup); }
};

TEST_F(ControlPopup, AskedOnceFromLevelThreeAndStoredEvenWhenClosed) {
    for (int level : {1, 2}) {
        play(level);
        EXPECT_EQ(popup(), nullptr) << level;
    }
    EXPECT_FALSE(PlayerInfo::getInstance()->isShowControlPopup());
    play(3);
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(PlayerInfo::getInstance()->isShowControlPopup());
    h.back();  // closes it without a choice
    h.step();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kDragControl);
    h.relaunch();
    EXPECT_TRUE(PlayerInfo::getInstance()->isShowControlPopup());
    play(4);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(ControlPopup, NeverInOtherModesOrARace) {
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(true);
    // Uses build(), which keeps the race and mode set here. Level 5 is beyond level 2, so the race
    // alone holds the question back.
    build(5);
    EXPECT_EQ(popup(), nullptr) << "race";
    gm->setNetWork(false);
    for (GameMode::Type mode : {GameMode::TimeAttack, GameMode::Dark}) {
        gm->setGameMode(mode);
        build(600);
        EXPECT_EQ(popup(), nullptr) << mode;
    }
    gm->setGameMode(GameMode::Stage);
    // These games have not used up the question; a later stage game can still ask it.
    EXPECT_FALSE(PlayerInfo::getInstance()->isShowControlPopup());
}

TEST_F(ControlPopup, ChoosingThePadStoresItAndTheGameUsesIt) {
    play(3);
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(h.director().isPaused());
    h.tap({315, 270});  // the pad button
    h.step();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(h.director().isPaused());
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kPadControl);
    h.step();
    EXPECT_EQ(scene_->getControlType(), GameScene::kPadControl);
    h.relaunch();
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kPadControl);
    play(3);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(scene_->getControlType(), GameScene::kPadControl);
}

TEST_F(ControlPopup, TheKeyboardChoosesAndTheClockWaits) {
    play(3);
    ASSERT_NE(popup(), nullptr);
    h.stepSeconds(5);
    EXPECT_EQ(scene_->getElapsedSeconds(), 0);
    EXPECT_FALSE(scene_->isTouchable());
    // The check mark starts on the stored choice, drag.
    auto* p = static_cast<ControlTypeChoicePopup*>(popup());
    EXPECT_EQ(p->getCheckMark()->getPosition(), (lv::Vec2{131, 325}));
    h.key(SDLK_RIGHT);  // focus on drag
    h.key(SDLK_RIGHT);  // then on pad
    h.key(SDLK_RETURN);
    h.step();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kPadControl);
    EXPECT_EQ(scene_->getPlayerCell()->cellX, 0) << "the arrows moved the figure under the popup";
    h.stepSeconds(2.5f);
    EXPECT_TRUE(scene_->isTouchable());
    EXPECT_GE(scene_->getElapsedSeconds(), 1);
}

}  // namespace
