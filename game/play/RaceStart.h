// RaceStart: the switch to the play scene when the platform layer starts a
// match (receive 9 or java2cppInt 9, through MatchStart on the next frame).
//
//   MatchStart::setHandler(&RaceStart::callback_startMulti);
//
// Temporary: stands in for MainLayer::callback_startMulti until the main
// menu lands; the app installs it.
#pragma once

namespace RaceStart {

// Makes the session a network game and replaces the running scene with a
// new play scene, which takes the race's facts as it is built.
void callback_startMulti();

}  // namespace RaceStart
