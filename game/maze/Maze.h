// Maze: the cell grid of one game with its level-file reader and writer, the
// random generator, the route from start to finish and the corridor runs of
// the moving figure. Plain C++: the play scene owns one Maze and delegates
// its maze operations to it; the level tool drives it directly.
//
//   auto maze = std::make_unique<Maze>();   // about 90 KB: keep it on the heap
//   maze->setLevel(7);                       // 10 x 13 cells
//   maze->initMaze();
//   maze->readMapfile(files.readAll(levelResourcePath(7)));
//   maze->resetRoute();
//   maze->searchRoot();                      // routeStack: start .. finish
//   int dir = RouteDirection::Down;
//   maze->findNextJunction(x, y, dir);       // runCells, runLength; dir = facing
//
// Every table is sized for the largest grid (37 x 49), so neither a route
// nor a run can overflow, and a run never leaves the grid: a step through an
// open outer border ends the run as a wall would. Damaged files with loops
// or one-sided walls are searched and run through without end or crash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "game/maze/MazeCell.h"
#include "game/maze/MazeCube.h"
#include "game/maze/MazeDirection.h"
#include "game/maze/MazeLimits.h"
#include "game/maze/Stack.h"

// A cell position as the play scene uses it (x, y in cells).
struct MazePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The corridor run of one move, as three parallel tables.
struct RunCells {
    std::array<std::int32_t, kMaxCells> x{};
    std::array<std::int32_t, kMaxCells> y{};
    // Direction in which each cell was entered, before any turn in it.
    std::array<std::int32_t, kMaxCells> arrival{};
};

class Maze {
public:
    // Asked whether a level file of this bare name already exists.
    using FileExists = std::function<bool(const std::string& name)>;
    // Seeds the random generator before generation attempt number attempt
    // (counted from 1 over the whole production run) of file fileNumber.
    using Reseed = std::function<void(int attempt, int fileNumber)>;

    std::array<std::array<MazeCube, kMaxCellsUp>, kMaxCellsAcross> grid{};
    int cellsAcross = 10;
    int cellsUp = 13;
    int levelFileCounter = 1;
    float moveLimitFactor = 1.7f;

    Stack<MazeCell> routeStack;
    int routeLength = 0;
    bool routeFound = false;

    RunCells runCells;
    int runLength = 0;

    int junctionCount = 0;
    int moveLimit = 0;
    int minimalMoves = 0;

    // Takes the grid size and move-limit factor of a level's band.
    void setLevel(int level);
    // Sets the grid size, kept within 1 .. 37 x 1 .. 49.
    void setSize(int across, int up);
    int cellCount() const { return cellsAcross * cellsUp; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < cellsAcross && y < cellsUp; }
    MazeCube& cube(int x, int y) { return grid[x][y]; }
    const MazeCube& cube(int x, int y) const { return grid[x][y]; }

    // Fresh cells everywhere: four walls, no gate, wayMarked cleared.
    void initMaze();
    // Reads a level file's bytes into the grid (x outer, y inner); bytes past
    // the grid are ignored and a short file leaves the rest as initMaze set
    // it. False, with the grid untouched, when there are no bytes.
    bool readMapfile(std::span<const std::uint8_t> bytes);
    // The grid as a level file body.
    std::vector<std::uint8_t> mapfileBytes();
    // Writes the grid as "level%03d.dat" with the first number from
    // levelFileCounter up that exists reports free, into folder (the working
    // directory when empty). Returns the path written, or "" when the file
    // could not be created.
    std::string writeMapfile(const FileExists& exists, const std::string& folder = {});

    // Carves a loop-free maze into a grid fresh from initMaze and marks the
    // start (left column) and finish (right column). Draws from lrand48
    // without seeding it.
    void makeMaze();
    // A random generator direction towards a neighbour nothing has been
    // carved into, or 0 when there is none.
    int getRandomPath(int x, int y);

    // routeLength 0 and an empty routeStack, as every search expects.
    void resetRoute();
    // Finds the route from the start to the finish onto routeStack.
    void searchRoot();
    // The recursive step of the route search.
    void moveNextCell(int x, int y);

    // Counts the route's junctions and sets junctionCount, minimalMoves and
    // moveLimit (the dark mode's limit, returned for the session state).
    int searchJunction();
    // The move label's text, "%d/%d" with moveCount and moveLimit.
    std::string moveLabelText(int moveCount) const;

    // The corridor run from cell (x, y) in direction; on return direction is
    // the facing after the last turn, 0 when the first step is blocked.
    void findNextJunction(int x, int y, int& direction);

    // The first start (finish) cell in the order x, then y; (0, 0) if none.
    MazePoint findStart() const;
    MazePoint findFinish() const;

    // Generates mazes until one has a route (the production loop of one
    // file), calling reseed before each attempt; attempt is the running
    // attempt counter of the production run.
    void generateRoutedMaze(int fileNumber, int& attempt, const Reseed& reseed);
    // Generates and writes count level files; returns the paths written.
    std::vector<std::string> produceLevelFiles(int count, const FileExists& exists, const std::string& folder,
                                               const Reseed& reseed);
    // The production run of the game: five files into the working directory,
    // each attempt seeded from the wall clock.
    std::vector<std::string> changeControlType(const FileExists& exists);
    // Seeds lrand48 for an attempt with clockSeed of the wall clock.
    static void reseedFromClock(int attempt, int fileNumber);
    // The game's seed for an attempt: seconds x 1000 + microseconds / 1000 +
    // attempt + fileNumber, in wrapping 32-bit arithmetic.
    static std::int32_t clockSeed(std::int64_t seconds, std::int64_t microseconds, int attempt, int fileNumber);

private:
    void openPassage(int x, int y, int generatorDirection);
    bool canEnter(int x, int y, const MazeCell* parent) const;

    std::array<std::array<bool, kMaxCellsUp>, kMaxCellsAcross> searched_{};
};

// "level%03d.dat": level 7 is level007.dat, level 1000 level1000.dat.
std::string levelFileName(int level);
// Where a shipped level lies among the resources.
std::string levelResourcePath(int level);
