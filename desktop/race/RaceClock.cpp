#include "desktop/race/RaceClock.h"

#include <enet/enet.h>

RaceTime raceNow() { return enet_time_get(); }
