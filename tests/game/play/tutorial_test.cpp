// Level 1 teaches: a hand before each move, the wrong-swipe mark for a move
// the step does not teach, whatever control makes it.
#include "tests/game/play/PlayFixture.h"

#include <set>

#include "engine/InputDevice.h"
#include "game/play/Tutorial.h"
#include "game/play/TutorialGuide.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/GameText.h"
#include "game/ui/KeyBindings.h"
#include "game/ui/NotePanel.h"

namespace {

constexpr int kUp = 1, kLeft = 2, kDown = 3, kRight = 4;

class TutorialTest : public PlayTest {
protected:
    lv::Node* hand() const { return h.findPicture("ingame/guide.png"); }
    lv::Node* mark() const { return h.findPicture("ingame/x.png"); }
    // Past the start effect and the first hand.
    void untilTaught() {
        for (int i = 0; i < 120 && !scene_->isTouchable(); ++i) h.step();
    }
    lv::Node* caption() const { return h.findNamed("tutorialControls"); }
    // The words of the caption's key caps.
    std::set<std::string> caps() const {
        std::set<std::string> found;
        lv::Node* c = caption();
        if (!c) return found;
        std::function<void(lv::Node*)> walk = [&](lv::Node* n) {
            auto* l = dynamic_cast<lv::Label*>(n);
            if (l && !(l->getParent() == c && l->getTag() == NotePanel::kTagText)) found.insert(l->getString());
            for (lv::Node* child : n->getChildren()) walk(child);
        };
        walk(c);
        return found;
    }
    void pad(lv::KeyCode code) {
        lv::InputEvent e;
        e.code = code;
        e.type = lv::InputEvent::Type::ControllerDown;
        h.windowEvent(e);
        h.step();
        e.type = lv::InputEvent::Type::ControllerUp;
        h.windowEvent(e);
        h.step();
    }
    // A swipe of the mouse from the middle of the maze.
    void swipe(int direction) {
        const lv::Vec2 from{240, 350};
        const lv::Vec2 by[5] = {{}, {0, 60}, {-60, 0}, {0, -60}, {60, 0}};
        h.drag(from, from + by[direction], 4);
    }
};

TEST(TutorialSteps, TeachTheLevelsRouteAndNeverLeft) {
    const int taught[] = {kDown, kDown, kDown, kRight, kDown, kRight, kUp};
    for (int step = 0; step < Tutorial::kTaughtSteps; ++step) {
        for (int d = kUp; d <= kRight; ++d)
            EXPECT_EQ(Tutorial::accepts(step, d), d == taught[step]) << step << " " << d;
    }
    for (int step : {7, 8, 100})
        for (int d = kUp; d <= kRight; ++d) EXPECT_TRUE(Tutorial::accepts(step, d));
}

TEST_F(TutorialTest, TheHandShowsEachStepWhileInputWaits) {
    play(1);
    ASSERT_TRUE(scene_->isTutorialMode());
    h.stepSeconds(1.0f);
    while (!hand()) h.step();
    // It sets out from the step's place, a frame's motion at most away.
    EXPECT_FALSE(scene_->isTouchable());
    EXPECT_EQ(h.state(hand()).position.x, 240);
    EXPECT_NEAR(h.state(hand()).position.y, 450, 150 / (Tutorial::kHandSeconds * 60) + 0.01f);
    h.stepSeconds(Tutorial::kHandSeconds + 0.05f);
    EXPECT_EQ(hand(), nullptr);
    EXPECT_TRUE(scene_->isTouchable());
    // The tutorial runs no clock.
    h.stepSeconds(3.0f);
    EXPECT_EQ(scene_->getElapsedSeconds(), 0);
}

TEST_F(TutorialTest, TheTaughtSwipesClearLevelOne) {
    play(1);
    untilTaught();
    const int route[] = {kDown, kDown, kDown, kRight, kDown, kRight, kUp};
    for (int step = 0; step < 7; ++step) {
        EXPECT_EQ(scene_->getTutorialStep(), step);
        swipe(route[step]);
        untilStill();
        if (step < 6) {
            // The next step's hand follows each move.
            ASSERT_NE(hand(), nullptr) << step;
            EXPECT_EQ(h.state(hand()).position, Tutorial::step(step + 1).handAt) << step;
            untilTaught();
        }
    }
    EXPECT_TRUE(GameManager::getInstance()->isWin());
    h.stepSeconds(1.0f);
    EXPECT_EQ(hand(), nullptr);
}

TEST_F(TutorialTest, TheCaptionTeachesEachMoveWithTheDeviceUsedLast) {
    const std::string down = "\u2193", right = "\u2192";
    ASSERT_TRUE(KeyBindings::instance().bind(GameAction::Down, lv::KeyCode(int(lv::KeyCode::A) + 9)));  // J
    lv::noteInputDevice(lv::InputDevice::Keyboard);
    play(1);
    untilTaught();
    // Nothing used yet in this game: the keyboard, with the bound key.
    ASSERT_NE(caption(), nullptr);
    EXPECT_EQ(NotePanel::textOf(caption()), GameText::get("KEY_DOWN"));
    EXPECT_EQ(caps(), (std::set<std::string>{down, "J"}));
    const lv::Rect panel = FocusNavigator::boxOf(caption()->getChildren().front());
    EXPECT_NEAR(panel.maxY(), TutorialGuide::kCaptionTop, 0.5f);
    EXPECT_GE(panel.minX(), 0);
    EXPECT_LE(panel.maxX(), 480);
    EXPECT_FALSE(panel.intersects(FocusNavigator::boxOf(scene_->getPlayerFigure())));

    // A drag of the mouse: the next step says how to drag it.
    swipe(kDown);
    untilStill();
    untilTaught();
    ASSERT_EQ(scene_->getTutorialStep(), 1);
    EXPECT_EQ(NotePanel::textOf(caption()), GameText::get("TUTORIAL_DRAG"));
    EXPECT_EQ(caps(), std::set<std::string>{down});

    // The rebound key plays the step it names; the pad takes over at once.
    h.key(SDLK_j);
    untilStill();
    untilTaught();
    ASSERT_EQ(scene_->getTutorialStep(), 2);
    EXPECT_EQ(caps(), (std::set<std::string>{down, "J"}));
    pad(lv::KeyCode::Down);
    untilStill();
    untilTaught();
    ASSERT_EQ(scene_->getTutorialStep(), 3);
    EXPECT_EQ(NotePanel::textOf(caption()), GameText::get("KEY_RIGHT"));
    EXPECT_EQ(caps(), (std::set<std::string>{GameText::get("HELP_DPAD"), right}));

    // The rest by keys; the caption never hides the bug, and once the
    // taught steps are done nothing is left.
    for (int k : {SDLK_RIGHT, SDLK_DOWN, SDLK_RIGHT, SDLK_UP}) {
        ASSERT_NE(caption(), nullptr);
        EXPECT_FALSE(FocusNavigator::boxOf(caption()->getChildren().front())
                         .intersects(FocusNavigator::boxOf(scene_->getPlayerFigure())));
        h.key(k);
        untilStill();
        untilTaught();
    }
    EXPECT_TRUE(GameManager::getInstance()->isWin());
    EXPECT_EQ(caption(), nullptr);
}

TEST_F(TutorialTest, WithTheArrowPadTheMouseCaptionSaysToClickIt) {
    PlayerInfo::getInstance()->setControlType(GameScene::kPadControl);
    lv::noteInputDevice(lv::InputDevice::Mouse);
    play(1);
    untilTaught();
    ASSERT_NE(caption(), nullptr);
    EXPECT_EQ(NotePanel::textOf(caption()), GameText::get("TUTORIAL_PAD_CLICK"));
    // The pad's buttons stay clear of it.
    const lv::Rect box = FocusNavigator::boxOf(caption()->getChildren().front());
    for (lv::Sprite* pad : scene_->getControlPads()) EXPECT_FALSE(box.intersects(FocusNavigator::boxOf(pad)));
}

TEST_F(TutorialTest, AWrongSwipeShowsTheMarkAndTwoBringTheHandBack) {
    play(1);
    untilTaught();
    const lv::Vec2 start = cellAt();
    swipe(kLeft);
    ASSERT_NE(mark(), nullptr);
    EXPECT_FALSE(scene_->isTouchable());
    EXPECT_EQ(mark()->getUserValue(), GameScene::kEffectWrongSwipe);
    h.stepSeconds(0.65f);
    EXPECT_EQ(mark(), nullptr);
    EXPECT_EQ(scene_->getWrongSwipeCount(), 1);
    EXPECT_TRUE(scene_->isTouchable());
    EXPECT_EQ(hand(), nullptr);
    EXPECT_EQ(cellAt(), start);

    swipe(kUp);
    h.stepSeconds(0.65f);
    // The second mark's end brings the hand of the same step back.
    ASSERT_NE(hand(), nullptr);
    EXPECT_EQ(scene_->getWrongSwipeCount(), 0);
    EXPECT_EQ(scene_->getTutorialStep(), 0);
    EXPECT_EQ(cellAt(), start);
    EXPECT_FALSE(running());
}

TEST_F(TutorialTest, ACorrectMoveClearsTheWrongSwipeCount) {
    play(1);
    untilTaught();
    swipe(kRight);
    h.stepSeconds(0.65f);
    ASSERT_EQ(scene_->getWrongSwipeCount(), 1);
    swipe(kDown);
    untilStill();
    EXPECT_EQ(scene_->getTutorialStep(), 1);
    EXPECT_EQ(scene_->getWrongSwipeCount(), 0);
}

TEST_F(TutorialTest, KeysAndPadsAreFilteredLikeSwipes) {
    for (int control : {GameScene::kDragControl, GameScene::kPadControl}) {
        PlayerInfo::getInstance()->setControlType(control);
        play(1);
        untilTaught();
        const lv::Vec2 start = cellAt();
        h.key(SDLK_LEFT);
        EXPECT_NE(mark(), nullptr) << control;
        h.stepSeconds(0.65f);
        EXPECT_EQ(cellAt(), start) << control;
        if (control == GameScene::kPadControl) {
            // The right pad at step 0 is refused as well.
            h.tap({360, 130});
            EXPECT_NE(mark(), nullptr);
            h.stepSeconds(0.65f);
            // The second wrong move brings the hand back.
            EXPECT_NE(hand(), nullptr);
            untilTaught();
            EXPECT_EQ(cellAt(), start);
            EXPECT_FALSE(running());
        }
        h.key(SDLK_DOWN);
        untilStill();
        EXPECT_NE(cellAt(), start) << control;
        EXPECT_EQ(scene_->getTutorialStep(), 1) << control;
    }
}

TEST_F(TutorialTest, NeitherTheMarkNorTheHandTurnsInputOnAfterTheEnd) {
    play(1);
    untilTaught();
    swipe(kLeft);
    ASSERT_NE(mark(), nullptr);
    scene_->finishGame(false);
    h.stepSeconds(1.0f);
    EXPECT_FALSE(scene_->isTouchable());

    play(1);
    h.stepSeconds(1.25f);
    ASSERT_NE(hand(), nullptr);
    scene_->finishGame(false);
    h.stepSeconds(1.0f);
    EXPECT_FALSE(scene_->isTouchable());
    // Nor does a second wrong-swipe count queue a hand for the finished game.
    EXPECT_EQ(hand(), nullptr);
}

TEST_F(TutorialTest, OnlyLevelOneOfTheStagesTeaches) {
    playCorridors();
    afterStart();
    EXPECT_FALSE(scene_->isTutorialMode());
    EXPECT_EQ(hand(), nullptr);
    h.key(SDLK_LEFT);
    EXPECT_EQ(mark(), nullptr);
}

}  // namespace
