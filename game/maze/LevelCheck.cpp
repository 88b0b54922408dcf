#include "game/maze/LevelCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "game/maze/DarkStages.h"
#include "game/maze/Maze.h"

namespace {

const char* directionName(int direction) {
    switch (direction) {
    case RouteDirection::Up: return "up";
    case RouteDirection::Left: return "left";
    case RouteDirection::Down: return "down";
    case RouteDirection::Right: return "right";
    default: return "none";
    }
}

std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string formatSeconds(float seconds) { return format("%.1f", double(seconds)); }

struct Cell {
    int x = 0;
    int y = 0;
};

// Gates: exactly one start in the left column, one finish in the right.
void checkGates(const Maze& maze, LevelAnalysis& out) {
    int starts = 0;
    int finishes = 0;
    bool startLeft = true;
    bool finishRight = true;
    for (int x = 0; x < maze.cellsAcross; ++x) {
        for (int y = 0; y < maze.cellsUp; ++y) {
            if (maze.cube(x, y).isStart) {
                ++starts;
                startLeft = startLeft && x == 0;
            }
            if (maze.cube(x, y).isFinish) {
                ++finishes;
                finishRight = finishRight && x == maze.cellsAcross - 1;
            }
        }
    }
    if (starts != 1)
        out.problems.push_back(format("%d start cells, not 1", starts));
    else if (!startLeft)
        out.problems.push_back("the start is not in the left column");
    if (finishes != 1)
        out.problems.push_back(format("%d finish cells, not 1", finishes));
    else if (!finishRight)
        out.problems.push_back("the finish is not in the right column");
}

// Closed border, walls that agree on both sides, and a spanning tree.
void checkWalls(const Maze& maze, LevelAnalysis& out) {
    const int across = maze.cellsAcross;
    const int up = maze.cellsUp;
    int openBorder = 0;
    for (int x = 0; x < across; ++x) {
        openBorder += !maze.cube(x, 0).wallBottom;
        openBorder += !maze.cube(x, up - 1).wallTop;
    }
    for (int y = 0; y < up; ++y) {
        openBorder += !maze.cube(0, y).wallLeft;
        openBorder += !maze.cube(across - 1, y).wallRight;
    }
    if (openBorder > 0) out.problems.push_back(format("%d openings in the outer border", openBorder));

    int disagreeing = 0;
    int passages = 0;
    for (int x = 0; x < across; ++x) {
        for (int y = 0; y < up; ++y) {
            const MazeCube& c = maze.cube(x, y);
            if (x + 1 < across) {
                disagreeing += c.wallRight != maze.cube(x + 1, y).wallLeft;
                passages += !c.wallRight && !maze.cube(x + 1, y).wallLeft;
            }
            if (y + 1 < up) {
                disagreeing += c.wallTop != maze.cube(x, y + 1).wallBottom;
                passages += !c.wallTop && !maze.cube(x, y + 1).wallBottom;
            }
        }
    }
    if (disagreeing > 0) out.problems.push_back(format("%d walls stand on one side only", disagreeing));

    std::vector<char> seen(size_t(across * up), 0);
    std::vector<Cell> queue{{0, 0}};
    seen[0] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        auto [x, y] = queue[head];
        const MazeCube& c = maze.cube(x, y);
        auto visit = [&](bool open, int nx, int ny) {
            if (open && maze.contains(nx, ny) && !seen[size_t(nx) * size_t(up) + size_t(ny)]) {
                seen[size_t(nx) * size_t(up) + size_t(ny)] = 1;
                queue.push_back({nx, ny});
            }
        };
        visit(!c.wallTop && y + 1 < up && !maze.cube(x, y + 1).wallBottom, x, y + 1);
        visit(!c.wallBottom && y > 0 && !maze.cube(x, y - 1).wallTop, x, y - 1);
        visit(!c.wallLeft && x > 0 && !maze.cube(x - 1, y).wallRight, x - 1, y);
        visit(!c.wallRight && x + 1 < across && !maze.cube(x + 1, y).wallLeft, x + 1, y);
    }
    int unreachable = across * up - int(queue.size());
    if (unreachable > 0) out.problems.push_back(format("%d cells cannot be reached", unreachable));
    if (passages != across * up - 1) {
        out.problems.push_back(format("%d open passages, a tree has %d", passages, across * up - 1));
    }
}

// Plays the corridor runs from (x, y); returns false with a problem when a
// move is blocked.
bool playMove(Maze& maze, Cell& at, int direction, int& walked) {
    maze.findNextJunction(at.x, at.y, direction);
    if (maze.runLength == 0) {
        return false;
    }
    walked += maze.runLength;
    at = {maze.runCells.x[maze.runLength - 1], maze.runCells.y[maze.runLength - 1]};
    return true;
}

void checkBestPlay(Maze& maze, const LevelBand& band, LevelAnalysis& out) {
    std::vector<int> routeStep(size_t(maze.cellCount()), -1);
    for (int k = 0; k < maze.routeStack.count; ++k) {
        const MazeCell& r = maze.routeStack.at(k);
        routeStep[size_t(r.cellX) * size_t(maze.cellsUp) + size_t(r.cellY)] = r.routeStep;
    }
    const MazeCell& first = maze.routeStack.at(0);
    Cell at{first.cellX, first.cellY};
    int moves = 0;
    int walked = 0;
    while (!maze.cube(at.x, at.y).isFinish) {
        int step = routeStep[size_t(at.x) * size_t(maze.cellsUp) + size_t(at.y)];
        if (step <= 0 || moves >= maze.cellCount()) {
            out.problems.push_back(format("the best play strays from the route at %d %d", at.x, at.y));
            return;
        }
        if (!playMove(maze, at, step, walked)) {
            out.problems.push_back(
                format("the best play is blocked at %d %d going %s", at.x, at.y, directionName(step)));
            return;
        }
        ++moves;
    }
    out.bestMoves = moves;
    out.cellsWalked = walked;
    out.clearSeconds = float(walked) * band.secondsPerCell + float(moves) * kSecondsPerDecision;
    out.threeStars = out.clearSeconds < band.threeStarSeconds();
    if (!out.threeStars) {
        out.problems.push_back("the best play takes " + formatSeconds(out.clearSeconds) +
                               " s, three stars need less than " + formatSeconds(band.threeStarSeconds()) + " s");
    }
}

void checkTutorial(Maze& maze, LevelAnalysis& out) {
    MazePoint start = maze.findStart();
    Cell at{int(start.x), int(start.y)};
    int walked = 0;
    for (size_t k = 0; k < kTutorialMoves.size(); ++k) {
        int move = int(k) + 1;
        if (!playMove(maze, at, kTutorialMoves[k], walked)) {
            out.problems.push_back(format("tutorial move %d (%s) is blocked at %d %d", move,
                                          directionName(kTutorialMoves[k]), at.x, at.y));
            return;
        }
        if (maze.cube(at.x, at.y).isFinish && k + 1 < kTutorialMoves.size()) {
            out.problems.push_back(format("tutorial move %d already reaches the finish", move));
            return;
        }
    }
    if (!maze.cube(at.x, at.y).isFinish) {
        out.problems.push_back(format("the tutorial moves end at %d %d, not on the finish", at.x, at.y));
    }
}

}  // namespace

LevelAnalysis analyseLevel(int level, std::span<const std::uint8_t> bytes) {
    LevelAnalysis out;
    out.level = level;
    const LevelBand& band = levelBand(level);
    if (bytes.size() != size_t(band.cellCount())) {
        out.problems.push_back(format("%zu bytes, the %dx%d band needs %d", bytes.size(), band.cellsAcross,
                                      band.cellsUp, band.cellCount()));
    }
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b & 0xC0) != 0; })) {
        out.problems.push_back("unused bits 6 or 7 are set");
    }
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    if (!maze->readMapfile(bytes)) {
        out.problems.push_back("the file is empty");
        return out;
    }
    checkGates(*maze, out);
    checkWalls(*maze, out);

    maze->resetRoute();
    maze->searchRoot();
    if (!maze->routeFound) {
        out.problems.push_back("no route from the start to the finish");
        return out;
    }
    out.routeLength = maze->routeLength;
    maze->searchJunction();
    out.minimalMoves = maze->minimalMoves;
    out.moveLimit = maze->moveLimit;
    checkBestPlay(*maze, band, out);
    if (level == 1) {
        checkTutorial(*maze, out);
    }
    return out;
}

LevelSetReport checkLevelSet(const LevelSource& source) {
    LevelSetReport report;
    // Fewest moves and move limit of each level with a route.
    std::vector<std::optional<std::pair<int, int>>> moves(size_t(kShippedLevels) + 1);
    for (int level = 1; level <= kShippedLevels; ++level) {
        std::string name = levelFileName(level);
        std::optional<std::vector<std::uint8_t>> bytes = source(level);
        if (!bytes) {
            report.problems.push_back(name + ": missing");
            continue;
        }
        ++report.levelsRead;
        LevelAnalysis a = analyseLevel(level, *bytes);
        for (const std::string& problem : a.problems) {
            report.problems.push_back(std::string(name).append(": ").append(problem));
        }
        if (a.routeLength > 0) {
            moves[size_t(level)] = std::pair{a.minimalMoves, a.moveLimit};
        }
        if (a.bestMoves == 0) {
            continue;
        }
        BandSummary& band = report.bands[size_t(levelBandIndex(level))];
        if (band.levels == 0) {
            band.minRoute = band.maxRoute = a.routeLength;
            band.minMoves = band.maxMoves = a.bestMoves;
        }
        ++band.levels;
        band.minRoute = std::min(band.minRoute, a.routeLength);
        band.maxRoute = std::max(band.maxRoute, a.routeLength);
        band.minMoves = std::min(band.minMoves, a.bestMoves);
        band.maxMoves = std::max(band.maxMoves, a.bestMoves);
        band.slowestClear = std::max(band.slowestClear, a.clearSeconds);
        band.withoutThreeStars += !a.threeStars;
    }
    // A level that is missing or has no route is reported above already.
    for (int stage = 1; stage <= kDarkStages; ++stage) {
        const int level = kDarkStageLevels[size_t(stage - 1)];
        if (level < 1 || level > kShippedLevels || !moves[size_t(level)]) {
            continue;
        }
        ++report.darkStagesChecked;
        const auto [minimal, limit] = *moves[size_t(level)];
        if (limit < minimal) {
            ++report.darkStagesShort;
            report.problems.push_back(format("dark stage %d (%s): move limit %d is below the %d fewest moves", stage,
                                             levelFileName(level).c_str(), limit, minimal));
        }
    }
    return report;
}

std::vector<std::string> LevelSetReport::lines() const {
    std::vector<std::string> out = problems;
    for (int i = 0; i < kLevelBandCount; ++i) {
        const LevelBand& band = levelBandAt(i);
        const BandSummary& s = bands[size_t(i)];
        if (s.levels == 0) {
            out.push_back("band " + band.name() + ": no playable levels");
            continue;
        }
        std::string line = "band " + band.name() + ": " + std::to_string(s.levels) +
                           (s.levels == 1 ? " level, route " : " levels, route ") + std::to_string(s.minRoute) + "-" +
                           std::to_string(s.maxRoute) + " cells, best play " + std::to_string(s.minMoves) + "-" +
                           std::to_string(s.maxMoves) + " moves, slowest " + formatSeconds(s.slowestClear) +
                           " s, three stars below " + formatSeconds(band.threeStarSeconds()) + " s: ";
        line += s.withoutThreeStars == 0 ? std::string("all three-star")
                                         : std::to_string(s.withoutThreeStars) + " without three stars";
        out.push_back(line);
    }
    out.push_back("dark stages: " + std::to_string(darkStagesChecked) + " checked, " +
                  (darkStagesShort == 0
                       ? std::string("every move limit allows the fewest moves")
                       : std::to_string(darkStagesShort) + " with a move limit below the fewest moves"));
    out.push_back(std::to_string(levelsRead) + " levels read, " + std::to_string(problems.size()) + " problems");
    return out;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string* error,
                                                       std::size_t maxBytes) {
    auto fail = [error](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
        if (error != nullptr) {
            *error = why;
        }
        return std::nullopt;
    };
    // Non-blocking, so that a FIFO with no writer cannot hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // One byte more than allowed tells a file that is too large, whatever
    // size it claimed.
    std::vector<std::uint8_t> bytes(maxBytes + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        if (n == 0) {
            break;
        }
        got += std::size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        return fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
    bytes.resize(got);
    return bytes;
}

LevelSource folderLevelSource(const std::string& folder) {
    return [folder](int level) { return readWholeFile(folder + "/" + levelFileName(level)); };
}
