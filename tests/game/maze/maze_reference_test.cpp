// The maze's generator, route search and corridor runs against plain, literal
// transcriptions of the algorithms they implement: no searched-cell memory,
// no capacity limits, no border mends. On loop-free mazes the two must agree
// exactly, which shows that the safeguards of Maze change nothing there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

#include "game/maze/LevelBand.h"
#include "game/maze/Maze.h"

namespace {

// ---- generator ------------------------------------------------------------

struct PlainCell {
    // Four standing walls mean a cell that has not been carved yet; plainMakeMaze tests for a
    // count of 4. The gate flags do not count as walls.
    bool top = true, bottom = true, left = true, right = true, start = false, finish = false;
    int walls() const { return int(top) + int(bottom) + int(left) + int(right); }
};

// The generator written out step by step; returns the level-file bytes.
std::vector<std::uint8_t> plainMakeMaze(int across, int up) {
    std::vector<std::vector<PlainCell>> g(size_t(across), std::vector<PlainCell>(size_t(up), PlainCell{}));
    int s = int(lrand48() % up);
    g[0][size_t(s)].start = true;
    g[0][size_t(s)].left = true;
    long f = lrand48();
    int x = 0, y = 0;
    std::vector<std::pair<int, int>> visits;
    size_t restart = 0;
    for (;;) {
        std::vector<int> candidates;
        if (x >= 1 && g[size_t(x) - 1][size_t(y)].walls() == 4) candidates.push_back(4);
        if (x < across - 1 && g[size_t(x) + 1][size_t(y)].walls() == 4) candidates.push_back(2);
        if (y >= 1 && g[size_t(x)][size_t(y) - 1].walls() == 4) candidates.push_back(3);
        if (y < up - 1 && g[size_t(x)][size_t(y) + 1].walls() == 4) candidates.push_back(1);
        int d = candidates.empty() ? 0 : candidates[size_t(lrand48() % long(candidates.size()))];
        if (d != 0) {
            PlainCell& here = g[size_t(x)][size_t(y)];
            if (d == 1) {
                here.top = false;
                ++y;
                g[size_t(x)][size_t(y)].bottom = false;
            }
            if (d == 2) {
                here.right = false;
                ++x;
                g[size_t(x)][size_t(y)].left = false;
            }
            if (d == 3) {
                here.bottom = false;
                --y;
                g[size_t(x)][size_t(y)].top = false;
            }
            if (d == 4) {
                here.left = false;
                --x;
                g[size_t(x)][size_t(y)].right = false;
            }
            visits.emplace_back(x, y);
        } else {
            if (restart == visits.size()) break;
            std::tie(x, y) = visits[restart++];
        }
    }
    PlainCell& finish = g[size_t(across - 1)][size_t(f % up)];
    finish.finish = true;
    finish.right = true;
    std::vector<std::uint8_t> bytes;
    for (const auto& column : g) {
        for (const PlainCell& c : column) {
            bytes.push_back(
                std::uint8_t(c.top | c.bottom << 1 | c.left << 2 | c.right << 3 | c.start << 4 | c.finish << 5));
        }
    }
    return bytes;
}

TEST(Reference, GeneratorDrawsAndCarvesInTheDescribedOrder) {
    for (int band = 0; band < kLevelBandCount; ++band) {
        const LevelBand& b = levelBandAt(band);
        for (long seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "band " << band << " seed " << seed);
            srand48(seed * 104729 + band);
            std::vector<std::uint8_t> expected = plainMakeMaze(b.cellsAcross, b.cellsUp);
            long nextExpected = lrand48();

            auto maze = std::make_unique<Maze>();
            maze->setLevel(b.firstLevel);
            maze->initMaze();
            srand48(seed * 104729 + band);
            maze->makeMaze();
            ASSERT_EQ(maze->mapfileBytes(), expected);
            // Exactly as many draws taken from the stream.
            ASSERT_EQ(lrand48(), nextExpected);
        }
    }
}

// ---- random loop-free mazes --------------------------------------------------

struct Forest {
    int across;
    int up;
    // Asks carveForest for openings in the outer walls, which lead out of the grid and not to
    // another cell.
    bool openBorder;
};

// Opens a random subset of the walls of a spanning tree (so some parts may be
// cut off), optionally some outer walls, and sets 0 to 2 starts and finishes
// anywhere.
void carveForest(Maze& maze, const Forest& f, std::mt19937& rng) {
    maze.setSize(f.across, f.up);
    maze.initMaze();
    struct Edge {
        int x, y;
        bool vertical;  // joins (x, y) and (x, y + 1), else (x + 1, y)
    };
    std::vector<Edge> edges;
    for (int x = 0; x < f.across; ++x) {
        for (int y = 0; y < f.up; ++y) {
            if (y + 1 < f.up) edges.push_back({x, y, true});
            if (x + 1 < f.across) edges.push_back({x, y, false});
        }
    }
    std::shuffle(edges.begin(), edges.end(), rng);
    std::vector<int> parent(size_t(f.across * f.up));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[size_t(i)] != i) i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    std::uniform_int_distribution<int> percent(0, 99);
    const int keep = 70 + percent(rng) % 31;
    for (const Edge& e : edges) {
        int a = e.x * f.up + e.y;
        int b = e.vertical ? a + 1 : a + f.up;
        if (root(a) == root(b) || percent(rng) >= keep) continue;
        parent[size_t(root(a))] = root(b);
        if (e.vertical) {
            maze.cube(e.x, e.y).wallTop = false;
            maze.cube(e.x, e.y + 1).wallBottom = false;
        } else {
            maze.cube(e.x, e.y).wallRight = false;
            maze.cube(e.x + 1, e.y).wallLeft = false;
        }
    }
    if (f.openBorder) {
        for (int k = percent(rng) % 4; k >= 0; --k) {
            int x = percent(rng) % f.across;
            int y = percent(rng) % f.up;
            switch (percent(rng) % 4) {
            case 0: maze.cube(x, f.up - 1).wallTop = false; break;
            case 1: maze.cube(x, 0).wallBottom = false; break;
            case 2: maze.cube(0, y).wallLeft = false; break;
            default: maze.cube(f.across - 1, y).wallRight = false; break;
            }
        }
    }
    auto anyCell = [&]() -> MazeCube& { return maze.cube(percent(rng) % f.across, percent(rng) % f.up); };
    int starts = percent(rng) < 80 ? 1 : percent(rng) % 3;
    int finishes = percent(rng) < 80 ? 1 : percent(rng) % 3;
    for (int k = 0; k < starts; ++k) anyCell().isStart = true;
    for (int k = 0; k < finishes; ++k) anyCell().isFinish = true;
}

std::vector<Forest> forests(std::mt19937& rng, bool openBorders) {
    std::vector<Forest> out;
    out.reserve(300 + size_t(kLevelBandCount));
    std::uniform_int_distribution<int> side(1, 12);
    for (int k = 0; k < 300; ++k) {
        out.push_back({side(rng), side(rng), openBorders && k % 2 == 1});
    }
    for (int band = 0; band < kLevelBandCount; ++band) {
        out.push_back({levelBandAt(band).cellsAcross, levelBandAt(band).cellsUp, openBorders});
    }
    return out;
}

// ---- route search ----------------------------------------------------------

struct PlainSearch {
    const Maze& maze;
    std::vector<MazeCell> stack;
    bool found = false;
    int calls = 0;

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < maze.cellsAcross && y < maze.cellsUp; }
    // A neighbour outside the grid cannot be the parent, which lies inside.
    bool isParent(int x, int y) const {
        const MazeCell& parent = stack.size() >= 2 ? stack[stack.size() - 2] : stack.back();
        return inside(x, y) && maze.cube(x, y).isVisit(&parent);
    }

    void run() {
        int sx = 0, sy = 0;
        for (int x = 0; x < maze.cellsAcross; ++x) {
            for (int y = 0; y < maze.cellsUp; ++y) {
                if (maze.cube(x, y).isStart) {
                    sx = x;
                    sy = y;
                    break;
                }
            }
        }
        found = false;
        step(sx, sy);
    }

    void step(int x, int y) {
        // A loop-free maze enters every cell at most once per search.
        if (++calls > 4 * maze.cellCount() + 4) {
            ADD_FAILURE() << "the literal search does not end";
            return;
        }
        if (!inside(x, y)) return;
        stack.push_back({x, y, 0});
        const size_t slot = stack.size() - 1;
        const MazeCube& c = maze.cube(x, y);
        if (c.isFinish) found = true;
        if (!found && !c.wallTop && !isParent(x, y + 1)) {
            step(x, y + 1);
            stack[slot].routeStep = 1;
        }
        if (!found && !c.wallRight && !isParent(x + 1, y)) {
            step(x + 1, y);
            stack[slot].routeStep = 4;
        }
        if (!found && !c.wallBottom && !isParent(x, y - 1)) {
            step(x, y - 1);
            stack[slot].routeStep = 3;
        }
        if (!found && !c.wallLeft && !isParent(x - 1, y)) {
            step(x - 1, y);
            stack[slot].routeStep = 2;
        }
        if (found) return;
        stack.pop_back();
    }
};

TEST(Reference, RouteSearchMatchesTheLiteralRecursionOnLoopFreeMazes) {
    std::mt19937 rng(20261223);
    auto maze = std::make_unique<Maze>();
    int routes = 0;
    for (const Forest& f : forests(rng, true)) {
        carveForest(*maze, f, rng);
        PlainSearch plain{*maze, {}};
        plain.run();
        maze->resetRoute();
        maze->searchRoot();
        SCOPED_TRACE(testing::Message() << f.across << " x " << f.up << (f.openBorder ? ", open border" : ""));
        ASSERT_EQ(maze->routeFound, plain.found);
        ASSERT_EQ(maze->routeLength, int(plain.stack.size()));
        ASSERT_EQ(maze->routeStack.count, int(plain.stack.size()));
        for (size_t k = 0; k < plain.stack.size(); ++k) {
            const MazeCell& got = maze->routeStack.at(int(k));
            ASSERT_EQ(got.cellX, plain.stack[k].cellX) << k;
            ASSERT_EQ(got.cellY, plain.stack[k].cellY) << k;
            ASSERT_EQ(got.routeStep, plain.stack[k].routeStep) << k;
        }
        routes += plain.found && plain.stack.size() > 1;
    }
    // The sample must hold many real routes, not only empty searches.
    EXPECT_GT(routes, 100);
}

// ---- corridor runs -----------------------------------------------------------

struct PlainRun {
    // One entry per cell entered: x, y and the direction of arrival. The cell where the run begins
    // is not included.
    std::vector<std::array<int, 3>> cells;
    int direction = 0;
};

PlainRun plainRun(const Maze& maze, int x, int y, int direction) {
    PlainRun out;
    out.direction = direction;
    auto inside = [&] { return x >= 0 && y >= 0 && x < maze.cellsAcross && y < maze.cellsUp; };
    if (!inside()) return out;
    const MazeCube& from = maze.cube(x, y);
    if ((direction == 1 && from.wallTop) || (direction == 2 && from.wallLeft) || (direction == 3 && from.wallBottom) ||
        (direction == 4 && from.wallRight)) {
        out.direction = 0;
        return out;
    }
    auto record = [&](int arrival) { out.cells.push_back({x, y, arrival}); };
    bool goOn = true;
    for (int guard = 0;; ++guard) {
        if (guard > maze.cellCount() + 1) {
            ADD_FAILURE() << "the literal run does not end";
            return out;
        }
        if (!inside()) return out;
        int d = out.direction;
        if (d == 0) {
            goOn = false;
        } else if (d == 1 || d == 3) {
            y += d == 1 ? 1 : -1;
            const MazeCube& c = maze.cube(x, y);
            record(d);
            if (d == 1 ? c.wallTop : c.wallBottom) {
                if (!c.wallRight)
                    out.direction = 4;
                else if (!c.wallLeft)
                    out.direction = 2;
                else
                    goOn = false;
            }
        } else if (d == 2) {
            if (x >= 1) {
                --x;
                const MazeCube& c = maze.cube(x, y);
                record(2);
                if (c.wallLeft) {
                    if (!c.wallTop)
                        out.direction = 1;
                    else if (!c.wallBottom)
                        out.direction = 3;
                    else
                        goOn = false;
                }
            }
        } else if (d == 4) {
            if (x + 1 < maze.cellsAcross) {
                ++x;
                const MazeCube& c = maze.cube(x, y);
                record(4);
                if (c.wallRight) {
                    if (!c.wallTop)
                        out.direction = 1;
                    else if (!c.wallBottom)
                        out.direction = 3;
                    else
                        goOn = false;
                }
            }
        }
        const MazeCube& now = maze.cube(x, y);
        if (now.getWallCount() != 2 || !goOn || now.isFinish || now.isStart) break;
    }
    return out;
}

TEST(Reference, CorridorRunsMatchTheLiteralStepsOnLoopFreeMazes) {
    std::mt19937 rng(4096);
    auto maze = std::make_unique<Maze>();
    long nonEmpty = 0;
    for (const Forest& f : forests(rng, false)) {
        carveForest(*maze, f, rng);
        for (int x = 0; x < f.across; ++x) {
            for (int y = 0; y < f.up; ++y) {
                for (int direction = 0; direction <= 4; ++direction) {
                    PlainRun plain = plainRun(*maze, x, y, direction);
                    int got = direction;
                    maze->findNextJunction(x, y, got);
                    SCOPED_TRACE(testing::Message() << f.across << " x " << f.up << " from " << x << " " << y
                                                    << " direction " << direction);
                    ASSERT_EQ(got, plain.direction);
                    ASSERT_EQ(maze->runLength, int(plain.cells.size()));
                    for (size_t i = 0; i < plain.cells.size(); ++i) {
                        ASSERT_EQ(maze->runCells.x[i], plain.cells[i][0]) << i;
                        ASSERT_EQ(maze->runCells.y[i], plain.cells[i][1]) << i;
                        ASSERT_EQ(maze->runCells.arrival[i], plain.cells[i][2]) << i;
                    }
                    nonEmpty += !plain.cells.empty();
                }
            }
        }
    }
    EXPECT_GT(nonEmpty, 10000);
}

}  // namespace
