#include "game/ui/ScreenKeys.h"

void ScreenKeys::attach() {
    if (listener_) return;
    // The priority first: a popup the owner opens from its own enter hook
    // comes after it and so lies below it.
    if (order_ == Order::Modal)
        listener_.fixed(owner_->makeKeyboardListener(), priority_.take(), owner_);
    else
        listener_.sceneGraph(owner_->makeKeyboardListener(), owner_);
    focus_.attach();
}

void ScreenKeys::detach() {
    focus_.detach();
    listener_.reset();
    priority_.release();
}

bool ScreenKeys::isArrow(lv::KeyCode key) {
    switch (key) {
    case lv::KeyCode::Left:
    case lv::KeyCode::Right:
    case lv::KeyCode::Up:
    case lv::KeyCode::Down:
    case lv::KeyCode::Tab: return true;
    default: return false;
    }
}

lv::Node* ScreenKeys::pressTarget() const {
    if (focus_.isShown())
        if (lv::Node* focused = focus_.focused()) return focused;
    return offered_.get();
}

bool ScreenKeys::keyPressed(lv::KeyCode key) {
    if (!focus_.isFront()) return false;
    if (!focus_.isShown() && offered_) {
        // The first arrow shows the focus where the answer is offered; after
        // the mouse hid it, the focus comes back where it was instead.
        if (isArrow(key) && !focus_.focused()) {
            focus_.setFocus(offered_.get());
            return true;
        }
        if (isPress(key)) focus_.setFocus(offered_.get());
    }
    return focus_.keyPressed(key);
}

bool ScreenKeys::keyReleased(lv::KeyCode key) { return focus_.keyReleased(key); }
