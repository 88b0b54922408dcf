// BoardLayout: where the maze of a level lies on the play scene: the band's
// cell size and origin, the centre of each cell and the scale of the
// figures and gates, for everything drawn on the board.
//
//   BoardLayout board(levelBand(level));
//   sprite->setPosition(board.cellCentre(3, 2));
//   sprite->setScale(board.figureScale());
#pragma once

#include "engine/Types.h"
#include "game/maze/LevelBand.h"

struct BoardLayout {
    int cellSize = 47;
    int origin = 5;

    BoardLayout() = default;
    explicit BoardLayout(const LevelBand& band) : cellSize(band.cellSize), origin(band.mazeOrigin) {}

    // The exact centre, so that a wall shared by two cells lies on the same
    // line for both even when the cell size is odd.
    lv::Vec2 cellCentre(int x, int y) const { return cellCentre(float(x), float(y)); }
    // A place between cells, in cell units.
    lv::Vec2 cellCentre(float x, float y) const {
        const float half = float(cellSize) / 2;
        return {float(origin) + x * float(cellSize) + half, float(origin) + y * float(cellSize) + half};
    }
    // Figures and gates are drawn for cells of 30 units and more; smaller
    // cells shrink them.
    float figureScale() const { return cellSize <= 29 ? float(cellSize) / 30 : 1.0f; }
};
