#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/maze/LevelCheck.h"
#include "game/maze/LevelSet.h"
#include "game/maze/MazeCube.h"
#include "tests/game/maze/MazeFixture.h"

namespace {

const std::string kLevelData = LUMIVALE_LEVELDATA_DIR;

std::vector<std::uint8_t> shippedLevel(int level) {
    std::optional<std::vector<std::uint8_t>> bytes = folderLevelSource(kLevelData)(level);
    EXPECT_TRUE(bytes.has_value()) << level;
    return bytes.value_or(std::vector<std::uint8_t>{});
}

bool hasProblem(const LevelAnalysis& a, const std::string& words) {
    return std::any_of(a.problems.begin(), a.problems.end(),
                       [&](const std::string& p) { return p.find(words) != std::string::npos; });
}

std::string allProblems(const LevelAnalysis& a) {
    std::string text;
    for (const std::string& p : a.problems) text += p + "; ";
    return text;
}

TEST(ShippedLevels, EveryLevelPassesTheCheck) {
    LevelSetReport report = checkLevelSet(folderLevelSource(kLevelData));
    EXPECT_EQ(report.levelsRead, 1000);
    for (const std::string& problem : report.problems) {
        ADD_FAILURE() << problem;
    }
    for (int band = 0; band < kLevelBandCount; ++band) {
        const BandSummary& s = report.bands[size_t(band)];
        EXPECT_EQ(s.withoutThreeStars, 0) << band;
        EXPECT_LT(s.slowestClear, levelBandAt(band).threeStarSeconds()) << band;
    }
}

// A snake through every cell of level 12's band: a route without a single
// junction, so the dark mode's limit (1.7 x junctions) allows no move at
// all while the fewest moves are one.
std::vector<std::uint8_t> snakeLevel(int level) {
    const LevelBand& band = levelBand(level);
    const int w = band.cellsAcross, h = band.cellsUp;
    std::vector<std::uint8_t> bytes(size_t(w) * size_t(h), 0x0F);
    auto at = [&](int x, int y) -> std::uint8_t& { return bytes[size_t(x) * size_t(h) + size_t(y)]; };
    auto openRight = [&](int x, int y) {
        at(x, y) &= std::uint8_t(~MazeCube::kWallRight);
        at(x + 1, y) &= std::uint8_t(~MazeCube::kWallLeft);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) openRight(x, y);
        if (y + 1 < h) {
            const int turn = y % 2 == 0 ? w - 1 : 0;
            at(turn, y) &= std::uint8_t(~MazeCube::kWallTop);
            at(turn, y + 1) &= std::uint8_t(~MazeCube::kWallBottom);
        }
    }
    at(0, 0) |= MazeCube::kStart;
    at(h % 2 == 1 ? w - 1 : 0, h - 1) |= MazeCube::kFinish;
    return bytes;
}

TEST(ShippedLevels, ADarkStageWhoseLimitIsBelowItsFewestMovesIsAProblem) {
    // Level 12 is dark stage 1's maze and no other stage's.
    LevelSource shipped = folderLevelSource(kLevelData);
    LevelSource source = [&](int level) {
        return level == 12 ? std::optional<std::vector<std::uint8_t>>(snakeLevel(12)) : shipped(level);
    };
    LevelSetReport report = checkLevelSet(source);
    EXPECT_EQ(report.darkStagesChecked, 600);
    EXPECT_EQ(report.darkStagesShort, 1);
    EXPECT_NE(std::find(report.problems.begin(), report.problems.end(),
                        "dark stage 1 (level012.dat): move limit 0 is below the 1 fewest moves"),
              report.problems.end());
    const std::vector<std::string> lines = report.lines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "dark stages: 600 checked, 1 with a move limit below the fewest moves"),
        lines.end());
}

TEST(ShippedLevels, TheSetIsRebuiltByteForByteFromItsSeeds) {
    for (int level = 1; level <= kShippedLevels; ++level) {
        std::optional<ShippedLevel> made = produceShippedLevel(level);
        ASSERT_TRUE(made.has_value()) << level;
        ASSERT_EQ(made->bytes, shippedLevel(level)) << "level " << level << " seed " << made->seed;
    }
}

TEST(ShippedLevels, TheTutorialIsClearedBySevenMovesAndNotBefore) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(1);
    maze->initMaze();
    ASSERT_TRUE(maze->readMapfile(shippedLevel(1)));
    MazePoint start = maze->findStart();
    int x = int(start.x);
    int y = int(start.y);
    for (size_t k = 0; k < kTutorialMoves.size(); ++k) {
        int direction = kTutorialMoves[k];
        std::vector<RunCell> run = runFrom(*maze, x, y, direction);
        ASSERT_FALSE(run.empty()) << "move " << k + 1;
        x = run.back().x;
        y = run.back().y;
        EXPECT_EQ(maze->cube(x, y).isFinish, k + 1 == kTutorialMoves.size()) << "move " << k + 1;
    }
}

std::vector<std::uint8_t> withCell(std::vector<std::uint8_t> bytes, int level, int x, int y, int code) {
    bytes[size_t(x) * size_t(levelBand(level).cellsUp) + size_t(y)] = std::uint8_t(code);
    return bytes;
}

TEST(LevelCheck, ReportsEachKindOfDamage) {
    const std::vector<std::uint8_t> sound = shippedLevel(5);
    ASSERT_TRUE(analyseLevel(5, sound).sound()) << allProblems(analyseLevel(5, sound));
    auto maze = std::make_unique<Maze>();
    maze->setLevel(5);
    maze->initMaze();
    maze->readMapfile(sound);
    MazePoint start = maze->findStart();
    MazePoint finish = maze->findFinish();
    const int sx = int(start.x), sy = int(start.y), fx = int(finish.x), fy = int(finish.y);
    const int startCode = maze->cube(sx, sy).toString();
    const int finishCode = maze->cube(fx, fy).toString();
    // Another cell of the left column that is not the start.
    const int oy = sy == 0 ? 1 : 0;
    const int otherCode = maze->cube(0, oy).toString();
    // A cell whose top is open, to wall it on one side only.
    int ox = 0, openY = 0;
    while (maze->cube(ox, openY).wallTop) {
        if (++openY == 12) {
            openY = 0;
            ++ox;
        }
    }

    std::vector<std::uint8_t> shortFile(sound.begin(), sound.end() - 1);
    std::vector<std::uint8_t> longFile = sound;
    longFile.push_back(0x0F);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* problem;
    };
    const Case table[] = {
        {"short", shortFile, "bytes, the 10x13 band needs 130"},
        {"long", longFile, "bytes, the 10x13 band needs 130"},
        {"empty", {}, "empty"},
        {"no start", withCell(sound, 5, sx, sy, startCode & ~0x10), "0 start cells"},
        {"two starts", withCell(sound, 5, 0, oy, otherCode | 0x10), "2 start cells"},
        {"start off the left column", withCell(withCell(sound, 5, sx, sy, startCode & ~0x10), 5, 4, 4, 0x1F),
         "not in the left column"},
        {"no finish", withCell(sound, 5, fx, fy, finishCode & ~0x20), "0 finish cells"},
        {"open border", withCell(sound, 5, sx, sy, startCode & ~0x04), "openings in the outer border"},
        {"one-sided wall", withCell(sound, 5, ox, openY, maze->cube(ox, openY).toString() | 0x01), "one side only"},
        {"unused bits", withCell(sound, 5, 3, 3, maze->cube(3, 3).toString() | 0x80), "unused bits"},
        {"garbage", std::vector<std::uint8_t>(130, 0x00), "openings in the outer border"},
    };
    for (const Case& c : table) {
        LevelAnalysis a = analyseLevel(5, c.bytes);
        EXPECT_TRUE(hasProblem(a, c.problem)) << c.name << ": " << allProblems(a);
    }
}

TEST(LevelCheck, FindsALoopAndAWalledOffCell) {
    // Opening one wall of a sound tree makes a loop; closing one makes the
    // far side unreachable.
    std::vector<std::uint8_t> bytes = shippedLevel(3);
    auto maze = std::make_unique<Maze>();
    maze->setLevel(3);
    maze->initMaze();
    maze->readMapfile(bytes);
    int x = 0, y = 0;
    while (!(maze->cube(x, y).wallRight && x + 1 < 10)) {
        if (++y == 13) {
            y = 0;
            ++x;
        }
    }
    maze->cube(x, y).wallRight = false;
    maze->cube(x + 1, y).wallLeft = false;
    LevelAnalysis loop = analyseLevel(3, maze->mapfileBytes());
    EXPECT_TRUE(hasProblem(loop, "130 open passages, a tree has 129")) << allProblems(loop);

    maze->readMapfile(bytes);
    int open = 0;
    for (open = 0; open < 13 && maze->cube(0, open).wallTop; ++open) {}
    ASSERT_LT(open, 13);
    maze->cube(0, open).wallTop = true;
    maze->cube(0, open + 1).wallBottom = true;
    LevelAnalysis cut = analyseLevel(3, maze->mapfileBytes());
    EXPECT_TRUE(hasProblem(cut, "cannot be reached")) << allProblems(cut);
}

TEST(LevelCheck, TheTutorialCheckCatchesAMoveThatRunsOn) {
    // Without the branch below the first stop, the first down move would run
    // on past it; the check names the move that goes wrong.
    auto maze = std::make_unique<Maze>();
    maze->setLevel(1);
    maze->initMaze();
    maze->readMapfile(shippedLevel(1));
    MazePoint start = maze->findStart();
    int direction = kTutorialMoves[0];
    maze->findNextJunction(int(start.x), int(start.y), direction);
    ASSERT_GT(maze->runLength, 0);
    int x = maze->runCells.x[maze->runLength - 1];
    int y = maze->runCells.y[maze->runLength - 1];
    ASSERT_FALSE(maze->cube(x, y).wallRight);
    maze->cube(x, y).wallRight = true;
    maze->cube(x + 1, y).wallLeft = true;
    LevelAnalysis a = analyseLevel(1, maze->mapfileBytes());
    EXPECT_TRUE(hasProblem(a, "tutorial")) << allProblems(a);
}

TEST(LevelCheck, ThreeStarsNeedTheBestPlayUnderTheBandsLimit) {
    LevelAnalysis a = analyseLevel(700, shippedLevel(700));
    ASSERT_TRUE(a.sound()) << allProblems(a);
    const LevelBand& band = levelBand(700);
    EXPECT_FLOAT_EQ(a.clearSeconds, float(a.cellsWalked) * band.secondsPerCell + float(a.bestMoves) * 0.5f);
    EXPECT_EQ(a.cellsWalked, a.routeLength - 1);
    EXPECT_TRUE(a.threeStars);

    // The first seed of level 35 makes a sound tree whose best play is too
    // slow for three stars, so the set takes the next seed.
    LevelAnalysis slow = analyseLevel(35, generateSeededLevel(35, levelBaseSeed(35)));
    EXPECT_FALSE(slow.threeStars);
    ASSERT_EQ(slow.problems.size(), 1u) << allProblems(slow);
    EXPECT_TRUE(hasProblem(slow, "three stars need less than 20.0 s")) << allProblems(slow);
    EXPECT_EQ(produceShippedLevel(35)->seed, levelBaseSeed(35) + 1);
}

}  // namespace
