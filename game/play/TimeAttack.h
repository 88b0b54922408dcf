// TimeAttack: the clock texts of a time-attack game, shared by the running
// clock and the best time on the play scene's HUD.
//
//   clockLabel->setString(TimeAttack::minutesSeconds(65.37f));   // "01:05"
//   fractionLabel->setString(TimeAttack::hundredths(65.37f));    // ".37"
#pragma once

#include <string>

namespace TimeAttack {

// "%02d:%02d" of the whole seconds as minutes and seconds; minutes grow to
// three digits past 99.
std::string minutesSeconds(float seconds);
// ".%02d" of the hundredths, truncated.
std::string hundredths(float seconds);

}  // namespace TimeAttack
