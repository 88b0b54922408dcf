// The server's run verifier: a submitted replay is played again through the
// game's own rules (lumivale_rules) on the level files the server holds, and
// only what that re-play gives goes on a board: the mode and level from the
// replay's maze, the clear time (ms, truncated as the game reports it) or
// the dark points. A replay the rules refuse is refused with their reason.
//
//   ReplayVerifier verifier("/usr/share/lumivale-server/leveldata");
//   Verification v = verifier.verify(replayBytes);
#pragma once

#include <string>

#include "game/maze/LevelCheck.h"
#include "server/core/RunVerifier.h"

class ReplayVerifier : public RunVerifier {
public:
    explicit ReplayVerifier(const std::string& levelFolder);
    Verification verify(const std::string& replay) override;

private:
    LevelSource levels_;
};
