#include "engine/InputDevice.h"

namespace lv {

namespace {
InputDevice last = InputDevice::Keyboard;
}  // namespace

InputDevice lastInputDevice() { return last; }

void noteInputDevice(InputDevice device) { last = device; }

}  // namespace lv
