// The stock menu: a layer-like node holding MenuItems. While the menu is in
// the running scene it listens to touches one by one with the scene-graph
// priority of the menu and swallows those it takes: a touch that begins on an
// enabled, visible item is claimed, the item shows its pressed look while the
// finger stays on it (the look follows the finger to another item), and the
// item is activated when the finger is lifted on it. A cancelled touch
// activates nothing. The menu and everything above it stay alive while an
// item's callback runs, so a popup may close itself from its own button.
//
//   auto* menu = lv::Menu::create({stageItem, timeItem});
//   menu->setPosition(0, 0);        // items are placed relative to the menu
//   addChild(menu, 1);
//
// A new menu stands at the centre of the design space (240, 400).
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/EventListener.h"
#include "engine/MenuItem.h"
#include "engine/Node.h"

namespace lv {

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* create(const std::vector<MenuItem*>& items);
    bool init() override;
    ~Menu() override;

    void addItem(MenuItem* item) { addChild(item); }
    // A disabled menu takes no touches (its items keep their looks); turning
    // it off cancels a press in progress.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // The item under the finger of the touch being tracked, or nullptr.
    MenuItem* getSelectedItem() const { return selected_.get(); }
    // Stacks the items centred on the menu's origin, top to bottom / left
    // to right, with `padding` between them.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    void onEnter() override;
    void onExit() override;

protected:
    Menu() = default;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    MenuItem* itemAt(const Vec2& world) const;
    bool isShown() const;

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> selected_;  // kept while pressed, even if removed
    int trackedTouch_ = -1;
    bool enabled_ = true;
};

}  // namespace lv
