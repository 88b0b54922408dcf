// MenuKeys: keyboard (and controller) use of a screen built on stock menus:
// the arrows move a visible focus (the item's pressed look) through the
// items in the order given, Enter or Space presses the focused one.
//
//   keys_ = MenuKeys({soundItem, menuItem, retryItem, continueItem});
//   ...in onKeyReleased: if (keys_.handle(key)) return;
//
// Nothing has the focus until the first arrow, so a mouse player never sees
// it. Items must outlive the MenuKeys (they are children of the same screen).
#pragma once

#include <utility>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/MenuItem.h"

class MenuKeys {
public:
    MenuKeys() = default;
    explicit MenuKeys(std::vector<lv::MenuItem*> items) : items_(std::move(items)) {}

    // True when the key was an arrow or a press.
    bool handle(lv::KeyCode key) {
        const int n = int(items_.size());
        if (n == 0) return false;
        switch (key) {
        case lv::KeyCode::Up:
        case lv::KeyCode::Left: moveFocus(focus_ < 0 ? n - 1 : (focus_ + n - 1) % n); return true;
        case lv::KeyCode::Down:
        case lv::KeyCode::Right: moveFocus(focus_ < 0 ? 0 : (focus_ + 1) % n); return true;
        case lv::KeyCode::Enter:
        case lv::KeyCode::Space:
            if (focus_ >= 0) {
                lv::MenuItem* item = items_[focus_];
                item->unselected();
                focus_ = -1;
                item->activate();
            }
            return true;
        default: return false;
        }
    }
    lv::MenuItem* focused() const { return focus_ >= 0 ? items_[focus_] : nullptr; }

private:
    void moveFocus(int to) {
        if (focus_ >= 0) items_[focus_]->unselected();
        focus_ = to;
        items_[focus_]->selected();
    }

    std::vector<lv::MenuItem*> items_;
    int focus_ = -1;
};
