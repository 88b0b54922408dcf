// Game controllers (SDL's game-controller API) as keys. The window opens every
// controller present when it opens and every one plugged in later, and turns
// what the player does on them into the same engine keys the keyboard gives,
// so a screen that handles keys works with a controller unchanged:
//
//   d-pad, left stick   KeyCode::Left / Up / Right / Down
//   A                   KeyCode::Enter
//   B                   KeyCode::Back
//   Start               KeyCode::Pause
//   X, Y                KeyCode::PadX / PadY (keys no keyboard sends)
//
// Each key goes down once when the first of its sources is pressed and up
// when the last one is let go (the d-pad and the stick, or two controllers,
// holding the same direction give one press). The stick counts as one
// direction at a time, the one along its larger axis, once it leaves the
// dead zone; it lets go only when it comes back well inside, so a stick held
// near the edge of the dead zone does not chatter. Unplugging a controller
// lets go of whatever it held.
//
// Window::poll does all of this; the class is public so that tests can feed
// it axis values directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/KeyCode.h"

union SDL_Event;
struct _SDL_GameController;

namespace lv {

struct InputEvent;

class GameControllers {
public:
    // The stick's press and release points along an axis, of SDL's 32767.
    static constexpr int kStickPress = 16000;
    static constexpr int kStickRelease = 10000;

    GameControllers() = default;
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Starts SDL's controller subsystem and opens the controllers present.
    // False (with nothing open) when the subsystem cannot start; the game
    // then runs without controllers.
    bool open();
    // Lets go of every held key (appended to out when given), closes the
    // controllers and stops the subsystem.
    void close(std::vector<InputEvent>* out = nullptr);
    bool isOpen() const { return open_; }
    // Controllers open at the moment.
    std::size_t count() const { return pads_.size(); }

    // Takes one SDL event: a controller plugged in or out, a button, or an
    // axis; appends the key events it makes. False for any other event.
    bool handle(const SDL_Event& event, std::vector<InputEvent>& out);

    // The stick of controller `id` (an SDL joystick instance id) moved to
    // (x, y), SDL's axis values with y downwards.
    void stickMoved(int32_t id, int x, int y, std::vector<InputEvent>& out);

private:
    // What one controller holds: one flag per source.
    struct Pad {
        _SDL_GameController* handle = nullptr;
        bool left = false, up = false, right = false, down = false;  // d-pad
        bool a = false, b = false, start = false, x = false, y = false;
        int stickX = 0, stickY = 0;
        KeyCode stick = KeyCode::None;
    };
    void add(int deviceIndex);
    void remove(int32_t id, std::vector<InputEvent>& out);
    void press(KeyCode key, std::vector<InputEvent>& out);
    void release(KeyCode key, std::vector<InputEvent>& out);
    void setSource(bool& held, bool on, KeyCode key, std::vector<InputEvent>& out);

    bool open_ = false;
    std::map<int32_t, Pad> pads_;     // by joystick instance id
    std::map<KeyCode, int> holders_;  // sources holding each key
};

}  // namespace lv
