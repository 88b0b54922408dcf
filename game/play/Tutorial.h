// Tutorial: what level 1 teaches, step by step. Each step accepts one swipe
// and has a hand that shows it; past the last taught step every swipe goes.
// The play scene (GameScene::drawGuideLine, passesTutorial) reads this table;
// the level-1 maze is cleared by exactly the taught moves.
//
//   const int now = scene->getTutorialStep();
//   const Tutorial::Step& s = Tutorial::step(now);      // the hand's place and motion
//   if (!Tutorial::accepts(now, RouteDirection::Left)) scene->drawXsprite();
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
