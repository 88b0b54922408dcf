// Which device the player used last: the keyboard, the mouse or a game
// controller, so that a screen can teach the controls of the one in the
// player's hands. The director notes it as input comes in: a key press,
// a controller's button, or any touch or wheel turn (on the desktop the
// mouse is the finger; a mere mouse move does not count). Until anything
// is used it is the keyboard.
//
//   if (lv::lastInputDevice() == lv::InputDevice::Controller) ... show the pad's buttons ...
#pragma once

namespace lv {

enum class InputDevice { Keyboard, Mouse, Controller };

InputDevice lastInputDevice();
void noteInputDevice(InputDevice device);

}  // namespace lv
