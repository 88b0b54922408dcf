// The race's one clock: the transport's own (ENet's milliseconds). The race
// service's deadlines and the finder's queries are kept on it too, so that
// one time base orders them with the transport's retransmissions and
// time-outs, and a test program that supplies ENet's clock (enet_time_get)
// moves all of them together.
//
//   const RaceTime deadline = raceNow() + 5000;
//   ...
//   if (raceReached(deadline)) ... the five seconds are over ...
#pragma once

#include <cstdint>

// Milliseconds; the count wraps (after 49 days), so times are compared by
// their difference, never by their size.
using RaceTime = std::uint32_t;

RaceTime raceNow();

inline bool raceReached(RaceTime deadline, RaceTime now = raceNow()) {
    return static_cast<std::int32_t>(now - deadline) >= 0;
}
