// Starting the next game from a result or a question: the time-attack draw
// of a new maze and start gate, and the new play scene that replaces the
// running one.
//
//   PlaySceneStart::drawTimeAttackRetry();        // time attack only
//   lv::Director::instance().replaceScene(PlaySceneStart::newPlayScene());
#pragma once

#include "engine/Scene.h"

namespace PlaySceneStart {

// Seeds the 48-bit generator with the clock (seconds), sets the current
// level to one of 501 .. 1000 from the next draw and the start gate from the
// one after (odd: the start gate, even: the finish gate).
void drawTimeAttackRetry();

// A new play scene on the session's current level and mode.
lv::Scene* newPlayScene();

}  // namespace PlaySceneStart
