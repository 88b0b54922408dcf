// What SBLayer and SBPopup share: the kit's Buttons pressed by touch
// (front-most first, see ButtonPress.h), a visible keyboard focus between
// them (ScreenKeys.h) and the back key turned into callback_btn(nullptr, 1).
// The two differ only in modality: a popup swallows every touch and hears
// keys ahead of the screens below it, the newest popup first.
//
// Every key release that reaches one stops there. Derive from SBLayer or
// SBPopup, not from this.
#pragma once

#include "engine/Layer.h"
#include "game/ui/Button.h"
#include "game/ui/ButtonPress.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/ScopedListener.h"
#include "game/ui/ScreenKeys.h"

class ButtonLayer : public lv::Layer {
public:
    bool init() override { return lv::Layer::init(); }
    void onEnter() override;
    void onExit() override;

    // Registers a button (already or soon a child); nullptr is ignored.
    void addButton(Button* button) { press_.add(button); }
    // Releases the pressed button without firing it.
    void cancelTouch() { press_.cancel(); }
    virtual void callback_btn(Button* button, TAG_BTN tag) {}

    Button* getPressedButton() const { return press_.pressed(); }
    FocusNavigator& focus() { return keys_.focus(); }
    ScreenKeys& keys() { return keys_; }

    bool onTouchBegan(lv::Touch* touch, lv::Event* event) override;
    void onTouchMoved(lv::Touch* touch, lv::Event* event) override;
    void onTouchEnded(lv::Touch* touch, lv::Event* event) override;
    void onTouchCancelled(lv::Touch* touch, lv::Event* event) override {}
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;

protected:
    explicit ButtonLayer(bool modal);

private:
    bool modal_;
    ButtonPress press_;
    ScreenKeys keys_;
    ScopedListener touches_;
};
