// Small hand-made mazes for the maze tests, drawn as pictures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/maze/Maze.h"
#include "game/maze/MazePicture.h"

// A maze of the picture's size read from the picture (see MazePicture.h).
inline std::unique_ptr<Maze> mazeFromPicture(const std::vector<std::string>& lines) {
    auto maze = std::make_unique<Maze>();
    maze->setSize(int(lines.at(0).size() / 2), int(lines.size() / 2));
    EXPECT_TRUE(readMazePicture(lines, *maze));
    return maze;
}

inline std::unique_ptr<Maze> routedMaze(const std::vector<std::string>& lines) {
    auto maze = mazeFromPicture(lines);
    maze->resetRoute();
    maze->searchRoot();
    return maze;
}

struct RunCell {
    int x;
    int y;
    int arrival;
    bool operator==(const RunCell&) const = default;
};

inline std::vector<RunCell> runFrom(Maze& maze, int x, int y, int& direction) {
    maze.findNextJunction(x, y, direction);
    std::vector<RunCell> cells;
    for (int i = 0; i < maze.runLength; ++i) {
        cells.push_back({maze.runCells.x[i], maze.runCells.y[i], maze.runCells.arrival[i]});
    }
    return cells;
}

inline void PrintTo(const RunCell& c, std::ostream* os) {
    *os << "(" << c.x << ", " << c.y << ", " << c.arrival << ")";
}
