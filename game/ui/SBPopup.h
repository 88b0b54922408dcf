// The base of the game's modal popups built on Buttons. Like SBLayer, but
// it swallows every touch (nothing below a popup can be touched) and hears
// keys ahead of every screen: each popup on stage takes the next fixed
// priority below zero from _popupGravity (-1, then -2 for a popup over it,
// ...), so the back key reaches the newest popup first, and stops there.
//
//   auto* popup = ConsentPopup::create();
//   parent->addChild(popup, 100, kTagConsentPopup);
//   ... callback_btn(nullptr, TagBtn::Close) on the back key ...
//   removeFromParent();            // closing
#pragma once

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "game/ui/Button.h"
#include "game/ui/ButtonPress.h"
#include "game/ui/FocusNavigator.h"

class SBPopup : public lv::Layer {
public:
    // The key priority of the newest popup on stage (0 when none); the
    // settings popup shares it.
    static int _popupGravity;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void addButton(Button* button);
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
    SBPopup() = default;

private:
    ButtonPress press_{this, ButtonPress::Kind::Popup};
    FocusNavigator focus_{this};
    lv::RefPtr<lv::TouchListener> touchListener_;
    lv::RefPtr<lv::KeyboardListener> keyListener_;
};
