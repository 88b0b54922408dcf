// Replay: a whole game as its inputs: what kind of game on which maze, made
// by which version of the game, every frame's time, every input with the
// frame it came in, and the result the game ended with. Playing the inputs
// through PlayRules frame by frame gives that result again on any machine
// (ReplayPlayer, verifyReplay); ReplayFile reads and writes it.
//
//   Replay r = rules.replay();           // the game so far
//   std::vector<std::uint8_t> bytes = encodeReplay(r);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/rules/GameMode.h"

struct ReplayInput {
    enum Kind : std::uint8_t {
        Move = 1,   // a corridor run that started
        Torch = 2,  // a torch placed at (x, y), scene units
        Flash = 3,
        Hint = 4,      // the route shown
        Continue = 5,  // a lost game goes on
    };

    // The frame whose time follows the input (frames count from 0).
    std::uint32_t frame = 0;
    Kind kind = Move;
    // Move: the direction (1 up, 2 left, 3 down, 4 right), the cell the run
    // starts from and the cell it ends on.
    int direction = 0;
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    // Torch.
    float x = 0.0f, y = 0.0f;

    bool operator==(const ReplayInput&) const = default;
};

// The result a game ended with, as the result screen shows it.
struct ReplayOutcome {
    bool won = false;
    // Stage: stars minus one (-1 lost); dark: the points; time attack: 0.
    int grade = 0;
    // Stage: the clock's whole seconds.
    int clearSeconds = 0;
    // Time attack: the clock; stage: the clock's seconds with their
    // fraction; dark: 0.
    float clearTime = 0.0f;
    // Dark: the moves counted; the items used.
    int moves = 0;
    int torchesUsed = 0;
    bool flashUsed = false;
    int hintsUsed = 0;
    int continues = 0;

    bool operator==(const ReplayOutcome&) const = default;
};

struct Replay {
    std::string gameVersion;
    GameMode::Type mode = GameMode::Stage;
    int level = 1;
    int darkStage = 0;
    bool startAtFinish = false;
    // FNV-1a of the level file the game was played on.
    std::uint32_t levelChecksum = 0;
    std::vector<float> frameTimes;
    std::vector<ReplayInput> inputs;
    ReplayOutcome outcome;

    bool operator==(const Replay&) const = default;
};

// The version of this game ("1.0.0"), which replays carry.
const char* replayGameVersion();
// Why a replay cannot be played by this game ("made by Lumivale 0.9.0; this
// is Lumivale 1.0.0"), or "" when it can.
std::string replayVersionProblem(const Replay& replay);
// The checksum a replay keeps of its level file.
std::uint32_t levelChecksum(std::span<const std::uint8_t> levelFile);
