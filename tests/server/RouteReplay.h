// Real replays for the server's tests and its load benchmark: a game of the
// game's own rules on a shipped level, played along the maze's route at 60
// frames a second and written as the game writes its replays.
//
//   std::string won = routeReplay(GameMode::Stage, 7, levels);
//   std::string slower = routeReplay(GameMode::Stage, 7, levels, 0, 120);
//   std::string forged = withClaimedTime(won, 1.0f);   // claims a quicker clear
#pragma once

#include <string>

#include "game/rules/GameMode.h"

// The replay file of a won game; level is the maze level (a dark stage's
// own maze for GameMode::Dark, whose dark stage is darkStage). The player
// waits idleFrames before the first move, for a slower clear.
std::string routeReplay(GameMode::Type mode, int level, const std::string& levelFolder, int darkStage = 0,
                        int idleFrames = 0);
// The same replay claiming another clear time, its checksum made right: a
// forgery only the re-play can see.
std::string withClaimedTime(const std::string& replay, float seconds);
