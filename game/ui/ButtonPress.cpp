/*
 * Follows one pressed button from touch down to touch up. began() picks the button, moved() only
 * updates its look, and ended() or cancel() forgets it. No touch identity is kept, so all fingers
 * share the single pressed_.
 */
#include "game/ui/ButtonPress.h"

#include <algorithm>

namespace {

bool inSubtree(const lv::Node* node, const lv::Node* root) {
    for (const lv::Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

}  // namespace

void ButtonPress::add(Button* button) {
    if (button) buttons_.emplace_back(button);
}

// pressed_ holds its own reference, so dropping a list entry cannot free the button being pressed.
void ButtonPress::prune() {
    buttons_.erase(std::remove_if(buttons_.begin(), buttons_.end(),
                                  [this](const lv::RefPtr<Button>& b) { return !inSubtree(b.get(), owner_); }),
                   buttons_.end());
}

std::vector<Button*> ButtonPress::buttons() {
    prune();
    std::vector<Button*> out;
    out.reserve(buttons_.size());
    for (auto& b : buttons_) out.push_back(b.get());
    return out;
}

// In a layer, a button at local Z 5 under a parent at 2 scores 20005. In a popup whose parent
// stands at 100 it scores just 5. Only the direct parent counts, not higher ancestors.
long ButtonPress::combinedOrder(const Button* b) const {
    long order = b->getLocalZOrder();
    if (const lv::Node* parent = b->getParent()) {
        if (kind_ == Kind::Layer || parent->getLocalZOrder() != kPopupLocalZ)
            order += static_cast<long>(parent->getLocalZOrder()) * 10000;
    }
    return order;
}

bool ButtonPress::inFront(const Button* a, const Button* b) const {
    const int za = static_cast<int>(a->getGlobalZOrder());
    const int zb = static_cast<int>(b->getGlobalZOrder());
    if (za != zb) return za > zb;
    return combinedOrder(a) > combinedOrder(b);
}

void ButtonPress::began(const lv::Vec2& at) {
    prune();
    // A press left by a finger that is still down competes like any hit.
    Button* candidate = pressed_.get();
    // Kept apart from candidate, which may start as an earlier press that this touch does not hit.
    // A touch that hits no button releases that earlier press.
    bool found = false;
    for (auto& ref : buttons_) {
        Button* b = ref.get();
        if (!b->isVisible() || !b->getRect().containsPoint(at)) continue;
        if (!found && !candidate) {
            candidate = b;
        } else if (candidate != b && inFront(b, candidate)) {
            cancel();
            candidate = b;
        }
        found = true;
    }
    if (!found) {
        cancel();
        return;
    }
    pressed_ = candidate;
    pressed_->setClick(true);
}

void ButtonPress::moved(const lv::Vec2& at) {
    if (!pressed_) return;
    // Sliding off shows the button released but keeps it chosen, so sliding back presses it again.
    pressed_->setClick(pressed_->getRect().containsPoint(at));
}

void ButtonPress::ended(const lv::Vec2& at) {
    if (!pressed_) return;
    // The local reference outlives pressed_, which is cleared before the callback runs. The
    // callback comes last because it may destroy the owner and this object with it.
    lv::RefPtr<Button> button = pressed_;
    pressed_.reset();
    button->setClick(false);
    if (button->getRect().containsPoint(at)) button->callback();
}

void ButtonPress::cancel() {
    if (!pressed_) return;
    pressed_->setClick(false);
    pressed_.reset();
}
