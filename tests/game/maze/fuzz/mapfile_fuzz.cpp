// Feeds arbitrary bytes to the level-file reader and everything that works
// on what it read: route, move limit, corridor runs and the level checks.
// The first byte picks the level band, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "game/maze/LevelBand.h"
#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Band 0 also stands for level 1, whose tutorial check runs only there.
    int band = data[0] % kLevelBandCount;
    int level = data[0] >= 128 ? 1 : levelBandAt(band).firstLevel;
    std::span<const std::uint8_t> file(data + 1, size - 1);

    analyseLevel(level, file);

    static Maze maze;
    maze.setLevel(level);
    maze.initMaze();
    maze.readMapfile(file);
    maze.resetRoute();
    maze.searchRoot();
    maze.searchJunction();
    // Runs from a few cells named by the input itself, every direction and
    // one that is none of them.
    for (std::size_t k = 1; k < size && k <= 16; k += 2) {
        int x = data[k] % (maze.cellsAcross + 1);
        int y = (k + 1 < size ? data[k + 1] : 0) % (maze.cellsUp + 1);
        for (int direction = 0; direction <= 5; ++direction) {
            int d = direction;
            maze.findNextJunction(x, y, d);
            if (maze.runLength > maze.cellCount() || d < 0 || d > 4) {
                __builtin_trap();
            }
        }
    }
    if (maze.routeLength != maze.routeStack.count || maze.routeLength > maze.cellCount()) {
        __builtin_trap();
    }
    return 0;
}
