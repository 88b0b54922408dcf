#include "game/maze/MazePicture.h"

#include "game/maze/Maze.h"

std::vector<std::string> drawMazePicture(const Maze& maze, bool markRoute) {
    const int across = maze.cellsAcross;
    const int up = maze.cellsUp;
    std::vector<std::string> marks(size_t(across * up), " ");
    if (markRoute) {
        static const char* const kSteps[] = {" ", "^", "<", "v", ">"};
        for (int k = 0; k < maze.routeStack.count; ++k) {
            const MazeCell& r = maze.routeStack.at(k);
            if (maze.contains(r.cellX, r.cellY) && r.routeStep >= 0 && r.routeStep <= 4) {
                marks[size_t(r.cellX) * size_t(up) + size_t(r.cellY)] = kSteps[r.routeStep];
            }
        }
    }
    // A wall shows when either cell beside it has it.
    auto horizontal = [&](int y) {
        std::string line = "+";
        for (int x = 0; x < across; ++x) {
            bool wall = (y < up && maze.cube(x, y).wallBottom) || (y > 0 && maze.cube(x, y - 1).wallTop);
            line += wall ? "-+" : " +";
        }
        return line;
    };
    std::vector<std::string> lines;
    lines.push_back(horizontal(up));
    for (int y = up - 1; y >= 0; --y) {
        std::string row = maze.cube(0, y).wallLeft ? "|" : " ";
        for (int x = 0; x < across; ++x) {
            const MazeCube& c = maze.cube(x, y);
            row += c.isStart ? "S" : c.isFinish ? "F" : marks[size_t(x) * size_t(up) + size_t(y)];
            bool wall = c.wallRight || (x + 1 < across && maze.cube(x + 1, y).wallLeft);
            row += wall ? "|" : " ";
        }
        lines.push_back(row);
        lines.push_back(horizontal(y));
    }
    return lines;
}

bool readMazePicture(const std::vector<std::string>& lines, Maze& maze) {
    const int across = maze.cellsAcross;
    const int up = maze.cellsUp;
    if (lines.size() != 2 * size_t(up) + 1) {
        return false;
    }
    for (const std::string& line : lines) {
        if (line.size() != 2 * size_t(across) + 1) {
            return false;
        }
    }
    // Row r of the picture (from the top) holds the walls above cell row
    // up - 1 - r / 2 when r is even and the cells themselves when r is odd.
    auto at = [&](int column, int row) { return lines[size_t(row)][size_t(column)]; };
    maze.initMaze();
    for (int x = 0; x < across; ++x) {
        for (int y = 0; y < up; ++y) {
            int row = 2 * (up - 1 - y) + 1;
            int column = 2 * x + 1;
            MazeCube& c = maze.cube(x, y);
            c.wallTop = at(column, row - 1) == '-';
            c.wallBottom = at(column, row + 1) == '-';
            c.wallLeft = at(column - 1, row) == '|';
            c.wallRight = at(column + 1, row) == '|';
            c.isStart = at(column, row) == 'S';
            c.isFinish = at(column, row) == 'F';
        }
    }
    return true;
}
