// The time-attack result screen, drawn onto the result layer: the best time
// (which already counts this game) above this game's clear time, in
// minutes, seconds and hundredths ("3:08.58", both rows in the same
// columns), and the new-record badge when this game set the best.
//
//   TimeAttackResult::draw(layer);
#pragma once

#include "engine/Node.h"
#include "game/results/ResultDigits.h"

namespace TimeAttackResult {

// Where the characters of a time go, from the caption's position: the
// minutes right-aligned with the last digit at `minutesLast`, the seconds at
// the two `seconds` offsets, the point after them at `point`, the
// hundredths (lower and smaller) at the two `hundredths` offsets. The colon
// is the caption's own.
struct ClockLayout {
    float minutesLast;
    float seconds[2];
    float point;
    float hundredths[2];
};
// The two captions put their colons at different places (+55 and +66 from
// their centres), so the clear time's caption stands 11 units further left
// than the best time's: both colons, and every column of digits, line up.
constexpr lv::Vec2 kBestAt{240, 390};
constexpr lv::Vec2 kClearAt{229, 340};
constexpr ClockLayout kBestLayout{30, {80, 103}, 127.5f, {150, 168}};
constexpr ClockLayout kClearLayout{41, {91, 114}, 138.5f, {161, 179}};
constexpr float kMinutesStep = 23;
constexpr const char* kPointPicture = "ingame/timedot.png";

void draw(lv::Node* layer);
// The digits of `time` laid out from `at` (the caption's position).
void drawClock(lv::Node* layer, float time, lv::Vec2 at, const ClockLayout& layout, ResultDigits::DigitSet digitSet);

}  // namespace TimeAttackResult
