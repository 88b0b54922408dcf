// The little motions the result screens share, as actions to run on a node.
//
//   title->runAction(ResultEffects::pulse(0.5f, 1.05f));   // grows and shrinks back, forever
#pragma once

#include "engine/Action.h"

namespace ResultEffects {

// Forever: scale by `factor` over `seconds`, then back.
lv::Action* pulse(float seconds, float factor);
// Forever: fade out and back in over `seconds` each, then rest `rest`.
lv::Action* blink(float seconds, float rest);

}  // namespace ResultEffects
