// The keys that play a game, which the player may change in the settings:
// one key each to run up, left, down and right, use a hint, pause, place a
// torch and use the flash. They are kept in the settings store ("key_up",
// "key_left", ... as engine key codes) and read from it at every question,
// so they follow the store the game runs on.
//
//   KeyBindings& keys = KeyBindings::instance();
//   if (auto action = keys.action(key)) ... *action == GameAction::Hint ...
//   keys.bind(GameAction::Torch, lv::KeyCode::Space);   // stored at once
//
// Besides these, some keys always play and cannot be taken: the arrows
// steer, and the back key and the Pause key pause (so that no change can
// leave a game that cannot be steered or left); P, which the engine sends
// as the Pause key, is the pause's default and can be bound to nothing
// else; a game controller keeps its own buttons (PlayKeys.h). Letters (Q
// arrives as the engine's Quit code and counts as the letter), Space,
// Enter, Tab and the Page Up/Down, Home and End keys can be bound. A key
// takes one action: binding it to another moves the action it had onto
// the other's old key (or, where that key cannot take it, its default or
// none).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/KeyCode.h"

enum class GameAction { Up, Left, Down, Right, Hint, Pause, Torch, Flash };

class KeyBindings {
public:
    static constexpr int kActions = 8;
    static constexpr std::array<GameAction, kActions> kAll = {GameAction::Up,    GameAction::Left, GameAction::Down,
                                                              GameAction::Right, GameAction::Hint, GameAction::Pause,
                                                              GameAction::Torch, GameAction::Flash};

    static KeyBindings& instance();

    // The key bound to an action (KeyCode::None only if a damaged store
    // left it none to take).
    lv::KeyCode key(GameAction action);
    // The action a key plays in a game: its bound action, else the fixed
    // meaning of an arrow or the back key; none for any other key.
    std::optional<GameAction> action(lv::KeyCode key);
    // Binds and stores; false (nothing changes) for a key that cannot be
    // bound.
    bool bind(GameAction action, lv::KeyCode key);
    // Every action back on its default key, stored.
    void reset();

    static lv::KeyCode defaultKey(GameAction action);
    // Whether a key can take an action at all, and this one.
    static bool canBind(lv::KeyCode key);
    static bool canBind(GameAction action, lv::KeyCode key);
    // The settings store key of an action ("key_up", ...).
    static const char* storeKey(GameAction action);
    // The text-table key of an action's name ("KEY_UP", ...).
    static const char* nameKey(GameAction action);
    // How a key is written for the player: a letter, an arrow, or the
    // localized name of Space, Enter, ...
    static std::string keyName(lv::KeyCode key);

private:
    KeyBindings() = default;
    void load();
    void store();
    lv::KeyCode held(GameAction action) const { return keys_[static_cast<size_t>(action)]; }

    std::array<lv::KeyCode, kActions> keys_{};
};
