// The keys of the game, changed by the player: one row for each action of
// KeyBindings (run up, left, down, right, hint, pause, torch, flash) with
// the key it is bound to. Pressing a row's key button (click, or Enter on
// its focus) waits for the next key, which takes the action (an action that
// had that key takes the row's old one); the back key, or a click
// elsewhere, stops waiting. "Default keys" puts every action back.
//
//   settings->addChild(KeyBindingsPopup::create(), 100, SettingPopup::kTagKeysPopup);
//
// A line under the rows says which keys always play (the arrows steer, the
// back key pauses) and, while waiting, what to press.
#pragma once

#include <array>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"
#include "game/ui/KeyBindings.h"

class KeyBindingsPopup : public MenuPopup {
public:
    static constexpr int kTagFirstKey = 300;  // + the action's index
    static constexpr int kTagDefaults = 310;
    static constexpr int kTagClose = 311;

    static KeyBindingsPopup* create();
    bool init() override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;

    // The action whose new key is awaited, if any.
    bool isWaiting() const { return waiting_ >= 0; }
    GameAction waitingFor() const { return KeyBindings::kAll[static_cast<size_t>(waiting_ < 0 ? 0 : waiting_)]; }
    lv::MenuItem* keyButton(GameAction action) const { return buttons_[static_cast<size_t>(action)]; }
    lv::Label* note() const { return note_; }
    lv::MenuItem* defaultsButton() const { return defaults_; }

protected:
    KeyBindingsPopup() = default;

private:
    void callback_btn(lv::MenuItem* sender);
    void wait(int index);
    void stopWaiting();
    void showKeys();
    void onBack() override;

    std::array<lv::MenuItem*, KeyBindings::kActions> buttons_{};
    lv::Label* note_ = nullptr;
    lv::MenuItem* defaults_ = nullptr;
    int waiting_ = -1;
    // The key that was just bound, whose release must not reach the focus.
    lv::KeyCode swallowRelease_ = lv::KeyCode::None;
};
