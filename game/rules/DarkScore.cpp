#include "game/rules/DarkScore.h"

namespace DarkScore {

int points(int moveLimit, int moveCount, int minimalMoves, int torchesUsed, bool flashUnused) {
    const int counted = moveCount < minimalMoves ? minimalMoves : moveCount;
    return moveLimit - counted + kTorchPoints * (kTorches - torchesUsed) + (flashUnused ? kFlashPoints : 0);
}

bool isPerfect(int moveCount, int minimalMoves, int torchesUsed, bool flashUnused) {
    return flashUnused && torchesUsed == 0 && moveCount <= minimalMoves;
}

}  // namespace DarkScore
