#include "game/maze/LevelSet.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"
#include "game/maze/MazePicture.h"

namespace {

// Under the tutorial's swipes (only down, down, down, right, down, right, up
// are accepted, one per step) each move runs down the left column or along a
// corridor to a junction where the next accepted direction is open, and the
// seventh move climbs the right column into the finish. Every other cell
// hangs off those stopping cells, so no corridor of the route has a branch.
const std::vector<std::string> kTutorialPicture = {
    "+-+-+-+-+-+-+-+-+-+-+", "|         |         |", "+ +-+-+-+ + + +-+-+ +", "|S      | | |     | |",
    "+ + +-+-+-+ +-+-+ + +", "| |       |     | | |", "+ +-+-+-+ +-+-+-+ + +", "| |         |   | | |",
    "+ +-+ +-+-+-+-+ + + +", "|   |       | |   | |", "+ + +-+-+-+-+ + +-+-+", "| |           |     |",
    "+ + +-+-+-+-+ + +-+ +", "| |   |   |   | |  F|", "+ +-+-+-+ +-+-+-+ + +", "|   |   |   | | | | |",
    "+ + + +-+-+ + + +-+ +", "| | |   |       | | |", "+ + +-+ +-+ +-+ + + +", "| |   |     | | | | |",
    "+ +-+-+ + + + + + + +", "|       | |   |   | |", "+ +-+-+ +-+-+-+-+-+ +", "|   |               |",
    "+ +-+-+-+-+-+-+-+-+ +", "|                 | |", "+-+-+-+-+-+-+-+-+-+-+",
};

}  // namespace

long levelBaseSeed(int level) { return long(level) * kLevelSeedStride; }

std::vector<std::uint8_t> generateSeededLevel(int level, long seed) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    srand48(seed);
    int attempt = 0;
    maze->generateRoutedMaze(1, attempt, {});
    return maze->mapfileBytes();
}

std::vector<std::uint8_t> tutorialLevelBytes() {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(1);
    if (!readMazePicture(kTutorialPicture, *maze)) {
        return {};
    }
    return maze->mapfileBytes();
}

std::optional<ShippedLevel> produceShippedLevel(int level) {
    if (level == 1) {
        return ShippedLevel{1, 0, tutorialLevelBytes()};
    }
    for (long k = 0; k < kLevelSeedStride; ++k) {
        long seed = levelBaseSeed(level) + k;
        std::vector<std::uint8_t> bytes = generateSeededLevel(level, seed);
        if (analyseLevel(level, bytes).sound()) {
            return ShippedLevel{level, seed, std::move(bytes)};
        }
    }
    return std::nullopt;
}
