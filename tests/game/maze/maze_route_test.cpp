#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/maze/LevelBand.h"
#include "tests/game/maze/MazeFixture.h"

namespace {

std::vector<MazeCell> routeOf(const Maze& maze) {
    std::vector<MazeCell> route;
    route.reserve(size_t(maze.routeStack.count));
    for (int k = 0; k < maze.routeStack.count; ++k) route.push_back(maze.routeStack.at(k));
    return route;
}

// A snake through every cell of the largest grid: up column 0, down column
// 1, ..., up column 36 into the finish at its top.
std::unique_ptr<Maze> snakeMaze() {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(501);
    maze->initMaze();
    for (int x = 0; x < 37; ++x) {
        for (int y = 0; y + 1 < 49; ++y) {
            maze->cube(x, y).wallTop = false;
            maze->cube(x, y + 1).wallBottom = false;
        }
        if (x + 1 < 37) {
            int y = x % 2 == 0 ? 48 : 0;
            maze->cube(x, y).wallRight = false;
            maze->cube(x + 1, y).wallLeft = false;
        }
    }
    maze->cube(0, 0).isStart = true;
    maze->cube(36, 48).isFinish = true;
    return maze;
}

TEST(Route, UpIsTriedBeforeTheFinishNextDoor) {
    auto maze = routedMaze({
        "+-+-+",
        "| | |",
        "+ +-+",
        "|S F|",
        "+-+-+",
    });
    ASSERT_TRUE(maze->routeFound);
    ASSERT_EQ(maze->routeLength, 2);
    std::vector<MazeCell> route = routeOf(*maze);
    EXPECT_EQ(route[0].cellX, 0);
    EXPECT_EQ(route[0].routeStep, RouteDirection::Right);
    EXPECT_EQ(route[1].cellX, 1);
    EXPECT_EQ(route[1].routeStep, RouteDirection::None);
}

TEST(Route, EveryRecordPointsToTheNextCell) {
    auto maze = routedMaze({
        "+-+-+-+-+",
        "|   |  F|",
        "+ +-+ +-+",
        "| |     |",
        "+ +-+-+ +",
        "|S      |",
        "+-+-+-+-+",
    });
    ASSERT_TRUE(maze->routeFound);
    std::vector<MazeCell> route = routeOf(*maze);
    ASSERT_EQ(int(route.size()), maze->routeLength);
    const int dx[] = {0, 0, -1, 0, 1};
    const int dy[] = {0, 1, 0, -1, 0};
    for (size_t k = 0; k + 1 < route.size(); ++k) {
        int step = route[k].routeStep;
        ASSERT_GE(step, 1);
        EXPECT_EQ(route[k].cellX + dx[step], route[k + 1].cellX) << k;
        EXPECT_EQ(route[k].cellY + dy[step], route[k + 1].cellY) << k;
    }
    EXPECT_TRUE(maze->cube(route.back().cellX, route.back().cellY).isFinish);
    EXPECT_EQ(route.back().routeStep, 0);
    EXPECT_EQ(route.size(), 8u);  // (0,0) .. (3,0) (3,1) (2,1) (2,2) (3,2)
}

TEST(Route, WithoutAFinishTheStackEndsEmpty) {
    auto maze = routedMaze({
        "+-+-+",
        "|   |",
        "+ +-+",
        "|S  |",
        "+-+-+",
    });
    EXPECT_FALSE(maze->routeFound);
    EXPECT_EQ(maze->routeLength, 0);
    EXPECT_EQ(maze->routeStack.count, 0);
}

TEST(Route, SearchStartsFromTheLastColumnWithAStartOrFromTheCorner) {
    auto twoStarts = routedMaze({
        "+-+-+-+",
        "|S|  F|",
        "+ + + +",
        "|   |S|",
        "+-+-+-+",
    });
    ASSERT_TRUE(twoStarts->routeFound);
    EXPECT_EQ(twoStarts->routeStack.at(0).cellX, 2);
    EXPECT_EQ(twoStarts->routeStack.at(0).cellY, 0);
    EXPECT_EQ(twoStarts->findStart().x, 0.0f);
    EXPECT_EQ(twoStarts->findStart().y, 1.0f);

    auto noStart = routedMaze({
        "+-+-+",
        "|   |",
        "+ + +",
        "| |F|",
        "+-+-+",
    });
    ASSERT_TRUE(noStart->routeFound);
    EXPECT_EQ(noStart->routeStack.at(0).cellX, 0);
    EXPECT_EQ(noStart->routeStack.at(0).cellY, 0);
    EXPECT_EQ(noStart->findStart().x, 0.0f);
    EXPECT_EQ(noStart->findFinish().x, 1.0f);
}

TEST(Route, EveryNewSearchFromAnEmptyStackFindsTheRouteAgain) {
    auto maze = routedMaze({
        "+-+-+-+",
        "|S    |",
        "+-+-+ +",
        "|F    |",
        "+-+-+-+",
    });
    ASSERT_TRUE(maze->routeFound);
    const std::vector<MazeCell> first = routeOf(*maze);
    ASSERT_EQ(first.size(), 6u);
    // The recursive step started by hand on an emptied stack, as a caller
    // may do without searchRoot, searches the maze afresh.
    maze->resetRoute();
    maze->routeFound = false;
    maze->moveNextCell(0, 1);
    ASSERT_TRUE(maze->routeFound);
    std::vector<MazeCell> again = routeOf(*maze);
    ASSERT_EQ(again.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(again[k].cellX, first[k].cellX) << k;
        EXPECT_EQ(again[k].cellY, first[k].cellY) << k;
        EXPECT_EQ(again[k].routeStep, first[k].routeStep) << k;
    }
}

TEST(Route, ARouteThroughTheWholeLargestGridFitsTheStack) {
    auto maze = snakeMaze();
    maze->resetRoute();
    maze->searchRoot();
    ASSERT_TRUE(maze->routeFound);
    EXPECT_EQ(maze->routeLength, 37 * 49);
    EXPECT_EQ(maze->routeStack.count, 37 * 49);
}

TEST(Route, AFileFullOfLoopsEndsTheSearch) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(501);
    maze->initMaze();
    std::vector<std::uint8_t> open(37 * 49, 0x00);
    ASSERT_TRUE(maze->readMapfile(open));
    maze->resetRoute();
    maze->searchRoot();
    EXPECT_FALSE(maze->routeFound);
    EXPECT_EQ(maze->routeStack.count, 0);

    open.back() = 0x20;
    maze->readMapfile(open);
    maze->resetRoute();
    maze->searchRoot();
    EXPECT_TRUE(maze->routeFound);
    EXPECT_LE(maze->routeLength, 37 * 49);
}

// One run: the cell and direction it sets out with, the cells it should pass, and the direction it
// should leave behind. The cells exclude the one set out from, and each carries the direction of
// the step that entered it.
struct RunCase {
    const char* name;
    std::vector<std::string> picture;
    int x, y, direction;
    std::vector<RunCell> cells;
    int endDirection;
};

TEST(Run, FollowsCorridorsToTheNextStop) {
    const std::vector<std::string> bends = {
        "+-+-+-+", "|     |", "+ +-+ +", "| | | |", "+ +-+ +", "| | | |", "+-+-+-+",
    };
    const std::vector<std::string> tee = {
        "+-+-+-+", "|     |", "+ + +-+", "| | | |", "+-+-+-+",
    };
    const std::vector<std::string> gates = {
        "+-+-+-+-+",
        "|  S F  |",
        "+-+-+-+-+",
    };
    const RunCase table[] = {
        {"two L-bends without a stop, then a dead end",
         bends,
         0,
         0,
         1,
         {{0, 1, 1}, {0, 2, 1}, {1, 2, 4}, {2, 2, 4}, {2, 1, 3}, {2, 0, 3}},
         3},
        {"a bend, then a junction", tee, 0, 0, 1, {{0, 1, 1}, {1, 1, 4}}, 4},
        {"out of a junction into a dead end", tee, 1, 1, 3, {{1, 0, 3}}, 3},
        {"from a junction into a dead end round no corner", tee, 1, 1, 4, {{2, 1, 4}}, 4},
        {"into a wall", tee, 1, 0, 2, {}, 0},
        {"out of a dead end into its wall", bends, 2, 0, 3, {}, 0},
        {"no direction", tee, 1, 1, 0, {}, 0},
        {"stops on the start", gates, 0, 0, 4, {{1, 0, 4}}, 4},
        {"stops on the finish", gates, 1, 0, 4, {{2, 0, 4}}, 4},
        {"stops on the finish from the far side", gates, 3, 0, 2, {{2, 0, 2}}, 2},
        {"a cell outside the grid", tee, 5, 0, 4, {}, 4},
    };
    for (const RunCase& c : table) {
        SCOPED_TRACE(c.name);
        auto maze = mazeFromPicture(c.picture);
        int direction = c.direction;
        EXPECT_EQ(runFrom(*maze, c.x, c.y, direction), c.cells);
        EXPECT_EQ(direction, c.endDirection);
    }
}

TEST(Run, AnOpenBorderEndsTheRunInsideTheGrid) {
    auto leftOpen = mazeFromPicture({
        "+-+-+",
        "    |",
        "+-+-+",
    });
    int direction = RouteDirection::Left;
    EXPECT_EQ(runFrom(*leftOpen, 1, 0, direction), (std::vector<RunCell>{{0, 0, 2}}));
    EXPECT_EQ(direction, RouteDirection::Left);
    direction = RouteDirection::Left;
    EXPECT_TRUE(runFrom(*leftOpen, 0, 0, direction).empty());
    EXPECT_EQ(direction, RouteDirection::None);

    auto topOpen = mazeFromPicture({
        "+ +",
        "| |",
        "+ +",
        "| |",
        "+ +",
    });
    direction = RouteDirection::Up;
    EXPECT_EQ(runFrom(*topOpen, 0, 0, direction), (std::vector<RunCell>{{0, 1, 1}}));
    direction = RouteDirection::Down;
    EXPECT_TRUE(runFrom(*topOpen, 0, 0, direction).empty());
    EXPECT_EQ(direction, RouteDirection::None);
}

TEST(Run, ARingOfCorridorsEndsAfterOneRound) {
    auto ring = mazeFromPicture({
        "+-+-+",
        "|   |",
        "+ + +",
        "|   |",
        "+-+-+",
    });
    int direction = RouteDirection::Up;
    std::vector<RunCell> cells = runFrom(*ring, 0, 0, direction);
    EXPECT_EQ(cells.size(), 4u);
}

TEST(Run, ARunThroughTheWholeLargestGridIsKept) {
    auto maze = snakeMaze();
    int direction = RouteDirection::Up;
    maze->findNextJunction(0, 0, direction);
    ASSERT_EQ(maze->runLength, 37 * 49 - 1);
    EXPECT_EQ(maze->runCells.x[maze->runLength - 1], 36);
    EXPECT_EQ(maze->runCells.y[maze->runLength - 1], 48);
    EXPECT_EQ(maze->runCells.arrival[48], RouteDirection::Right);  // (1, 48), round the first corner
    EXPECT_EQ(direction, RouteDirection::Up);
}

// A two-row maze whose route runs along the bottom row from the start to the
// finish, with a dead end above each of its first `junctions` inner cells.
std::unique_ptr<Maze> routeWithJunctions(int junctions) {
    auto maze = std::make_unique<Maze>();
    const int across = junctions + 2;
    maze->setSize(across, 2);
    maze->initMaze();
    for (int x = 0; x + 1 < across; ++x) {
        maze->cube(x, 0).wallRight = false;
        maze->cube(x + 1, 0).wallLeft = false;
    }
    for (int x = 1; x <= junctions; ++x) {
        maze->cube(x, 0).wallTop = false;
        maze->cube(x, 1).wallBottom = false;
    }
    maze->cube(0, 0).isStart = true;
    maze->cube(across - 1, 0).isFinish = true;
    maze->resetRoute();
    maze->searchRoot();
    return maze;
}

TEST(Junctions, TheMoveLimitIsTheFactorTimesTheJunctionsTruncated) {
    struct Case {
        int junctions;
        float factor;
        int minimal;
        int limit;
    };
    const Case table[] = {
        {0, 1.7f, 1, 0}, {1, 1.7f, 2, 1}, {3, 1.7f, 4, 5}, {10, 1.7f, 11, 17}, {3, 1.65f, 4, 4}, {10, 1.65f, 11, 16},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(testing::Message() << c.junctions << " junctions, factor " << c.factor);
        auto maze = routeWithJunctions(c.junctions);
        ASSERT_TRUE(maze->routeFound);
        maze->moveLimitFactor = c.factor;
        EXPECT_EQ(maze->searchJunction(), c.limit);
        EXPECT_EQ(maze->junctionCount, c.junctions);
        EXPECT_EQ(maze->minimalMoves, c.minimal);
        EXPECT_EQ(maze->moveLimit, c.limit);
    }
}

TEST(Junctions, TheLabelShowsMovesOverTheLimit) {
    auto maze = routeWithJunctions(10);
    maze->moveLimitFactor = levelBand(60).moveLimitFactor;
    maze->searchJunction();
    EXPECT_EQ(maze->moveLabelText(0), "0/17");
    EXPECT_EQ(maze->moveLabelText(12), "12/17");
}

}  // namespace
