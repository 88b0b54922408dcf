// The race's clock in the race tests: this test program supplies ENet's
// clock (enet_time_get) itself, so the transport's retransmissions and
// time-outs and the services' own deadlines (desktop/race/RaceClock.h) see
// only the time a test moves on. A frame of the fixture is kRaceFrameMs of
// it, whatever the machine's load makes of the frame.
//
//   advanceRaceClock(kRaceFrameMs);   // one frame later
#pragma once

#include "desktop/race/RaceClock.h"

constexpr RaceTime kRaceFrameMs = 16;

void advanceRaceClock(RaceTime ms);
