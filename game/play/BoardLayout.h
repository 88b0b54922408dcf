// BoardLayout: where the maze of a level lies on the play scene: the band's
// cell size and origin, the centre of each cell and the scale of the
// figures and gates, for everything drawn on the board.
//
//   BoardLayout board(levelBand(level));
//   sprite->setPosition(board.cellCentre(3, 2));
//   sprite->setScale(board.figureScale());
//
// A band whose maze with its outer walls would not fit the 480-unit-wide
// screen (the bands that fill the width edge to edge) is drawn with cells a
// little smaller, the outer walls just inside the edges, so that no border
// is cut off.
#pragma once

#include "engine/Types.h"
#include "game/maze/LevelBand.h"

struct BoardLayout {
    static constexpr float kScreenWidth = 480;

    float cellSize = 47;
    lv::Vec2 origin{5, 5};

    BoardLayout() = default;
    explicit BoardLayout(const LevelBand& band)
        : cellSize(float(band.cellSize)), origin{float(band.mazeOrigin), float(band.mazeOrigin)} {
        const float half = float(band.wallThickness) / 2;
        const float right = origin.x + float(band.cellsAcross) * cellSize + half;
        if (origin.x - half >= 0 && right <= kScreenWidth) return;
        cellSize = (kScreenWidth - float(band.wallThickness)) / float(band.cellsAcross);
        origin = {half, half};
    }

    // The exact centre, so that a wall shared by two cells lies on the same
    // line for both even when the cell size is odd.
    lv::Vec2 cellCentre(int x, int y) const { return cellCentre(float(x), float(y)); }
    // A place between cells, in cell units.
    lv::Vec2 cellCentre(float x, float y) const {
        const float half = cellSize / 2;
        return {origin.x + x * cellSize + half, origin.y + y * cellSize + half};
    }
    // Figures and gates are drawn for cells of 30 units and more; smaller
    // cells shrink them.
    float figureScale() const { return cellSize < 30 ? cellSize / 30 : 1.0f; }
};
