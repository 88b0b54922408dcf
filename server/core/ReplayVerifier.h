// The server's run verifier: a submitted replay is played again through the
// game's own rules (lumivale_rules) on the level files the server holds, and
// only what that re-play gives goes on a board: the mode and level from the
// replay's maze, the clear time (ms, truncated as the game reports it) or
// the dark points. A replay the rules refuse is refused with their reason.
//
//   ReplayVerifier verifier("/usr/share/lumivale-server/leveldata");
//   Verification v = verifier.verify(replayBytes);
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/maze/LevelCheck.h"
#include "server/core/RunVerifier.h"

class ReplayVerifier : public RunVerifier {
public:
    explicit ReplayVerifier(const std::string& levelFolder);
    Verification verify(const std::string& replay) override;

private:
    // Each level file is read once, when a replay first needs it: the files
    // are the package's and do not change while the server runs.
    std::optional<std::vector<std::uint8_t>> level(int number);

    LevelSource folder_, levels_;
    std::shared_mutex mutex_;
    std::unordered_map<int, std::optional<std::vector<std::uint8_t>>> read_;
};
