// PlayKeys: what a key does in a game, in one place, so that the keys a
// player chooses plug in here. Arrows and W/A/S/D steer (a controller's pad
// and stick arrive as arrows), H shows the route with a hint item, F is the
// flash in a dark game and the hint elsewhere (a controller's Y arrives as
// F), T places a torch (a controller's X), and the back, Pause and P keys (a
// controller's B and Start) pause. Enter is no play key: it presses the
// focused button of a menu and must never spend an item by accident.
//
//   switch (PlayKeys::actionFor(key, GameMode::Dark)) {
//   case PlayAction::Torch: ...
#pragma once

#include "engine/KeyCode.h"
#include "game/rules/GameMode.h"

namespace PlayAction {
enum Type : int {
    None = 0,
    // The four moves, with the values of the move directions.
    Up = 1,
    Left = 2,
    Down = 3,
    Right = 4,
    Hint,
    Pause,
    Torch,
    Flash,
};
}  // namespace PlayAction

namespace PlayKeys {

PlayAction::Type actionFor(lv::KeyCode key, GameMode::Type mode);

}  // namespace PlayKeys
