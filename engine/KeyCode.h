// The engine's key codes, the values the game's key handlers compare with.
// The desktop keys that produce them:
//
//   Back   (6)   Escape, Backspace (the phone's back key)
//   Quit   (59)  Q: the quit confirmation treats it as "end the application"
//   Left/Up/Right/Down  the arrow keys
//   Pause  (41)  P, the Pause key (a controller's Start)
//   Tab    (61)  moves the keyboard focus between buttons
//   PageUp/PageDown/Home/End  the keys of those names (scrolling)
//   Enter, Space, and the letters A..Z (but P) for debugging aids
//
// A game controller gives the same keys (GameController.h): the d-pad and
// the left stick the arrows, A Enter, B Back, Start Pause; its X and Y give
// keys of their own (PadX, PadY), which no keyboard key sends, so that a
// player's change of the keyboard's keys leaves the controller as it is.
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
    Pause = 41,
    Quit = 59,
    Tab = 61,
    A = 100,  // A..Z are 100..125
    Z = 125,
    PadX = 130,
    PadY = 131,
};

// The engine key for an SDL key code (SDL_Keycode value).
KeyCode keyCodeFromSdl(int sdlKey);

}  // namespace lv
