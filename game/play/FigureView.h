// FigureView: a figure sprite shown where the rules say the figure is: on
// its cell, or on its way along the run, turning towards each cell it enters
// within half of that cell's time, the shorter way round.
//
//   FigureView view(figure, board);
//   view.follow(rules);   // every frame, after the rules advanced
#pragma once

#include "engine/Sprite.h"
#include "game/play/BoardLayout.h"
#include "game/rules/PlayRules.h"

class FigureView {
public:
    FigureView() = default;
    FigureView(lv::Sprite* figure, const BoardLayout& board) : figure_(figure), board_(board) {}

    void follow(const PlayRules& rules);

    // The clockwise rotation of a figure entering a cell in direction.
    static float facingFor(int direction);

private:
    lv::Sprite* figure_ = nullptr;
    BoardLayout board_;
    int run_ = 0;
    int step_ = -1;
    float turnFrom_ = 0.0f;
};
