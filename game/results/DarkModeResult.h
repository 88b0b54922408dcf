// The dark-mode result screens, drawn onto the result layer: the clear with
// its points (moves left, unused torches and flash) and best points, and the
// game over at the move limit.
//
//   DarkModeResult::drawClear(layer);      // a won dark game
//   DarkModeResult::drawGameOver(layer);   // a lost one (the continue offer follows)
//   panel->addChild(DarkModeResult::continueBody());   // what a continue gives
//
// Both read what the end of the game stored: the points (the session's clear
// grade), the torches used, whether the flash is unused, the move limit, the
// perfect and new-record flags and the level's best points.
#pragma once

#include "engine/Node.h"

namespace DarkModeResult {

// x of the torch icons, index 0 first: torches are used from the right.
constexpr float kTorchX[3] = {348, 278, 208};
constexpr float kIconY = 365;
constexpr float kFlashX = 135;
// The game over: its two words, and the footprint of the moves used.
constexpr lv::Vec2 kGameAt{220, 500};
constexpr lv::Vec2 kOverAt{240, 420};
constexpr lv::Vec2 kMovesAt{225, 348};

void drawClear(lv::Node* layer);
void drawGameOver(lv::Node* layer);
// The body of the dark continue offer, 380 x 116 about its anchor: the
// bulb, "Keep this maze!" and what a dark continue gives (the runs counted
// from 0 again, the torches left where they are), in the player's language.
lv::Node* continueBody();
// Its two lines of lettering.
constexpr int kTagKeepMaze = 41;
constexpr int kTagOffer = 42;

}  // namespace DarkModeResult
