// DarkScore: the points of a dark game's clear and its perfect mark.
//
//   int p = DarkScore::points(17, 11, 11, 0, true);         // 196
//   bool perfect = DarkScore::isPerfect(11, 11, 0, true);   // true
#pragma once

namespace DarkScore {

constexpr int kTorches = 3;
constexpr int kTorchPoints = 30;
constexpr int kFlashPoints = 100;
// The warning comes up when this many moves are left.
constexpr int kWarnAtMovesLeft = 3;

// The moves left over (a clear in fewer than the fewest moves counts as the
// fewest) and each unused item. Below zero only when the fewest moves exceed
// the limit and every item was used; the record keeps that as 0.
int points(int moveLimit, int moveCount, int minimalMoves, int torchesUsed, bool flashUnused);
// A perfect clear used no item and the fewest moves.
bool isPerfect(int moveCount, int minimalMoves, int torchesUsed, bool flashUnused);

}  // namespace DarkScore
