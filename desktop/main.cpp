// The lumivale executable; everything it does is in desktop/shell/.
#include <cstdlib>

#include "desktop/platform/DesktopPlatform.h"
#include "desktop/shell/Shell.h"

int main(int argc, char** argv) {
    // The window's class under X11 and its app id under Wayland are the
    // desktop entry's id, so that a desktop ties the window to its entry and
    // icon (the entry's StartupWMClass says the same). SDL reads them when
    // its video starts; a value the player set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", DesktopPlatform::kApplicationId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", DesktopPlatform::kApplicationId, 0);
    return runShell(argc, argv);
}
