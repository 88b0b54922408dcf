#include "game/play/FigureView.h"

#include <cmath>

#include "game/maze/MazeDirection.h"

float FigureView::facingFor(int direction) {
    switch (direction) {
    case RouteDirection::Left: return 270;
    case RouteDirection::Down: return 180;
    case RouteDirection::Right: return 90;
    default: return 0;
    }
}

void FigureView::follow(const PlayRules& rules) {
    if (!figure_) return;
    const PlayRules::Place p = rules.figurePlace();
    figure_->setPosition(board_.cellCentre(p.x, p.y));
    if (p.step < 0) {
        step_ = -1;
        if (p.direction != 0) figure_->setRotation(facingFor(p.direction));
        return;
    }
    if (p.run != run_ || p.step != step_) {
        run_ = p.run;
        step_ = p.step;
        turnFrom_ = figure_->getRotation();
    }
    const float to = facingFor(p.direction);
    float delta = std::fmod(to - turnFrom_, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    const float t = p.progress * 2;
    figure_->setRotation(t >= 1 ? to : turnFrom_ + delta * t);
}
