// The pause layer's buttons and keys.
#include "tests/game/play/PlayFixture.h"

#include "game/menus/ChoicePopup.h"
#include "game/play/PauseLayer.h"

namespace {

// The fixture opens the pause layer over the corridors maze and presses its buttons by tag, so the
// tests don't depend on where the menu stands on screen.
class Pause : public PlayTest {
protected:
    // The start effect has to be over before the back key is pressed. The result is null when no
    // pause layer came up, so a caller checks it before using it.
    PauseLayer* open() {
        playCorridors();
        afterStart();
        h.back();
        return dynamic_cast<PauseLayer*>(scene_->getChildByTag(GameScene::kTagPauseLayer));
    }
    // The centre of a pause-layer button on screen.
    static lv::Vec2 where(PauseLayer* p, int tag) {
        // The button's anchor point is in its own coordinates, while a tap takes screen
        // coordinates. It is computed anew on each call because the sound buttons move when
        // pressed.
        lv::Node* b = p->getMenu()->getChildByTag(tag);
        return b->convertToWorldSpace(b->getAnchorPointInPoints());
    }
};

TEST_F(Pause, SoundButtonsTradePlaces) {
    PauseLayer* p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(PlayerInfo::getInstance()->isSound());
    lv::Node* on = p->getMenu()->getChildByTag(PauseLayer::SoundOff);  // "sound on" switches it off
    lv::Node* off = p->getMenu()->getChildByTag(PauseLayer::SoundOn);
    EXPECT_EQ(on->getPosition(), (lv::Vec2{0, 200}));
    EXPECT_EQ(off->getPosition(), (lv::Vec2{0, 1450}));
    h.tap(where(p, PauseLayer::SoundOff));
    EXPECT_FALSE(PlayerInfo::getInstance()->isSound());
    EXPECT_EQ(on->getPosition(), (lv::Vec2{0, 1450}));
    EXPECT_EQ(off->getPosition(), (lv::Vec2{0, 200}));
    h.tap(where(p, PauseLayer::SoundOn));
    EXPECT_TRUE(PlayerInfo::getInstance()->isSound());
    EXPECT_EQ(on->getPosition(), (lv::Vec2{0, 200}));
}

// The mark's x tells the chosen type: 131 under drag, 282 under pad. It starts at 131, so drag is
// the setting on opening, and the second tap proves the way back.
TEST_F(Pause, ControlTypeButtonsMoveTheCheckMark) {
    PauseLayer* p = open();
    ASSERT_NE(p->getCheckMark(), nullptr);
    EXPECT_EQ(p->getCheckMark()->getPosition(), (lv::Vec2{131, 220}));
    h.tap(where(p, PauseLayer::Pad));
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kPadControl);
    EXPECT_EQ(p->getCheckMark()->getPosition(), (lv::Vec2{282, 220}));
    h.tap(where(p, PauseLayer::Drag));
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kDragControl);
    EXPECT_EQ(p->getCheckMark()->getPosition(), (lv::Vec2{131, 220}));
}

TEST_F(Pause, NoControlTypeButtonsBeforeTheQuestionWasAsked) {
    PlayerInfo::resetForTests();
    lv::Files::instance().setWritableDir(h.dataDir());
    PauseLayer* p = open();  // level 2: the question is not asked here
    EXPECT_EQ(p->getCheckMark(), nullptr);
    EXPECT_EQ(p->getMenu()->getChildByTag(PauseLayer::Drag), nullptr);
}

TEST_F(Pause, RetryAsksFirstAndTheBackKeyThenClosesOnlyTheQuestion) {
    PauseLayer* p = open();
    h.tap(where(p, PauseLayer::Retry));
    auto* ask = dynamic_cast<ChoicePopup*>(p->getChildByTag(1));
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->getPopupType(), ChoicePopupType::RETRY);
    h.back();  // closes the question, not the pause layer under it
    h.step();
    EXPECT_EQ(p->getChildByTag(1), nullptr);
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), p);
    EXPECT_TRUE(h.director().isPaused());

    h.tap(where(p, PauseLayer::Retry));
    ask = dynamic_cast<ChoicePopup*>(p->getChildByTag(1));
    ASSERT_NE(ask, nullptr);
    GameScene* old = scene_;
    h.tap(ask->getYesButton()->convertToWorldSpace(ask->getYesButton()->getAnchorPointInPoints()));
    h.step();
    auto* fresh = h.find<GameScene>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(h.director().isPaused());
    EXPECT_EQ(fresh->getChildByTag(GameScene::kTagPauseLayer), nullptr);
}

}  // namespace
