#include "tests/desktop/race/RaceTestClock.h"

#include <enet/enet.h>

#include <atomic>

namespace {

// Far from 0, which ENet takes for "never" in places.
std::atomic<enet_uint32> raceClock{100000};

}  // namespace

void advanceRaceClock(RaceTime ms) { raceClock += ms; }

// Takes the place of the library's clock, in the library too (its own calls
// go through the dynamic linker, which finds the program's definition first).
extern "C" enet_uint32 enet_time_get(void) { return raceClock.load(); }
