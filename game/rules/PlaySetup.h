// PlaySetup: what kind of game the rules play, fixed when the game is built.
//
//   PlaySetup s;
//   s.mode = GameMode::Dark;
//   s.level = darkStageLevel(12);   // the maze level
//   s.darkStage = 12;
#pragma once

#include "game/rules/GameMode.h"

struct PlaySetup {
    GameMode::Type mode = GameMode::Stage;
    // The maze level, 1 .. 1000 (in dark mode the dark stage's maze).
    int level = 1;
    // The dark stage, 1 .. 600, in dark mode; 0 otherwise.
    int darkStage = 0;
    // The figure starts at the finish gate and runs to the start gate.
    bool startAtFinish = false;
    // A two-player race: no clock, no items, no move limit, no replay.
    bool race = false;

    // Only the stage game's first level teaches.
    bool isTutorial() const { return mode == GameMode::Stage && level == 1 && !race; }
    bool isStageGame() const { return mode == GameMode::Stage && !race; }
    bool isDarkGame() const { return mode == GameMode::Dark && !race; }
    bool isTimeAttack() const { return mode == GameMode::TimeAttack && !race; }
};
