// Character: where a figure stands in the maze and whether it may start a
// new move. The rules of a game (PlayRules) keep one for the player.
//
//   Character cell(0, 0, true);
//   if (cell.movable) ...start a corridor run, cell.movable = false...
#pragma once

#include <cstdint>

struct Character {
    Character() = default;
    Character(std::int32_t x, std::int32_t y, bool canMove) : cellX(x), cellY(y), movable(canMove) {}

    // The cell the figure stands on, or the last one it entered during a run.
    std::int32_t cellX = 0;
    std::int32_t cellY = 0;
    // False from the start of a corridor run until its end.
    bool movable = true;
};
