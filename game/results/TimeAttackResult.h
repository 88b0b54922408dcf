// The time-attack result screen, drawn onto the result layer: the best time
// (which already counts this game) above this game's clear time, in
// minutes, seconds and hundredths, and the new-record badge when this game
// set the best.
//
//   TimeAttackResult::draw(layer);
#pragma once

#include "engine/Node.h"
#include "game/results/ResultDigits.h"

namespace TimeAttackResult {

// Where the characters of a time go, from the caption's position: the
// minutes right-aligned with the last digit at `minutesLast`, the seconds at
// the two `seconds` offsets, the hundredths (lower and smaller) at the two
// `hundredths` offsets.
struct ClockLayout {
    float minutesLast;
    float seconds[2];
    float hundredths[2];
};
constexpr ClockLayout kBestLayout{30, {80, 103}, {150, 168}};
constexpr ClockLayout kClearLayout{40, {90, 113}, {160, 178}};
constexpr float kMinutesStep = 23;

void draw(lv::Node* layer);
// The digits of `time` laid out from `at` (the caption's position).
void drawClock(lv::Node* layer, float time, lv::Vec2 at, const ClockLayout& layout,
               ResultDigits::DigitSet digitSet);

}  // namespace TimeAttackResult
