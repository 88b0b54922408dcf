#include "game/ui/KeyBindings.h"

#include <algorithm>

#include "engine/Settings.h"
#include "game/ui/GameText.h"

namespace {

constexpr lv::KeyCode letter(char c) { return static_cast<lv::KeyCode>(static_cast<int>(lv::KeyCode::A) + (c - 'a')); }

int indexOf(GameAction a) { return static_cast<int>(a); }

}  // namespace

KeyBindings& KeyBindings::instance() {
    static KeyBindings* bindings = new KeyBindings();
    return *bindings;
}

lv::KeyCode KeyBindings::defaultKey(GameAction action) {
    switch (action) {
    case GameAction::Up: return letter('w');
    case GameAction::Left: return letter('a');
    case GameAction::Down: return letter('s');
    case GameAction::Right: return letter('d');
    case GameAction::Hint: return letter('h');
    case GameAction::Pause: return lv::KeyCode::Pause;  // the P key
    case GameAction::Torch: return letter('t');
    case GameAction::Flash: return letter('f');
    }
    return lv::KeyCode::None;
}

const char* KeyBindings::storeKey(GameAction action) {
    static const char* const names[kActions] = {"key_up",   "key_left",  "key_down",  "key_right",
                                                "key_hint", "key_pause", "key_torch", "key_flash"};
    return names[indexOf(action)];
}

const char* KeyBindings::nameKey(GameAction action) {
    static const char* const names[kActions] = {"KEY_UP",   "KEY_LEFT",  "KEY_DOWN",  "KEY_RIGHT",
                                                "KEY_HINT", "KEY_PAUSE", "KEY_TORCH", "KEY_FLASH"};
    return names[indexOf(action)];
}

bool KeyBindings::canBind(lv::KeyCode key) {
    const int code = static_cast<int>(key);
    if (code >= static_cast<int>(lv::KeyCode::A) && code <= static_cast<int>(lv::KeyCode::Z)) return true;
    switch (key) {
    case lv::KeyCode::Pause:
    case lv::KeyCode::Quit:
    case lv::KeyCode::Space:
    case lv::KeyCode::Enter:
    case lv::KeyCode::Tab:
    case lv::KeyCode::PageUp:
    case lv::KeyCode::PageDown:
    case lv::KeyCode::Home:
    case lv::KeyCode::End: return true;
    default: return false;
    }
}

bool KeyBindings::canBind(GameAction action, lv::KeyCode key) {
    return canBind(key) && (key != lv::KeyCode::Pause || action == GameAction::Pause);
}

void KeyBindings::load() {
    auto& settings = lv::Settings::instance();
    auto taken = [this](lv::KeyCode key, int before) {
        return std::find(keys_.begin(), keys_.begin() + before, key) != keys_.begin() + before;
    };
    // A stored key that cannot be bound, or that an earlier action holds
    // (a store edited by hand), gives way to the default, and the default to
    // nothing when that is taken too: no key ever plays two actions.
    for (int i = 0; i < kActions; ++i) {
        const GameAction a = kAll[static_cast<size_t>(i)];
        const auto stored = static_cast<lv::KeyCode>(settings.getInt(storeKey(a), static_cast<int>(defaultKey(a))));
        lv::KeyCode key = canBind(a, stored) && !taken(stored, i) ? stored : defaultKey(a);
        if (taken(key, i)) key = lv::KeyCode::None;
        keys_[static_cast<size_t>(i)] = key;
    }
}

void KeyBindings::store() {
    auto& settings = lv::Settings::instance();
    for (GameAction a : kAll) settings.setInt(storeKey(a), static_cast<int>(keys_[static_cast<size_t>(indexOf(a))]));
    settings.flush();
}

lv::KeyCode KeyBindings::key(GameAction action) {
    load();
    return held(action);
}

std::optional<GameAction> KeyBindings::action(lv::KeyCode key) {
    load();
    if (key == lv::KeyCode::None) return std::nullopt;
    for (GameAction a : kAll)
        if (keys_[static_cast<size_t>(indexOf(a))] == key) return a;
    switch (key) {
    case lv::KeyCode::Up: return GameAction::Up;
    case lv::KeyCode::Left: return GameAction::Left;
    case lv::KeyCode::Down: return GameAction::Down;
    case lv::KeyCode::Right: return GameAction::Right;
    case lv::KeyCode::Back:
    case lv::KeyCode::Pause: return GameAction::Pause;
    default: return std::nullopt;
    }
}

bool KeyBindings::bind(GameAction action, lv::KeyCode key) {
    if (!canBind(action, key)) return false;
    load();
    const lv::KeyCode old = held(action);
    for (GameAction other : kAll) {
        if (other == action || held(other) != key) continue;
        // The action that had the key takes the old one where it can, else
        // its default where that is free, else none.
        lv::KeyCode given = old;
        if (!canBind(other, given)) given = defaultKey(other);
        const bool free = std::none_of(kAll.begin(), kAll.end(),
                                       [&](GameAction a) { return a != other && a != action && held(a) == given; });
        keys_[static_cast<size_t>(indexOf(other))] =
            canBind(other, given) && free && given != key ? given : lv::KeyCode::None;
    }
    keys_[static_cast<size_t>(indexOf(action))] = key;
    store();
    return true;
}

void KeyBindings::reset() {
    load();
    for (GameAction a : kAll) keys_[static_cast<size_t>(indexOf(a))] = defaultKey(a);
    store();
}

std::string KeyBindings::keyName(lv::KeyCode key) {
    const int code = static_cast<int>(key);
    if (code >= static_cast<int>(lv::KeyCode::A) && code <= static_cast<int>(lv::KeyCode::Z))
        return std::string(1, static_cast<char>('A' + (code - static_cast<int>(lv::KeyCode::A))));
    switch (key) {
    case lv::KeyCode::Pause: return "P";
    case lv::KeyCode::Quit: return "Q";
    case lv::KeyCode::Up: return "\u2191";
    case lv::KeyCode::Down: return "\u2193";
    case lv::KeyCode::Left: return "\u2190";
    case lv::KeyCode::Right: return "\u2192";
    case lv::KeyCode::Back: return GameText::get("KEYNAME_ESCAPE");
    case lv::KeyCode::Space: return GameText::get("KEYNAME_SPACE");
    case lv::KeyCode::Enter: return GameText::get("KEYNAME_ENTER");
    case lv::KeyCode::Tab: return GameText::get("KEYNAME_TAB");
    case lv::KeyCode::PageUp: return GameText::get("KEYNAME_PAGEUP");
    case lv::KeyCode::PageDown: return GameText::get("KEYNAME_PAGEDOWN");
    case lv::KeyCode::Home: return GameText::get("KEYNAME_HOME");
    case lv::KeyCode::End: return GameText::get("KEYNAME_END");
    default: return "";
    }
}
