// What an X11 desktop does for the game's window that SDL cannot tell: whether
// a window manager runs that makes windows fullscreen when asked.
//
//   if (lv::x11ManagerLacksFullscreen(sdlWindow)) ...move and size it yourself...
//
// Without such a manager (a bare X server, a kiosk, a virtual display) SDL's
// fullscreen asks nobody: the window keeps its size, yet SDL reports the
// screen's. The game then fills the screen itself (Window::setFullscreen).
#pragma once

struct SDL_Window;

namespace lv {

// True only for a window on X11 whose screen has no window manager, or one
// that does not announce fullscreen support (the desktop standard's
// _NET_SUPPORTING_WM_CHECK and _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED).
// False on any other video driver.
bool x11ManagerLacksFullscreen(SDL_Window* window);

}  // namespace lv
