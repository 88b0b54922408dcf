// Game controllers driven through SDL's virtual joystick, on the headless
// window: plugged in and out while the game runs, present before the window
// opens, buttons, the d-pad and the stick as engine keys.
#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/GameController.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace {

using lv::KeyCode;
using Key = std::pair<KeyCode, bool>;  // key, down
using Keys = std::vector<Key>;

// A controller the test holds the buttons and stick of.
class VirtualPad {
public:
    VirtualPad() {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y));
    }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }

private:
    SDL_Joystick* joystick_ = nullptr;
};

// The controller keys the window reports now.
Keys pollKeys() {
    std::vector<lv::InputEvent> events;
    // Polling is also how the window notices pads that were plugged in or out, so
    // controllerCount() is checked after a call to this. Events of other types are taken from the
    // queue and dropped.
    lv::Window::instance().poll(events);
    Keys keys;
    for (const auto& e : events) {
        if (e.type == lv::InputEvent::Type::ControllerDown) keys.push_back({e.code, true});
        if (e.type == lv::InputEvent::Type::ControllerUp) keys.push_back({e.code, false});
    }
    return keys;
}

class ControllerTest : public lvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // A pad destroyed at the end of the previous test is gone from SDL, but the window has not
        // polled since. This lets it notice and throws away any key releases, so that a test
        // starts with no controllers and an empty queue.
        pollKeys();
    }
    lv::Window& window = lv::Window::instance();
};

TEST_F(ControllerTest, PluggedInWhileRunningItsButtonsAreKeysAndUnpluggingLetsGo) {
    ASSERT_EQ(window.controllerCount(), 0u);
    VirtualPad pad;
    EXPECT_TRUE(pollKeys().empty());
    ASSERT_EQ(window.controllerCount(), 1u);

    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Enter, true}}));
    EXPECT_TRUE(pollKeys().empty()) << "a held button is pressed once";
    // The virtual device reports its state when polled, so a press and its
    // release are polled apart.
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Enter, false}, {KeyCode::Back, true}}));
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);  // no key of its own
    pad.button(SDL_CONTROLLER_BUTTON_X, true);             // a key of its own
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    const KeyCode torch = KeyCode::PadX;
    // The virtual device reports its buttons in their own order.
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Back, false},
                                {torch, true},
                                {KeyCode::Pause, true},
                                {KeyCode::Up, true},
                                {KeyCode::Left, true}}));

    // Gone with keys held: the game must not see them held for ever.
    pad.unplug();
    Keys released = pollKeys();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (Keys{{KeyCode::Left, false}, {KeyCode::Up, false}, {KeyCode::Pause, false}, {torch, false}}));
    EXPECT_EQ(window.controllerCount(), 0u);

    VirtualPad again;
    pollKeys();
    EXPECT_EQ(window.controllerCount(), 1u);
    again.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Right, true}}));
}

TEST_F(ControllerTest, StickLeavesTheDeadZoneOnceAndSharesKeysWithTheDpad) {
    VirtualPad pad;
    pollKeys();
    ASSERT_EQ(window.controllerCount(), 1u);
    const int in = lv::GameControllers::kStickRelease - 2000;
    const int between = lv::GameControllers::kStickRelease + 2000;  // below the press point
    const int out = lv::GameControllers::kStickPress + 1000;
    struct Step {
        int x, y;
        Keys keys;
        const char* what;
    };
    const Step steps[] = {
        {-in, 0, {}, "inside the dead zone"},
        {-between, 0, {}, "not yet past the press point"},
        {-out, 0, {{KeyCode::Left, true}}, "past it"},
        {-between, 0, {}, "wavering near the edge holds the key"},
        {-out, 0, {}, "and does not press it again"},
        {-in, 0, {{KeyCode::Left, false}}, "back well inside"},
        {between, out, {{KeyCode::Down, true}}, "the larger axis decides"},
        {out + 500, out, {}, "a diagonal keeps the direction held"},
        {out, between, {{KeyCode::Down, false}, {KeyCode::Right, true}}, "swung round without passing the centre"},
        {0, 0, {{KeyCode::Right, false}}, "let go"},
        {0, -32768, {{KeyCode::Up, true}}, "the far end of the axis"},
        {0, 0, {{KeyCode::Up, false}}, "let go again"},
    };
    for (const Step& s : steps) {
        pad.stick(s.x, s.y);
        EXPECT_EQ(pollKeys(), s.keys) << s.what;
    }

    // The d-pad and the stick holding one direction press it once, and it
    // goes up only when both let go.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Right, true}}));
    pad.stick(out, 0);
    EXPECT_TRUE(pollKeys().empty());
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_TRUE(pollKeys().empty());
    pad.stick(0, 0);
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Right, false}}));
}

TEST_F(ControllerTest, TwoControllersHoldingOneKeyPressItOnce) {
    VirtualPad first, second;
    pollKeys();
    ASSERT_EQ(window.controllerCount(), 2u);
    first.button(SDL_CONTROLLER_BUTTON_A, true);
    second.button(SDL_CONTROLLER_BUTTON_A, true);
    // Two buttons on two devices went down, yet one press is reported: a key goes down with its
    // first holder and up with its last.
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Enter, true}}));
    // Unplugging takes away only this pad's hold on Enter. If it released all the pad's keys
    // outright, the game would see Enter go up while the second pad still held it.
    first.unplug();
    EXPECT_TRUE(pollKeys().empty()) << "the other controller still holds it";
    second.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Enter, false}}));
}

TEST_F(ControllerTest, ControllerPresentBeforeTheWindowOpensWorksAtOnce) {
    window.close();
    // Holding the joystick system keeps the virtual device across the
    // window's own start and stop of it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    {
        // The inner scope destroys the pad before the joystick subsystem is given up below, as
        // detaching it needs the subsystem running.
        VirtualPad pad;
        ASSERT_TRUE(lvtest::openHeadlessWindow());
        // Checked before any poll, so the pad must have been found while the window opened and not
        // through a later event.
        EXPECT_EQ(window.controllerCount(), 1u);
        EXPECT_TRUE(pollKeys().empty()) << "its announcement opens nothing twice";
        EXPECT_EQ(window.controllerCount(), 1u);
        pad.button(SDL_CONTROLLER_BUTTON_START, true);
        EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Pause, true}}));
        pad.button(SDL_CONTROLLER_BUTTON_START, false);
        EXPECT_EQ(pollKeys(), (Keys{{KeyCode::Pause, false}}));
    }
    // The pad has just gone out of scope, and the window drops it only when it polls.
    pollKeys();
    EXPECT_EQ(window.controllerCount(), 0u);
    // Gives back the hold taken above. SDL counts these calls, so the window, which is open again,
    // keeps its own.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(ControllerTest, ControllerKeysReachTheGameAsKeys) {
    auto& d = lv::Director::instance();
    std::vector<Key> seen;
    auto* l = lv::KeyboardListener::create();
    l->onKeyPressed = [&](KeyCode k, lv::Event*) { seen.push_back({k, true}); };
    l->onKeyReleased = [&](KeyCode k, lv::Event*) { seen.push_back({k, false}); };
    d.getEventDispatcher().addFixedListener(l, -1);

    VirtualPad pad;
    pollKeys();
    std::vector<lv::InputEvent> events;
    for (bool down : {true, false}) {
        pad.button(SDL_CONTROLLER_BUTTON_B, down);
        // Both polls fill the same vector, so the test relies on poll() appending to it. Polling
        // once after both changes would miss the press.
        window.poll(events);
    }
    for (const auto& e : events) d.handleInputEvent(e);
    d.dispatchPendingInput();
    // The listener's callbacks refer to `seen`, a local, while the director outlives the test.
    // Left registered, they would write to a vector that no longer exists.
    d.getEventDispatcher().removeListener(l);
    EXPECT_EQ(seen, (Keys{{KeyCode::Back, true}, {KeyCode::Back, false}}));
}

}  // namespace
