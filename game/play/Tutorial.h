// Tutorial: what level 1 teaches, step by step: each step accepts one swipe
// (the rules' filter, PlayRules::tutorialAllows) and has a hand that shows
// it; past the last taught step every swipe goes. TutorialGuide shows the
// hand and the wrong-swipe mark.
//
//   const Tutorial::Step& s = Tutorial::step(rules.tutorialStep());   // the hand's place and motion
//   if (!Tutorial::accepts(step, RouteDirection::Left)) ...the mark...
#pragma once

#include "engine/Types.h"

namespace Tutorial {

struct Step {
    // The direction this step accepts (1 up, 2 left, 3 down, 4 right); 0 any.
    int accepted = 0;
    // Where the hand starts and how far it moves, in design units.
    lv::Vec2 handAt;
    lv::Vec2 handBy;
};

// How long the hand's motion takes.
constexpr float kHandSeconds = 0.35f;
// The number of taught steps; later steps accept anything.
constexpr int kTaughtSteps = 7;

const Step& step(int index);
bool accepts(int index, int direction);

}  // namespace Tutorial
