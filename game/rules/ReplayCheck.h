// ReplayCheck: whether a replay is a game that could have been played, and
// what it was worth: the replay is read, its version and its maze are
// checked, and every input is played again through the rules alone. This is
// the check the level tool's verify command and the online service run.
//
// Each call plays on rules of its own, so calls may run on many threads at
// once (as long as the level source may).
//
//   ReplayVerdict v = verifyReplay(bytes, folderLevelSource("assets/leveldata"));
//   if (!v.valid) ...v.reason: "input 4 (frame 212): a move right from (3, 2) through a wall"...
//   else ...v.run.outcome.clearTime...
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/maze/LevelCheck.h"
#include "game/rules/Replay.h"

struct VerifiedRun {
    GameMode::Type mode = GameMode::Stage;
    int level = 1;
    int darkStage = 0;
    bool startAtFinish = false;
    // As the rules played it (it equals the replay's own).
    ReplayOutcome outcome;
    // A won dark game used no item and the fewest moves.
    bool perfect = false;
    std::size_t frames = 0;
    // The summed frame time of the whole game.
    double seconds = 0.0;
};

struct ReplayVerdict {
    bool valid = false;
    VerifiedRun run;
    // Why the replay is refused ("" when valid).
    std::string reason;
};

ReplayVerdict verifyReplay(std::span<const std::uint8_t> replayFile, const LevelSource& levels);
ReplayVerdict verifyReplay(const Replay& replay, const LevelSource& levels);

// The outcome in words: "cleared in 12 s (12.35 s), 3 stars", "cleared in
// 01:05.37", "cleared with 196 points in 11 moves", "lost".
std::string describeOutcome(GameMode::Type mode, const ReplayOutcome& outcome);
// Seconds as the time-attack result shows them: "01:05.37", hundredths
// truncated.
std::string clockText(float seconds);
