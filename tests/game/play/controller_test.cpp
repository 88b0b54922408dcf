// A game controller in the play scene, through SDL's virtual joystick on the
// headless window: the d-pad steers under the same switch as the keys, Start
// pauses, B is the back key.
#include <SDL2/SDL.h>

#include "tests/game/play/PlayFixture.h"

namespace {

class Pad {
public:
    Pad() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
    }
    ~Pad() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // Presses and lets go, a frame each, as a player's thumb does.
    void press(Harness& h, SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick_, b, 1);
        h.step(2);
        SDL_JoystickSetVirtualButton(joystick_, b, 0);
        h.step(2);
    }
    bool ok() const { return joystick_ != nullptr; }

private:
    SDL_Joystick* joystick_ = nullptr;
};

class Controller : public PlayTest {
protected:
    Controller() : PlayTest(true) {}
};

TEST_F(Controller, TheDpadSteersStartPausesAndBGoesBack) {
    Pad pad;
    ASSERT_TRUE(pad.ok());
    playCorridors();
    h.step(2);  // the window opens the controller

    pad.press(h, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // before the start: no move
    EXPECT_FALSE(running());
    afterStart();
    EXPECT_EQ(cellAt().x, 0);

    pad.press(h, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    untilStill();
    EXPECT_EQ(cellAt().x, 3);
    EXPECT_EQ(cellAt().y, 2);

    pad.press(h, SDL_CONTROLLER_BUTTON_START);
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    pad.press(h, SDL_CONTROLLER_BUTTON_DPAD_UP);  // moves the pause layer's focus, not the figure
    pad.press(h, SDL_CONTROLLER_BUTTON_B);
    h.step();
    EXPECT_EQ(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().y, 2);

    pad.press(h, SDL_CONTROLLER_BUTTON_DPAD_UP);
    untilStill();
    EXPECT_TRUE(GameManager::getInstance()->isWin());
}

}  // namespace
