// MazeCell: a grid coordinate with the route direction to the next cell, as
// held on a Maze's route stack.
#pragma once

#include <cstdint>

struct MazeCell {
    std::int32_t cellX = 0;
    std::int32_t cellY = 0;
    // Route direction to the next cell: 0 none (the last cell), 1 up, 2 left,
    // 3 down, 4 right.
    std::int32_t routeStep = 0;
};

static_assert(sizeof(MazeCell) == 12, "a route record is three 32-bit integers");
