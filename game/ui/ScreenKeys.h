// The keys of one screen or popup: its keyboard listener, registered while
// it is on stage, and the keyboard focus between its buttons
// (FocusNavigator.h). A screen hears keys in the scene graph's order; a
// modal one (a popup, the pause and result layers) ahead of everything
// below it, the newest first (PopupKeyPriority.h).
//
//   ScreenKeys keys_{this, ScreenKeys::Order::Modal};   // a member of the popup
//   void onEnter() override { lv::Layer::onEnter(); keys_.attach(); }
//   void onExit() override  { keys_.detach(); lv::Layer::onExit(); }
//   void onKeyPressed(lv::KeyCode k, lv::Event* e) override  { e->stopPropagation(); keys_.keyPressed(k); }
//   void onKeyReleased(lv::KeyCode k, lv::Event* e) override { e->stopPropagation(); if (!keys_.keyReleased(k)) ...; }
//
// A question offers one answer (setOffered: its yes, its checked choice,
// its only button): before any arrow has shown the focus, Enter or Space
// presses that answer and the first arrow shows the focus on it. Without an
// offered answer Enter does nothing until an arrow has shown the focus.
#pragma once

#include "engine/KeyCode.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/PopupKeyPriority.h"
#include "game/ui/ScopedListener.h"

class ScreenKeys {
public:
    enum class Order { Screen, Modal };

    ScreenKeys(lv::Layer* owner, Order order) : owner_(owner), order_(order), focus_(owner) {}
    ~ScreenKeys() { detach(); }
    ScreenKeys(const ScreenKeys&) = delete;
    ScreenKeys& operator=(const ScreenKeys&) = delete;

    // Registers the owner's key hooks and attaches the focus (again after a
    // detach); nothing when attached already.
    void attach();
    void detach();
    bool isAttached() const { return static_cast<bool>(listener_); }
    // The fixed priority of a modal one while attached, else 0.
    int priority() const { return priority_.value(); }

    FocusNavigator& focus() { return focus_; }
    const FocusNavigator& focus() const { return focus_; }
    void setOffered(lv::Node* button) { offered_ = button; }
    lv::Node* offered() const { return offered_.get(); }
    // What Enter or Space presses now: the focused button while the focus
    // shows, else the offered answer (nullptr when neither).
    lv::Node* pressTarget() const;

    // The focus's share of a key; true when it used the key.
    bool keyPressed(lv::KeyCode key);
    bool keyReleased(lv::KeyCode key);

    static bool isArrow(lv::KeyCode key);
    static bool isPress(lv::KeyCode key) { return key == lv::KeyCode::Enter || key == lv::KeyCode::Space; }

private:
    lv::Layer* owner_;
    Order order_;
    FocusNavigator focus_;
    PopupKeyPriority priority_;
    ScopedListener listener_;
    lv::RefPtr<lv::Node> offered_;
};
