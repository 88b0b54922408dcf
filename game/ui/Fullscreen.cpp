#include "game/ui/Fullscreen.h"

#include "engine/Settings.h"
#include "engine/Window.h"

namespace Fullscreen {

bool isOn() { return lv::Window::instance().isFullscreen(); }

void set(bool on) {
    lv::Window::instance().setFullscreen(on);
    auto& settings = lv::Settings::instance();
    settings.setBool(kStoreKey, on);
    settings.flush();
}

void applyStored() {
    if (lv::Settings::instance().getBool(kStoreKey, false)) lv::Window::instance().setFullscreen(true);
}

}  // namespace Fullscreen
