// The base of the popups built from stock menus (questions, alerts, the
// daily gift, the review prompt, settings): modal keys through ScreenKeys,
// the back key closing the popup, and one answer only. Their looks come
// from MenuKit (backdrop, panel, the language folder's pictures).
//
//   class AlertPopup : public MenuPopup {
//       bool init() override {
//           ...addChild(lv::Menu::create({MenuKit::backdrop(nullptr), MenuKit::panel({400, 370})}));
//           keys_.setOffered(ok_);      // Enter before any arrow presses OK
//       }
//   };
//
// Every key event that reaches the popup stops there. Once the popup has
// answered (setAnswered, or close), its keys do nothing more.
#pragma once

#include "engine/KeyCode.h"
#include "engine/Layer.h"
#include "game/ui/ScreenKeys.h"

class MenuPopup : public lv::Layer {
public:
    void onEnter() override;
    void onExit() override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;

    FocusNavigator& focus() { return keys_.focus(); }
    // True once an answer has been given (the popup closed or the game
    // moves on).
    bool isAnswered() const { return answered_; }

protected:
    MenuPopup() = default;

    // The back key; by default the popup closes.
    virtual void onBack() { close(); }
    // A key released that neither the focus nor the back key used.
    virtual void onOtherKey(lv::KeyCode key) {}
    void setAnswered() { answered_ = true; }
    // Answered, and removed from its parent.
    void close();

    ScreenKeys keys_{this, ScreenKeys::Order::Modal};

private:
    bool answered_ = false;
};
