// LevelCheck: validates level files and whole level sets, as the level tool's
// check command and the shipped-set tests do. A sound level has its band's
// size, one start in the left column, one finish in the right column, a
// closed outer border, passages that form a tree over every cell, a route,
// and a best play fast enough for three stars; level 1 must also be cleared
// by the tutorial's seven moves. A whole set is also checked as the dark
// stages use it: each dark stage's maze allows at least its fewest moves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/maze/LevelBand.h"

// The tutorial's moves on level 1: down, down, down, right, down, right, up.
constexpr std::array<int, 7> kTutorialMoves = {3, 3, 3, 4, 3, 4, 1};
// What a player needs to decide and make each move.
constexpr float kSecondsPerDecision = 0.5f;

struct LevelAnalysis {
    int level = 0;
    std::vector<std::string> problems;
    int routeLength = 0;  // cells from start to finish, both included
    int bestMoves = 0;    // corridor runs of the best play
    int cellsWalked = 0;  // cells the best play runs through
    float clearSeconds = 0.0f;
    bool threeStars = false;
    int minimalMoves = 0;  // the dark mode's fewest moves and move limit
    int moveLimit = 0;

    bool sound() const { return problems.empty(); }
};

LevelAnalysis analyseLevel(int level, std::span<const std::uint8_t> bytes);

struct BandSummary {
    int levels = 0;  // levels of the band with a best play
    int minRoute = 0;
    int maxRoute = 0;
    int minMoves = 0;
    int maxMoves = 0;
    float slowestClear = 0.0f;
    int withoutThreeStars = 0;
};

struct LevelSetReport {
    std::vector<std::string> problems;  // "level007.dat: ..."
    std::array<BandSummary, kLevelBandCount> bands{};
    int levelsRead = 0;
    int darkStagesChecked = 0;  // dark stages whose maze has a route
    int darkStagesShort = 0;    // ... and a move limit below its fewest moves

    bool sound() const { return problems.empty(); }
    // The check command's output: the problems, then one line per band.
    std::vector<std::string> lines() const;
};

// The bytes of a level's file, or nothing when it cannot be read.
using LevelSource = std::function<std::optional<std::vector<std::uint8_t>>(int level)>;

// Checks levels 1 .. kShippedLevels, then the dark stages on them.
LevelSetReport checkLevelSet(const LevelSource& source);
// Reads "level%03d.dat" files from a folder.
LevelSource folderLevelSource(const std::string& folder);

// Far larger than any level file (the largest grid has 1813 cells): a larger
// file is refused rather than read.
constexpr std::size_t kMaxLevelFileBytes = 64 * 1024;
// The whole of a regular file of at most maxBytes; nothing for anything else
// (a folder, a FIFO, a device, a larger file), with `error` saying why.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string* error = nullptr,
                                                       std::size_t maxBytes = kMaxLevelFileBytes);
