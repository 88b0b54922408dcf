// GuideArrows: the four arrows that flash after every move towards each open
// side of the figure's cell.
//
//   arrows_ = std::make_unique<GuideArrows>(scene, figure->getPosition(), figure->getScale());
//   arrows_->show(maze.cube(x, y), figure->getPosition(), cellSize);
//
// Its nodes are the scene's children; the scene owns this object.
#pragma once

#include <array>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/maze/MazeCube.h"

class GuideArrows {
public:
    static constexpr std::uint8_t kOpacity = 130;

    GuideArrows(lv::Node* scene, lv::Vec2 figure, float figureScale);

    // Each arrow of an open side, in the order top, right, bottom, left,
    // moves a cell that way from the figure and fades.
    void show(const MazeCube& cell, lv::Vec2 figure, float cellSize);

    const std::array<lv::Sprite*, 4>& arrows() const { return arrows_; }

private:
    std::array<lv::Sprite*, 4> arrows_{};
};
