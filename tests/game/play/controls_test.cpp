// Steering: the swipe's threshold and sectors, the moving anchor, the pads,
// and the keys (a controller's pad and stick arrive as the same keys) under
// the same switch as touches.
#include "tests/game/play/PlayFixture.h"

#include <cmath>

#include "game/play/PauseLayer.h"

namespace {

using Controls = PlayTest;

TEST(Swipe, ThresholdAndSectors) {
    struct Case {
        lv::Vec2 d;
        int direction;
    };
    const float diagonal = 30 / std::sqrt(2.0f) + 0.01f;
    const Case cases[] = {
        {{29, 0}, 0},  // too short
        {{0, -29.9f}, 0},
        {{30, 0}, RouteDirection::Right},               // exactly the threshold counts
        {{diagonal, diagonal}, RouteDirection::Up},     // 45 degrees: the bound lies just below pi/4
        {{-diagonal, diagonal}, RouteDirection::Left},  // 135 degrees: just above the 2.355 bound
        {{-40, 0}, RouteDirection::Left},               // pi
        {{-40, -0.001f}, RouteDirection::Left},
        {{0, -40}, RouteDirection::Down},               // -pi/2
        {{diagonal, -diagonal}, RouteDirection::Down},  // -45 degrees
        {{40, 39}, RouteDirection::Right},
        {{0, 31}, RouteDirection::Up},
    };
    for (const Case& c : cases) EXPECT_EQ(GameScene::swipeDirection(c.d), c.direction) << c.d.x << ", " << c.d.y;
}

TEST_F(Controls, ADragSteersAndTheAnchorMovesWithTheFinger) {
    playCorridors();
    afterStart();
    const lv::Vec2 a{100, 300};
    h.touchDown(a);
    h.step();
    h.touchMove(a + lv::Vec2{29, 0});
    h.step();
    EXPECT_FALSE(running());
    h.touchMove(a + lv::Vec2{31, 0});
    h.step();
    EXPECT_TRUE(running());
    untilStill();
    EXPECT_EQ(cellAt().x, 3);
    EXPECT_EQ(cellAt().y, 2);
    // The finger stays down: the next move is measured from where the last
    // one was taken, not from where the touch began.
    h.touchMove(a + lv::Vec2{31, 20});
    h.step(2);
    EXPECT_FALSE(running());
    h.touchMove(a + lv::Vec2{31, 32});
    h.step();
    EXPECT_TRUE(running());
    h.touchUp(a + lv::Vec2{31, 32});
    untilStill();
    EXPECT_TRUE(GameManager::getInstance()->isWin());
}

TEST_F(Controls, LiftingTheFingerDropsADragRequest) {
    playCorridors();
    afterStart();
    h.touchDown({100, 300});
    h.touchMove({140, 300});
    h.touchUp({140, 300});  // all in one frame: gone before the update sees it
    h.step(3);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().x, 0);
}

TEST_F(Controls, PadsTapCancelAndFade) {
    PlayerInfo::getInstance()->setControlType(GameScene::kPadControl);
    playCorridors();
    const auto& pads = scene_->getControlPads();  // up, right, down, left
    EXPECT_EQ(pads[0]->getOpacity(), 0);
    afterStart();
    EXPECT_EQ(pads[0]->getOpacity(), GameScene::kPadShownOpacity);
    const lv::Vec2 up = pads[0]->getPosition();
    const lv::Vec2 right = pads[1]->getPosition();

    // Pressed on the right pad, let go on the up pad: no move.
    h.touchDown(right);
    h.step();
    EXPECT_FLOAT_EQ(pads[1]->getScale(), 0.95f);
    h.touchMove(up);
    h.step();
    EXPECT_FLOAT_EQ(pads[1]->getScale(), 1.0f);
    h.touchUp(up);
    h.step(3);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().x, 0);

    // Into a wall: nothing runs and the pads come straight back.
    h.tap(pads[2]->getPosition());
    h.step(10);
    EXPECT_EQ(cellAt().x, 0);
    EXPECT_EQ(pads[0]->getOpacity(), GameScene::kPadShownOpacity);

    // A tap: the pads fade out while the figure runs and back when it stops.
    h.tap(right);
    h.step(8);
    ASSERT_TRUE(running());
    EXPECT_EQ(pads[0]->getOpacity(), 0);
    untilStill();
    h.step(8);
    EXPECT_EQ(cellAt().x, 3);
    EXPECT_EQ(pads[0]->getOpacity(), GameScene::kPadShownOpacity);
}

TEST_F(Controls, AChangedControlTypeIsAdoptedOnTheNextFrame) {
    playCorridors();
    afterStart();
    EXPECT_EQ(scene_->getControlPads()[0]->getOpacity(), 0);
    PlayerInfo::getInstance()->setControlType(GameScene::kPadControl);
    h.step(8);
    EXPECT_EQ(scene_->getControlType(), GameScene::kPadControl);
    EXPECT_EQ(scene_->getControlPads()[0]->getOpacity(), GameScene::kPadShownOpacity);
}

TEST_F(Controls, AStoredControlTypeOtherThanDragOrPadMeansDrag) {
    PlayerInfo::getInstance()->setControlType(7);
    playCorridors();
    afterStart();
    EXPECT_EQ(scene_->getControlType(), GameScene::kDragControl);
    h.drag({100, 300}, {160, 300}, 4);
    untilStill();
    EXPECT_EQ(cellAt().x, 3);
    EXPECT_EQ(scene_->getControlPads()[0]->getOpacity(), 0);
}

TEST_F(Controls, ArrowsAndLettersSteer) {
    struct Case {
        int key;
        lv::Vec2 stopsAt;
    };
    const Case cases[] = {{SDLK_RIGHT, {3, 2}}, {SDLK_d, {3, 2}}};
    for (const Case& c : cases) {
        playCorridors();
        afterStart();
        h.key(c.key);
        untilStill();
        EXPECT_EQ(cellAt().x, c.stopsAt.x) << c.key;
        EXPECT_EQ(cellAt().y, c.stopsAt.y) << c.key;
        h.key(SDLK_w);  // up from the junction, then along to the finish
        untilStill();
        EXPECT_TRUE(GameManager::getInstance()->isWin()) << c.key;
    }
}

TEST_F(Controls, KeysObeyTheSameSwitchAsTouches) {
    // Before the start effect ends: no free move before the clock runs.
    playCorridors();
    h.key(SDLK_RIGHT);
    h.step(5);
    EXPECT_FALSE(running());
    h.stepSeconds(1.3f);
    EXPECT_FALSE(running()) << "a key from before the start was kept";
    EXPECT_EQ(cellAt().x, 0);

    // Under the pause layer.
    h.back();
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    h.key(SDLK_RIGHT);
    h.back();  // closes the pause layer
    h.step(3);
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().x, 0);

    // After the game finished.
    scene_->finishGame(false);
    h.key(SDLK_RIGHT);
    h.step(3);
    EXPECT_EQ(cellAt().x, 0);
}

TEST_F(Controls, TheBackKeyOpensOnePauseLayerAndNotOverAnother) {
    playCorridors();
    afterStart();
    h.back();
    auto* pause = scene_->getChildByTag(GameScene::kTagPauseLayer);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(h.director().isPaused());
    // The pause layer takes the back key itself and closes.
    h.back();
    h.step();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    EXPECT_FALSE(h.director().isPaused());

    // Start on a controller (the Pause key) opens and closes it the same way.
    h.key(SDLK_PAUSE);
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    h.key(SDLK_PAUSE);
    h.step();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);

    // Over the result layer the back key opens nothing.
    scene_->finishGame(false);
    h.step();
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagResultLayer), nullptr);
    scene_->openPauseLayer();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
}

}  // namespace

namespace {

TEST_F(Controls, ThePauseLayerWorksFromTheKeyboard) {
    playCorridors();
    afterStart();
    h.back();
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    // The first arrow shows the focus on continue, which closes the layer.
    h.key(SDLK_DOWN);
    h.key(SDLK_UP);    // retry
    h.key(SDLK_DOWN);  // continue again
    h.key(SDLK_RETURN);
    h.step();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    EXPECT_FALSE(h.director().isPaused());
    EXPECT_EQ(cellAt().x, 0) << "the arrows steered under the pause layer";
    // Enter before any arrow is continue too.
    h.back();
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    h.key(SDLK_RETURN);
    h.step();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);

    // The last row picks the control type.
    h.back();
    h.key(SDLK_DOWN);  // continue
    h.key(SDLK_DOWN);  // the drag, pad row
    h.key(SDLK_RIGHT);
    h.key(SDLK_RETURN);
    EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), GameScene::kPadControl);
}

}  // namespace
