#include "engine/KeyCode.h"

#include <SDL2/SDL_keycode.h>

namespace lv {

KeyCode keyCodeFromSdl(int sdlKey) {
    switch (sdlKey) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Enter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_q: return KeyCode::Quit;
    case SDLK_p:
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_TAB: return KeyCode::Tab;
    default: break;
    }
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sdlKey - SDLK_a));
    return KeyCode::None;
}

}  // namespace lv
