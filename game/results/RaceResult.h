// The two-player race's banner on the result layer: "win" with four
// sparkles that start one after another, or a pulsing "lose".
//
//   RaceResult::drawWin(layer);
#pragma once

#include "engine/Node.h"

namespace RaceResult {

struct Sparkle {
    float x, y;
    float delay;  // seconds after the banner
};
constexpr Sparkle kSparkles[4] = {{130, 435, 0.0f}, {220, 425, 0.3f}, {260, 410, 0.2f}, {350, 380, 0.6f}};
constexpr const char* kSparklePicture = "ingame/win_twinkle.png";

void drawWin(lv::Node* layer);
void drawLose(lv::Node* layer);
// Sparkle i (0 .. 3) of the win banner; drawWin starts them on timers.
void drawTwinkle(lv::Node* layer, int i);

}  // namespace RaceResult
