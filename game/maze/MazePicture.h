// MazePicture: a maze as lines of text, for level designers and for the one
// hand-made level. Rows run from the top (y = cellsUp - 1) down; each cell is
// one character between '+' corners, '-' and '|' are walls:
//
//   +-+-+-+
//   |S > F|     S start, F finish, ^ < v > the route's step out of a cell
//   +-+-+-+
#pragma once

#include <string>
#include <vector>

class Maze;

// Draws the grid; with markRoute the cells on routeStack show their step.
std::vector<std::string> drawMazePicture(const Maze& maze, bool markRoute);
// Sets the grid from a picture of exactly the maze's size (2 x cellsAcross + 1
// columns, 2 x cellsUp + 1 rows); false, with the grid untouched, otherwise.
bool readMazePicture(const std::vector<std::string>& lines, Maze& maze);
