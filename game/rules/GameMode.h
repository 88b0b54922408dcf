// GameMode: the three ways to play a game. A two-player race is not a mode
// of its own: it is a stage or dark game with the session's network flag.
#pragma once

namespace GameMode {
enum Type : int {
    Stage = 0,
    TimeAttack = 1,
    Dark = 2,
};
}  // namespace GameMode
