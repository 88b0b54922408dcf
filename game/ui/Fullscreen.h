// The window's fullscreen switch as the settings offer it: switched at once
// and remembered in the settings store ("fullscreen"), so the next start
// opens the way the player left it. F11 switches for the run without
// changing what is remembered.
//
//   Fullscreen::set(!Fullscreen::isOn());
//   Fullscreen::applyStored();            // at launch, once the store is read
#pragma once

namespace Fullscreen {

constexpr const char* kStoreKey = "fullscreen";

bool isOn();
void set(bool on);
void applyStored();

}  // namespace Fullscreen
