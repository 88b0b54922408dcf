// The boards the server keeps and the runs that feed them.
//
//   time-attack   best time-attack time, ms, lower is better
//   dark          sum of the best points of every dark stage, higher is better
//   race-wins     races won (seen by the relay), higher is better
//   stage-N       best clear time of stage N (1 .. 1000), ms, lower is better
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class RunMode { Stage, TimeAttack, Dark };

const char* runModeName(RunMode mode);
std::optional<RunMode> runModeFromName(const std::string& name);

// What the re-play of a replay established; the client's word counts for
// nothing here.
struct BoardRun {
    RunMode mode = RunMode::Stage;
    int level = 0;         // stage level, time-attack maze level, or dark stage 1 .. 600
    int64_t value = 0;     // clear time in ms, or dark points
    bool cleared = false;  // a lost game is on no board
};

struct BoardKey {
    std::string name;
    bool ascending = true;  // lower values rank first
    bool keepsRuns = true;  // entries name the run behind them
};

std::optional<BoardKey> boardFromName(const std::string& name);
BoardKey stageBoard(int level);
BoardKey timeAttackBoard();
BoardKey darkBoard();
BoardKey raceWinsBoard();

// Achievement request codes 30 .. 51 and 109 .. 114 as bits of one mask.
std::optional<int> achievementBit(int code);
int achievementCode(int bit);
constexpr int kAchievementBits = 28;
