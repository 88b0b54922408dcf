#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/maze/LevelBand.h"
#include "game/maze/Maze.h"

namespace {

std::unique_ptr<Maze> generated(int level, long seed) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    srand48(seed);
    maze->makeMaze();
    return maze;
}

// Open passages counted once each, and the cells reachable from (0, 0).
std::pair<int, int> passagesAndReach(const Maze& maze) {
    int passages = 0;
    for (int x = 0; x < maze.cellsAcross; ++x) {
        for (int y = 0; y < maze.cellsUp; ++y) {
            passages += x + 1 < maze.cellsAcross && !maze.cube(x, y).wallRight;
            passages += y + 1 < maze.cellsUp && !maze.cube(x, y).wallTop;
        }
    }
    std::vector<std::pair<int, int>> queue{{0, 0}};
    std::set<std::pair<int, int>> seen{{0, 0}};
    for (size_t i = 0; i < queue.size(); ++i) {
        auto [x, y] = queue[i];
        const MazeCube& c = maze.cube(x, y);
        std::pair<int, int> next[] = {{x, y + 1}, {x, y - 1}, {x - 1, y}, {x + 1, y}};
        bool open[] = {!c.wallTop, !c.wallBottom, !c.wallLeft, !c.wallRight};
        for (int k = 0; k < 4; ++k) {
            if (open[k] && maze.contains(next[k].first, next[k].second) && seen.insert(next[k]).second) {
                queue.push_back(next[k]);
            }
        }
    }
    return {passages, int(queue.size())};
}

TEST(Generator, ASeedGivesTheSameMazeEveryTime) {
    for (int level : {1, 150, 700}) {
        auto first = generated(level, 4242);
        auto second = generated(level, 4242);
        auto other = generated(level, 4243);
        EXPECT_EQ(first->mapfileBytes(), second->mapfileBytes()) << level;
        EXPECT_NE(first->mapfileBytes(), other->mapfileBytes()) << level;
    }
}

TEST(Generator, GatesComeFromTheFirstTwoDraws) {
    for (long seed : {1L, 77L, 123456L}) {
        srand48(seed);
        long startDraw = lrand48();
        long finishDraw = lrand48();
        auto maze = generated(250, seed);
        MazePoint start = maze->findStart();
        MazePoint finish = maze->findFinish();
        EXPECT_EQ(start.x, 0.0f);
        EXPECT_EQ(start.y, float(startDraw % 40));
        EXPECT_EQ(finish.x, 29.0f);
        EXPECT_EQ(finish.y, float(finishDraw % 40));
        EXPECT_TRUE(maze->cube(0, int(start.y)).wallLeft);
        EXPECT_TRUE(maze->cube(29, int(finish.y)).wallRight);
    }
}

TEST(Generator, CarvesATreeInsideAClosedBorder) {
    for (int band = 0; band < kLevelBandCount; ++band) {
        for (long seed = 1; seed <= 20; ++seed) {
            auto maze = generated(levelBandAt(band).firstLevel, seed * 7919);
            SCOPED_TRACE(testing::Message() << "band " << band << " seed " << seed * 7919);
            const int across = maze->cellsAcross;
            const int up = maze->cellsUp;
            // Both sides of every inner wall agree.
            for (int x = 0; x < across; ++x) {
                for (int y = 0; y < up; ++y) {
                    if (x + 1 < across) ASSERT_EQ(maze->cube(x, y).wallRight, maze->cube(x + 1, y).wallLeft);
                    if (y + 1 < up) ASSERT_EQ(maze->cube(x, y).wallTop, maze->cube(x, y + 1).wallBottom);
                }
            }
            for (int x = 0; x < across; ++x) {
                ASSERT_TRUE(maze->cube(x, 0).wallBottom);
                ASSERT_TRUE(maze->cube(x, up - 1).wallTop);
            }
            for (int y = 0; y < up; ++y) {
                ASSERT_TRUE(maze->cube(0, y).wallLeft);
                ASSERT_TRUE(maze->cube(across - 1, y).wallRight);
            }
            // Every passage joins a newly carved cell to the cells reached
            // from (0, 0): the reached part is a tree, and anything the
            // generator did not reach is still closed on all sides.
            auto [passages, reached] = passagesAndReach(*maze);
            EXPECT_EQ(passages, reached - 1);
        }
    }
}

TEST(Generator, GetRandomPathOnlyOffersUncarvedNeighbours) {
    auto maze = std::make_unique<Maze>();
    maze->setSize(3, 3);
    maze->initMaze();
    // From the centre all four neighbours are candidates, in the order
    // left, right, down, up.
    const int order[] = {GeneratorDirection::Left, GeneratorDirection::Right, GeneratorDirection::Down,
                         GeneratorDirection::Up};
    srand48(99);
    long draw = lrand48();
    srand48(99);
    EXPECT_EQ(maze->getRandomPath(1, 1), order[draw % 4]);

    // Carved neighbours drop out; the corner with none left gives 0.
    maze->cube(1, 0).wallTop = false;
    maze->cube(0, 1).wallTop = false;
    EXPECT_EQ(maze->getRandomPath(0, 0), GeneratorDirection::None);
    maze->cube(2, 1).wallTop = false;
    maze->cube(1, 2).wallTop = false;
    EXPECT_EQ(maze->getRandomPath(1, 1), GeneratorDirection::None);
}

TEST(Generator, TheClockSeedWrapsIn32Bits) {
    struct Case {
        std::int64_t seconds, microseconds;
        int attempt, fileNumber;
        std::int32_t seed;
    };
    const Case table[] = {
        {0, 0, 1, 1, 2},
        {12, 345999, 7, 3, 12355},           // microseconds count in whole milliseconds
        {2147483, 647999, 0, 1, INT32_MIN},  // 2^31 wraps to the most negative seed
        {4294967, 295999, 1, 0, 0},          // 2^32 wraps to 0
        {1766484000, 999999, 3, 2, 1252442348},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Maze::clockSeed(c.seconds, c.microseconds, c.attempt, c.fileNumber), c.seed);
    }
}

TEST(Generator, ProductionWritesCheckedFilesUnderFreeNumbers) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "maze_production_XXXXXX").string();
    fs::path folder = mkdtemp(pattern.data());
    auto maze = std::make_unique<Maze>();
    maze->setLevel(600);
    std::vector<std::pair<int, int>> attempts;
    auto reseed = [&](int attempt, int fileNumber) {
        attempts.emplace_back(attempt, fileNumber);
        srand48(attempt * 31 + fileNumber);
    };
    auto exists = [&](const std::string& name) { return fs::exists(folder / name); };
    std::vector<std::string> written = maze->produceLevelFiles(5, exists, folder.string(), reseed);

    ASSERT_EQ(written.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fs::path(written[size_t(i)]).filename(), levelFileName(i + 1));
        EXPECT_EQ(fs::file_size(written[size_t(i)]), 37u * 49u);
    }
    // The attempt counter runs over all files; each file is seeded at least once.
    ASSERT_GE(attempts.size(), 5u);
    for (size_t k = 0; k < attempts.size(); ++k) {
        EXPECT_EQ(attempts[k].first, int(k) + 1);
    }
    EXPECT_EQ(attempts.front().second, 1);
    EXPECT_EQ(attempts.back().second, 5);
    EXPECT_GE(maze->routeLength, 1);
    fs::remove_all(folder);
}

}  // namespace
