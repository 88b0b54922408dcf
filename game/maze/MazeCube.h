// MazeCube: one square cell of a maze, with its four walls and its gate
// flags. A level file stores a cube as one byte (see toString for the bits);
// the grid of a Maze owns its cubes by value.
#pragma once

#include <cstdint>

struct MazeCell;

struct MazeCube {
    // Bits of a cell byte in a level file; bits 6 and 7 are unused.
    static constexpr std::int8_t kWallTop = 0x01;
    static constexpr std::int8_t kWallBottom = 0x02;
    static constexpr std::int8_t kWallLeft = 0x04;
    static constexpr std::int8_t kWallRight = 0x08;
    static constexpr std::int8_t kStart = 0x10;
    static constexpr std::int8_t kFinish = 0x20;

    bool wallTop = true;
    bool wallBottom = true;
    bool wallLeft = true;
    bool wallRight = true;
    bool isStart = false;
    bool isFinish = false;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    std::int32_t cellX = 0;
    std::int32_t cellY = 0;
    // Set by the dark mode once the cell is painted into the walked-way mask;
    // only a new cube clears it.
    bool wayMarked = false;
    std::int8_t cellCode = 0;

    // Takes the walls and gates from bits 0-5 of code and the grid index;
    // clears the drawn centre. Returns 0.
    int parse(std::int8_t code, int x, int y);
    // The cell as its level-file byte (the name is the game's own: the result
    // is a byte, not text). Also kept in cellCode.
    std::int8_t toString();
    // Walls standing round the cell, 0 .. 4; 4 means nothing was carved in.
    int getWallCount() const;
    // True when the record names this cell, whatever its routeStep.
    bool isVisit(const MazeCell* cell) const;
};
