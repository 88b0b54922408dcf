#include "game/play/PlayKeys.h"

namespace PlayKeys {

namespace {

constexpr lv::KeyCode letter(char c) { return lv::KeyCode(int(lv::KeyCode::A) + (c - 'a')); }

}  // namespace

PlayAction::Type actionFor(lv::KeyCode key, GameMode::Type mode) {
    switch (key) {
    case lv::KeyCode::Up: return PlayAction::Up;
    case lv::KeyCode::Left: return PlayAction::Left;
    case lv::KeyCode::Down: return PlayAction::Down;
    case lv::KeyCode::Right: return PlayAction::Right;
    case lv::KeyCode::Back:
    case lv::KeyCode::Pause: return PlayAction::Pause;
    default: break;
    }
    if (key == letter('w')) return PlayAction::Up;
    if (key == letter('a')) return PlayAction::Left;
    if (key == letter('s')) return PlayAction::Down;
    if (key == letter('d')) return PlayAction::Right;
    if (key == letter('h')) return PlayAction::Hint;
    if (key == letter('t')) return PlayAction::Torch;
    if (key == letter('f')) return mode == GameMode::Dark ? PlayAction::Flash : PlayAction::Hint;
    return PlayAction::None;
}

}  // namespace PlayKeys
