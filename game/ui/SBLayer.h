// The base of the game's full-screen layers built on Buttons: it decides
// which registered button a touch presses (front-most first, see
// ButtonPress.h), lets the keyboard move a visible focus between them
// (FocusNavigator.h) and turns the back key into callback_btn(nullptr, 1).
//
//   class ConsentScene : public SBLayer {
//       bool init() override {
//           if (!SBLayer::init()) return false;
//           auto* ok = Button::create("res/gdpr/bt_yes.webp",
//               [this](Button* b) { callback_btn(b, kTagYes); });
//           addChild(ok, 1);
//           addButton(ok);
//           return true;
//       }
//       void callback_btn(Button* b, TAG_BTN tag) override { ... tag 1: back ... }
//   };
//
// It claims every touch but does not swallow it, so nodes below still see
// touches; every key release that reaches it stops there.
#pragma once

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "game/ui/Button.h"
#include "game/ui/ButtonPress.h"
#include "game/ui/FocusNavigator.h"

class SBLayer : public lv::Layer {
public:
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Registers a button (already or soon a child); nullptr is ignored.
    void addButton(Button* button);
    // Releases the pressed button without firing it.
    void cancelTouch();
    virtual void callback_btn(Button* button, TAG_BTN tag) {}

    Button* getPressedButton() const { return press_.pressed(); }
    FocusNavigator& focus() { return focus_; }

    bool onTouchBegan(lv::Touch* touch, lv::Event* event) override;
    void onTouchMoved(lv::Touch* touch, lv::Event* event) override;
    void onTouchEnded(lv::Touch* touch, lv::Event* event) override;
    void onTouchCancelled(lv::Touch* touch, lv::Event* event) override {}
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;

protected:
    SBLayer() = default;

private:
    ButtonPress press_{this, ButtonPress::Kind::Layer};
    FocusNavigator focus_{this};
    lv::RefPtr<lv::TouchListener> touchListener_;
    lv::RefPtr<lv::KeyboardListener> keyListener_;
};
