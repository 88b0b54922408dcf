#include "game/play/PlayKeys.h"

#include "game/ui/KeyBindings.h"

namespace PlayKeys {

PlayAction::Type actionFor(lv::KeyCode key, GameMode::Type mode) {
    if (key == lv::KeyCode::PadX) return PlayAction::Torch;
    if (key == lv::KeyCode::PadY) return mode == GameMode::Dark ? PlayAction::Flash : PlayAction::Hint;
    const std::optional<GameAction> action = KeyBindings::instance().action(key);
    if (!action) return PlayAction::None;
    switch (*action) {
    case GameAction::Up: return PlayAction::Up;
    case GameAction::Left: return PlayAction::Left;
    case GameAction::Down: return PlayAction::Down;
    case GameAction::Right: return PlayAction::Right;
    case GameAction::Hint: return PlayAction::Hint;
    case GameAction::Pause: return PlayAction::Pause;
    case GameAction::Torch: return PlayAction::Torch;
    case GameAction::Flash: return PlayAction::Flash;
    }
    return PlayAction::None;
}

}  // namespace PlayKeys
