#include "game/maze/MazeCube.h"

#include "game/maze/MazeCell.h"

int MazeCube::parse(std::int8_t code, int x, int y) {
    wallTop = (code & kWallTop) != 0;
    wallBottom = (code & kWallBottom) != 0;
    wallLeft = (code & kWallLeft) != 0;
    wallRight = (code & kWallRight) != 0;
    isStart = (code & kStart) != 0;
    isFinish = (code & kFinish) != 0;
    cellX = x;
    cellY = y;
    centreX = 0;
    centreY = 0;
    return 0;
}

std::int8_t MazeCube::toString() {
    int code = 0;
    if (wallTop) code |= kWallTop;
    if (wallBottom) code |= kWallBottom;
    if (wallLeft) code |= kWallLeft;
    if (wallRight) code |= kWallRight;
    if (isStart) code |= kStart;
    if (isFinish) code |= kFinish;
    cellCode = static_cast<std::int8_t>(code);
    return cellCode;
}

int MazeCube::getWallCount() const { return int(wallTop) + int(wallBottom) + int(wallLeft) + int(wallRight); }

bool MazeCube::isVisit(const MazeCell* cell) const {
    return cell != nullptr && cell->cellX == cellX && cell->cellY == cellY;
}
