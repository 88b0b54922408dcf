#include "engine/GameController.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/Window.h"

namespace lv {

namespace {

// X and Y send keys of their own: the game gives them fixed meanings,
// whatever the player does with the keyboard's keys.
constexpr KeyCode kXKey = KeyCode::PadX;
constexpr KeyCode kYKey = KeyCode::PadY;

}  // namespace

namespace {

InputEvent keyEvent(KeyCode key, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::ControllerDown : InputEvent::Type::ControllerUp;
    e.code = key;
    return e;
}

// How far (x, y) points towards the direction, in axis units.
int along(KeyCode dir, int x, int y) {
    // Negative when the stick points the opposite way: along(Left, 20000, 0) is -20000. Up negates
    // y because SDL's y grows downwards.
    switch (dir) {
    case KeyCode::Left: return -x;
    case KeyCode::Right: return x;
    case KeyCode::Up: return -y;
    case KeyCode::Down: return y;
    default: return 0;
    }
}

}  // namespace

GameControllers::~GameControllers() { close(); }

bool GameControllers::open() {
    if (open_) return true;
    // Returning before open_ is set leaves a later close() with nothing to undo.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    open_ = true;
    // SDL also announces these with device-added events; add() ignores a
    // controller it already has.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) add(i);
    return true;
}

// Pads go first, while the subsystem their handles belong to is still running. Each remove()
// erases the first entry, which ends the loop. Without an out list the key-up events go to a local
// list and are lost.
void GameControllers::close(std::vector<InputEvent>* out) {
    if (!open_) return;
    std::vector<InputEvent> dropped;
    while (!pads_.empty()) remove(pads_.begin()->first, out ? *out : dropped);
    holders_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    open_ = false;
}

void GameControllers::add(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    // The device index is only a place in SDL's current list, so pads are kept by instance id,
    // which later events carry.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // Opening a controller twice would raise SDL's reference count, which the single close in
    // remove() would not bring back to zero.
    if (id < 0 || pads_.count(id)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    Pad pad;
    pad.handle = c;
    pads_[id] = pad;
}

// Releases go through the shared counts, so a key that another pad still holds stays down. The
// entry is erased last because p refers into it.
void GameControllers::remove(int32_t id, std::vector<InputEvent>& out) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    Pad& p = it->second;
    setSource(p.left, false, KeyCode::Left, out);
    setSource(p.up, false, KeyCode::Up, out);
    setSource(p.right, false, KeyCode::Right, out);
    setSource(p.down, false, KeyCode::Down, out);
    setSource(p.a, false, KeyCode::Enter, out);
    setSource(p.b, false, KeyCode::Back, out);
    setSource(p.start, false, KeyCode::Pause, out);
    setSource(p.x, false, kXKey, out);
    setSource(p.y, false, kYKey, out);
    if (p.stick != KeyCode::None) release(p.stick, out);
    SDL_GameControllerClose(p.handle);
    pads_.erase(it);
}

// A key not seen before starts at 0. The first source takes it to 1 and sends the event; a second
// takes it to 2 silently.
void GameControllers::press(KeyCode key, std::vector<InputEvent>& out) {
    if (holders_[key]++ == 0) out.push_back(keyEvent(key, true));
}

void GameControllers::release(KeyCode key, std::vector<InputEvent>& out) {
    auto it = holders_.find(key);
    // Keeps the count from going below zero, which would swallow the next press.
    if (it == holders_.end() || it->second == 0) return;
    if (--it->second == 0) out.push_back(keyEvent(key, false));
}

// A repeated state is ignored, so one source never counts twice for its key.
void GameControllers::setSource(bool& held, bool on, KeyCode key, std::vector<InputEvent>& out) {
    if (held == on) return;
    held = on;
    if (on)
        press(key, out);
    else
        release(key, out);
}

void GameControllers::stickMoved(int32_t id, int x, int y, std::vector<InputEvent>& out) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    Pad& p = it->second;
    p.stickX = x;
    p.stickY = y;
    const int ax = std::abs(x), ay = std::abs(y);
    KeyCode dominant = ax >= ay ? (x < 0 ? KeyCode::Left : KeyCode::Right) : (y < 0 ? KeyCode::Up : KeyCode::Down);
    const int reach = ax >= ay ? ax : ay;
    KeyCode next = p.stick;
    if (p.stick == KeyCode::None) {
        if (reach >= kStickPress) next = dominant;
    } else {
        const int held = along(p.stick, x, y);
        if (held < kStickRelease) {
            next = reach >= kStickPress ? dominant : KeyCode::None;
        } else if (dominant != p.stick && reach >= kStickPress && held < kStickPress) {
            // Swung round to another direction without passing the centre.
            next = dominant;
        }
    }
    if (next == p.stick) return;
    if (p.stick != KeyCode::None) release(p.stick, out);
    p.stick = next;
    if (next != KeyCode::None) press(next, out);
}

bool GameControllers::handle(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (open_) add(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: remove(e.cdevice.which, out); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto it = pads_.find(e.cbutton.which);
        if (it == pads_.end()) return true;
        Pad& p = it->second;
        const bool on = e.type == SDL_CONTROLLERBUTTONDOWN;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: setSource(p.left, on, KeyCode::Left, out); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: setSource(p.up, on, KeyCode::Up, out); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: setSource(p.right, on, KeyCode::Right, out); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: setSource(p.down, on, KeyCode::Down, out); break;
        case SDL_CONTROLLER_BUTTON_A: setSource(p.a, on, KeyCode::Enter, out); break;
        case SDL_CONTROLLER_BUTTON_B: setSource(p.b, on, KeyCode::Back, out); break;
        case SDL_CONTROLLER_BUTTON_START: setSource(p.start, on, KeyCode::Pause, out); break;
        case SDL_CONTROLLER_BUTTON_X: setSource(p.x, on, kXKey, out); break;
        case SDL_CONTROLLER_BUTTON_Y: setSource(p.y, on, kYKey, out); break;
        default: break;
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto it = pads_.find(e.caxis.which);
        if (it == pads_.end()) return true;
        const Pad& p = it->second;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            stickMoved(e.caxis.which, e.caxis.value, p.stickY, out);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stickMoved(e.caxis.which, p.stickX, e.caxis.value, out);
        return true;
    }
    default: return false;
    }
}

}  // namespace lv
