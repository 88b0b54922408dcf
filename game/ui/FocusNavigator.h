// Keyboard and controller focus for one screen or popup: the arrow keys
// (or Tab) move a visible focus between its buttons, Enter or Space presses
// the focused one. Buttons are the kit's Buttons and the stock menus'
// items found in the root's subtree when a key comes, so a button that
// appears, hides or goes away is never stale.
//
//   FocusNavigator focus_{this};              // a member of the screen
//   void onEnter() { ...; focus_.attach(); }
//   void onExit()  { focus_.detach(); ... }
//   void onKeyPressed(lv::KeyCode k, lv::Event* e)  { if (focus_.keyPressed(k)) e->stopPropagation(); }
//   void onKeyReleased(lv::KeyCode k, lv::Event* e) { if (focus_.keyReleased(k)) e->stopPropagation(); }
//
// The front navigator is the one attached last among those with no other
// navigator's root inside their own (the newest popup); only it moves and
// shows its focus. The subtree of another navigator's root (a
// popup opened over the screen) is not part of the screen's buttons. A
// full-screen backdrop item (the dimmed area that closes a popup) is a place
// to tap outside, not a button, and is left out. Nothing shows until the
// first navigation key; a touch hides the focus again until the next one.
// A square button (every square button of the game is round) gets a round
// ring, any other a rounded frame.
#pragma once

#include <vector>

#include "engine/EventListener.h"
#include "engine/KeyCode.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "game/ui/ScopedListener.h"

class FocusNavigator {
public:
    // Local Z of the focus frame in the root: above the screen's content,
    // below the popups (z 100) opened over it.
    static constexpr int kFrameZ = 99;
    static constexpr int kFrameTag = 0x0F0C05;

    explicit FocusNavigator(lv::Node* root) : root_(root) {}
    ~FocusNavigator();
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    void attach();
    void detach();
    bool isAttached() const { return attached_; }
    // The front one (see above).
    bool isFront() const;
    static FocusNavigator* front();

    // Arrows and Tab move, Enter and Space press (on press) and fire (on
    // release). True when the key was used, for the caller to consume it.
    bool keyPressed(lv::KeyCode key);
    bool keyReleased(lv::KeyCode key);

    // The buttons that can take the focus now, in reading order (rows from
    // the top, left to right).
    std::vector<lv::Node*> targets() const;
    lv::Node* focused() const;
    void setFocus(lv::Node* target);
    bool isShown() const { return shown_; }
    // Whether the frame drawn now is the circle of a round button.
    bool isRingRound() const;
    // A button that takes the place of another (the sound item that
    // becomes the other sound item) takes its focus too.
    void replaced(lv::Node* from, lv::Node* to);
    // Forgets the focus and hides the frame.
    void clear();

    // The target's box in world coordinates.
    static lv::Rect boxOf(const lv::Node* target);

private:
    lv::Node* next(lv::KeyCode key) const;
    void press(lv::Node* target, bool down);
    void fire(lv::Node* target);
    void showFrame();
    void placeFrame();
    void hideFrame();
    void onTouch();

    lv::Node* root_;
    bool attached_ = false;
    bool shown_ = false;
    unsigned long order_ = 0;
    lv::RefPtr<lv::Node> focused_;
    lv::RefPtr<lv::Node> armed_;  // pressed by Enter/Space, fired on release
    lv::RefPtr<lv::Node> frame_;
    ScopedListener touches_;
};
