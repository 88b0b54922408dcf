#include "game/maze/Maze.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "game/maze/LevelBand.h"

std::string levelFileName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%03d.dat", level);
    return name;
}

std::string levelResourcePath(int level) { return "leveldata/" + levelFileName(level); }

void Maze::setLevel(int level) {
    const LevelBand& band = levelBand(level);
    setSize(band.cellsAcross, band.cellsUp);
    moveLimitFactor = band.moveLimitFactor;
}

void Maze::setSize(int across, int up) {
    cellsAcross = std::clamp(across, 1, kMaxCellsAcross);
    cellsUp = std::clamp(up, 1, kMaxCellsUp);
}

void Maze::initMaze() {
    for (int x = 0; x < cellsAcross; ++x) {
        for (int y = 0; y < cellsUp; ++y) {
            MazeCube& c = grid[x][y];
            c = MazeCube{};
            c.cellX = x;
            c.cellY = y;
        }
    }
}

bool Maze::readMapfile(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return false;
    }
    // Bytes past the last column are ignored, so there is no need to walk a
    // long file to its end.
    size_t used = std::min(bytes.size(), size_t(cellCount()));
    for (size_t n = 0; n < used; ++n) {
        int x = int(n / size_t(cellsUp));
        int y = int(n % size_t(cellsUp));
        grid[x][y].parse(static_cast<std::int8_t>(bytes[n]), x, y);
    }
    return true;
}

std::vector<std::uint8_t> Maze::mapfileBytes() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size_t(cellCount()));
    for (int x = 0; x < cellsAcross; ++x) {
        for (int y = 0; y < cellsUp; ++y) {
            bytes.push_back(static_cast<std::uint8_t>(grid[x][y].toString()));
        }
    }
    return bytes;
}

std::string Maze::writeMapfile(const FileExists& exists, const std::string& folder) {
    std::string name = levelFileName(levelFileCounter);
    while (exists && exists(name)) {
        if (levelFileCounter == INT_MAX) {
            return {};
        }
        ++levelFileCounter;
        name = levelFileName(levelFileCounter);
    }
    std::string path = folder.empty() ? name : folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return {};
    }
    std::vector<std::uint8_t> bytes = mapfileBytes();
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    bool closed = std::fclose(file) == 0;
    if (written != bytes.size() || !closed) {
        return {};
    }
    return path;
}

int Maze::getRandomPath(int x, int y) {
    int candidates[4];
    int count = 0;
    if (x >= 1 && grid[x - 1][y].getWallCount() == 4) candidates[count++] = GeneratorDirection::Left;
    if (x < cellsAcross - 1 && grid[x + 1][y].getWallCount() == 4) candidates[count++] = GeneratorDirection::Right;
    if (y >= 1 && grid[x][y - 1].getWallCount() == 4) candidates[count++] = GeneratorDirection::Down;
    if (y < cellsUp - 1 && grid[x][y + 1].getWallCount() == 4) candidates[count++] = GeneratorDirection::Up;
    if (count == 0) {
        return GeneratorDirection::None;
    }
    return candidates[lrand48() % count];
}

void Maze::openPassage(int x, int y, int generatorDirection) {
    MazeCube& here = grid[x][y];
    switch (generatorDirection) {
    case GeneratorDirection::Up:
        here.wallTop = false;
        grid[x][y + 1].wallBottom = false;
        break;
    case GeneratorDirection::Right:
        here.wallRight = false;
        grid[x + 1][y].wallLeft = false;
        break;
    case GeneratorDirection::Down:
        here.wallBottom = false;
        grid[x][y - 1].wallTop = false;
        break;
    case GeneratorDirection::Left:
        here.wallLeft = false;
        grid[x - 1][y].wallRight = false;
        break;
    default: break;
    }
}

void Maze::makeMaze() {
    int startY = int(lrand48() % cellsUp);
    grid[0][startY].isStart = true;
    grid[0][startY].wallLeft = true;
    long finishDraw = lrand48();

    struct Visit {
        int x;
        int y;
    };
    std::array<Visit, kMaxCells> visits;
    int visitCount = 0;
    int restart = 0;
    int x = 0;
    int y = 0;
    for (;;) {
        int d = getRandomPath(x, y);
        if (d != GeneratorDirection::None) {
            openPassage(x, y, d);
            switch (d) {
            case GeneratorDirection::Up: ++y; break;
            case GeneratorDirection::Right: ++x; break;
            case GeneratorDirection::Down: --y; break;
            default: --x; break;
            }
            visits[visitCount++] = {x, y};
        } else {
            if (restart >= visitCount) {
                break;
            }
            x = visits[restart].x;
            y = visits[restart].y;
            ++restart;
        }
    }

    MazeCube& finish = grid[cellsAcross - 1][finishDraw % cellsUp];
    finish.isFinish = true;
    finish.wallRight = true;
}

void Maze::resetRoute() {
    routeLength = 0;
    routeStack.clear();
}

void Maze::searchRoot() {
    int startX = 0;
    int startY = 0;
    for (int x = 0; x < cellsAcross; ++x) {
        for (int y = 0; y < cellsUp; ++y) {
            if (grid[x][y].isStart) {
                startX = x;
                startY = y;
                break;
            }
        }
    }
    for (auto& column : searched_) {
        column.fill(false);
    }
    routeFound = false;
    moveNextCell(startX, startY);
}

bool Maze::canEnter(int x, int y, const MazeCell* parent) const {
    // The mazes have no loops, so never stepping back into the parent would
    // do; remembering every searched cell also keeps a damaged file with
    // loops from recursing without end.
    return contains(x, y) && !searched_[x][y] && !grid[x][y].isVisit(parent);
}

void Maze::moveNextCell(int x, int y) {
    if (!contains(x, y)) {
        return;
    }
    int slot = routeStack.count;
    // Inside the recursion the caller's record is always on the stack, so an
    // empty stack means a new search, whoever started it.
    if (slot == 0) {
        for (auto& column : searched_) {
            column.fill(false);
        }
    }
    if (!routeStack.push(MazeCell{x, y, 0})) {
        return;
    }
    ++routeLength;
    searched_[x][y] = true;
    const MazeCube& here = grid[x][y];
    if (here.isFinish) {
        routeFound = true;
    }
    auto parent = [&]() -> const MazeCell* { return &routeStack.at(slot > 0 ? slot - 1 : slot); };
    if (!routeFound && !here.wallTop && canEnter(x, y + 1, parent())) {
        moveNextCell(x, y + 1);
        routeStack.at(slot).routeStep = RouteDirection::Up;
    }
    if (!routeFound && !here.wallRight && canEnter(x + 1, y, parent())) {
        moveNextCell(x + 1, y);
        routeStack.at(slot).routeStep = RouteDirection::Right;
    }
    if (!routeFound && !here.wallBottom && canEnter(x, y - 1, parent())) {
        moveNextCell(x, y - 1);
        routeStack.at(slot).routeStep = RouteDirection::Down;
    }
    if (!routeFound && !here.wallLeft && canEnter(x - 1, y, parent())) {
        moveNextCell(x - 1, y);
        routeStack.at(slot).routeStep = RouteDirection::Left;
    }
    if (routeFound) {
        return;
    }
    routeStack.pop();
    --routeLength;
}

int Maze::searchJunction() {
    moveLimit = 0;
    int n = 0;
    for (int k = 0; k < routeStack.count; ++k) {
        const MazeCell& record = routeStack.at(k);
        if (contains(record.cellX, record.cellY) && grid[record.cellX][record.cellY].getWallCount() <= 1) {
            ++n;
        }
    }
    junctionCount = n;
    minimalMoves = n + 1;
    moveLimit = static_cast<int>(moveLimitFactor * static_cast<float>(n));
    return moveLimit;
}

std::string Maze::moveLabelText(int moveCount) const {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", moveCount, moveLimit);
    return text;
}

void Maze::findNextJunction(int x, int y, int& direction) {
    runLength = 0;
    if (direction < RouteDirection::Up || direction > RouteDirection::Right) {
        direction = RouteDirection::None;
    }
    if (!contains(x, y)) {
        return;
    }
    const MazeCube& from = grid[x][y];
    bool blocked = (direction == RouteDirection::Up && from.wallTop) ||
                   (direction == RouteDirection::Left && from.wallLeft) ||
                   (direction == RouteDirection::Down && from.wallBottom) ||
                   (direction == RouteDirection::Right && from.wallRight);
    if (blocked) {
        direction = RouteDirection::None;
        return;
    }
    auto record = [&](int arrival) {
        runCells.x[runLength] = x;
        runCells.y[runLength] = y;
        runCells.arrival[runLength] = arrival;
        ++runLength;
    };
    // A run visits a cell of a sound maze at most once; the cap only stops a
    // damaged file's loop of corridor cells.
    const int maxRun = cellCount();
    bool goOn = true;
    for (;;) {
        // A step that would leave the grid (an open outer border) ends the
        // run where it stands.
        switch (direction) {
        case RouteDirection::Up:
            if (y + 1 >= cellsUp) {
                goOn = false;
                break;
            }
            ++y;
            record(RouteDirection::Up);
            if (grid[x][y].wallTop) {
                if (!grid[x][y].wallRight)
                    direction = RouteDirection::Right;
                else if (!grid[x][y].wallLeft)
                    direction = RouteDirection::Left;
                else
                    goOn = false;
            }
            break;
        case RouteDirection::Down:
            if (y < 1) {
                goOn = false;
                break;
            }
            --y;
            record(RouteDirection::Down);
            if (grid[x][y].wallBottom) {
                if (!grid[x][y].wallRight)
                    direction = RouteDirection::Right;
                else if (!grid[x][y].wallLeft)
                    direction = RouteDirection::Left;
                else
                    goOn = false;
            }
            break;
        case RouteDirection::Left:
            if (x < 1) {
                goOn = false;
                break;
            }
            --x;
            record(RouteDirection::Left);
            if (grid[x][y].wallLeft) {
                if (!grid[x][y].wallTop)
                    direction = RouteDirection::Up;
                else if (!grid[x][y].wallBottom)
                    direction = RouteDirection::Down;
                else
                    goOn = false;
            }
            break;
        case RouteDirection::Right:
            if (x + 1 >= cellsAcross) {
                goOn = false;
                break;
            }
            ++x;
            record(RouteDirection::Right);
            if (grid[x][y].wallRight) {
                if (!grid[x][y].wallTop)
                    direction = RouteDirection::Up;
                else if (!grid[x][y].wallBottom)
                    direction = RouteDirection::Down;
                else
                    goOn = false;
            }
            break;
        default: goOn = false; break;
        }
        const MazeCube& reached = grid[x][y];
        if (!goOn || reached.getWallCount() != 2 || reached.isFinish || reached.isStart || runLength >= maxRun) {
            break;
        }
    }
    if (runLength == 0) {
        direction = RouteDirection::None;
    }
}

MazePoint Maze::findStart() const {
    for (int x = 0; x < cellsAcross; ++x) {
        for (int y = 0; y < cellsUp; ++y) {
            if (grid[x][y].isStart) return {float(x), float(y)};
        }
    }
    return {};
}

MazePoint Maze::findFinish() const {
    for (int x = 0; x < cellsAcross; ++x) {
        for (int y = 0; y < cellsUp; ++y) {
            if (grid[x][y].isFinish) return {float(x), float(y)};
        }
    }
    return {};
}

void Maze::generateRoutedMaze(int fileNumber, int& attempt, const Reseed& reseed) {
    resetRoute();
    while (routeLength < 1) {
        ++attempt;
        if (reseed) {
            reseed(attempt, fileNumber);
        }
        resetRoute();
        initMaze();
        makeMaze();
        searchRoot();
    }
}

std::vector<std::string> Maze::produceLevelFiles(int count, const FileExists& exists, const std::string& folder,
                                                 const Reseed& reseed) {
    std::vector<std::string> written;
    int attempt = 0;
    for (int i = 1; i <= count; ++i) {
        generateRoutedMaze(i, attempt, reseed);
        std::string path = writeMapfile(exists, folder);
        if (!path.empty()) {
            written.push_back(path);
        }
    }
    return written;
}

std::vector<std::string> Maze::changeControlType(const FileExists& exists) {
    return produceLevelFiles(5, exists, {}, &Maze::reseedFromClock);
}

void Maze::reseedFromClock(int attempt, int fileNumber) {
    using namespace std::chrono;
    auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    srand48(long(clockSeed(sinceEpoch / 1000000, sinceEpoch % 1000000, attempt, fileNumber)));
}

std::int32_t Maze::clockSeed(std::int64_t seconds, std::int64_t microseconds, int attempt, int fileNumber) {
    std::uint32_t seed = std::uint32_t(seconds) * 1000u + std::uint32_t(microseconds / 1000) + std::uint32_t(attempt) +
                         std::uint32_t(fileNumber);
    return std::int32_t(seed);
}
