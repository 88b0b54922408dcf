// The engine's key codes, the values the game's key handlers compare with.
// The desktop keys that produce them:
//
//   Back   (6)   Escape, Backspace (the phone's back key)
//   Quit   (59)  Q: the quit confirmation treats it as "end the application"
//   Left/Up/Right/Down  the arrow keys
//   PageUp/PageDown/Home/End  the keys of those names (scrolling)
//   Enter, Space, and the letters A..Z for debugging aids
//
// Any other key arrives as KeyCode::None and is still dispatched.
#pragma once

namespace lv {

enum class KeyCode : int {
    None = 0,
    Back = 6,
    Left = 20,
    Up = 21,
    Right = 22,
    Down = 23,
    PageUp = 92,
    PageDown = 93,
    Home = 94,
    End = 95,
    Enter = 35,
    Space = 40,
    Quit = 59,
    A = 100,   // A..Z are 100..125
    Z = 125,
};

// The engine key for an SDL key code (SDL_Keycode value).
KeyCode keyCodeFromSdl(int sdlKey);

}  // namespace lv
