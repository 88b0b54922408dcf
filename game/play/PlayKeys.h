// PlayKeys: what a key does in a game, in one place. The keyboard's keys
// are the player's (KeyBindings.h: W/A/S/D, H, P, T and F until changed;
// the arrows always steer, the back and Pause keys always pause); a game
// controller's are fixed: the pad and stick arrive as arrows, Start as the
// Pause key, B as the back key, X places a torch and Y is the item key of
// the mode (the flash in a dark game, the hint elsewhere). Enter is no play
// key: it presses the focused button of a menu and must never spend an
// item by accident.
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
