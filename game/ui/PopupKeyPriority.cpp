#include "game/ui/PopupKeyPriority.h"

#include <algorithm>
#include <vector>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace {

std::vector<int>& heldValues() {
    static std::vector<int> values;
    return values;
}

int lowestHeld = 0;

// The lowest fixed priority below zero of a key listener that belongs to a
// node of the game, 0 when there is none.
int lowestOwnedKeyListener() {
    int lowest = 0;
    const auto& dispatcher = lv::Director::instance().getEventDispatcher();
    for (const lv::EventListener* l : dispatcher.orderedListeners(lv::EventListener::Kind::Keyboard))
        if (!l->isSceneGraph() && l->getNode() && l->getFixedPriority() < lowest) lowest = l->getFixedPriority();
    return lowest;
}

void refresh() {
    const auto& values = heldValues();
    lowestHeld = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace

int PopupKeyPriority::take() {
    if (value_ != 0) return value_;
    value_ = std::min({lowestHeld, lowestOwnedKeyListener(), 0}) - 1;
    heldValues().push_back(value_);
    refresh();
    return value_;
}

void PopupKeyPriority::release() {
    if (value_ == 0) return;
    auto& values = heldValues();
    if (auto at = std::find(values.begin(), values.end(), value_); at != values.end()) values.erase(at);
    value_ = 0;
    refresh();
}

const int& PopupKeyPriority::lowest() { return lowestHeld; }

int PopupKeyPriority::held() { return static_cast<int>(heldValues().size()); }
