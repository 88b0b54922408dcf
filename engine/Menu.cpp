#include "engine/Menu.h"

#include "engine/Director.h"

namespace lv {

Menu* Menu::create() { return create(std::vector<MenuItem*>{}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return create(std::vector<MenuItem*>(items)); }

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    // Null entries are skipped, so a caller can list an item that may not exist.
    for (auto* item : items)
        if (item) m->addChild(item);
    m->autorelease();
    return m;
}

bool Menu::init() {
    if (!Node::init()) return false;
    const Size& design = Director::instance().getDesignSize();
    setContentSize(design);
    setPosition(design.width / 2, design.height / 2);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    return true;
}

Menu::~Menu() {
    // The listener's callbacks point to this menu, so it must not outlive the menu in the
    // dispatcher. It is null if init failed early.
    if (listener_) Director::instance().getEventDispatcher().removeListener(listener_.get());
}

void Menu::onEnter() {
    Node::onEnter();
    Director::instance().getEventDispatcher().addSceneGraphListener(listener_.get(), this);
}

void Menu::onExit() {
    Director::instance().getEventDispatcher().removeListener(listener_.get());
    if (selected_) selected_->unselected();
    selected_.reset();
    // -1 means no finger is followed, which lets the next touch be claimed after the menu enters
    // again.
    trackedTouch_ = -1;
    Node::onExit();
}

void Menu::setEnabled(bool on) {
    enabled_ = on;
    if (on) return;
    // Switching off cancels the press under the finger: enabling the menu
    // again before that finger lifts must not fire the item.
    trackedTouch_ = -1;
    if (selected_) selected_->unselected();
    selected_.reset();
}

// A node's own flag says nothing about its parents, so the chain is walked to the root: a menu
// inside a hidden popup takes no touches.
bool Menu::isShown() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(const Vec2& world) const {
    const auto& kids = getChildren();
    // Front-most first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // Children that are not MenuItems, such as decorations, are passed over and do not block
        // an item behind them.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(world)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A second finger is refused while the first is followed. Returning false leaves the touch
    // unclaimed.
    if (trackedTouch_ >= 0 || !enabled_ || !isShown()) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    trackedTouch_ = touch->getId();
    selected_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (touch->getId() != trackedTouch_) return;
    MenuItem* item = enabled_ ? itemAt(touch->getLocation()) : nullptr;
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    // Becomes null when the finger slides off all items. The touch stays tracked, so sliding back
    // selects an item again.
    selected_ = item;
    if (item) item->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (touch->getId() != trackedTouch_) return;
    // The finger may have been lifted somewhere it never moved to.
    touchMoved(touch);
    // Cleared before the callback runs, so the menu is already idle if the callback disables it or
    // removes it from the scene.
    trackedTouch_ = -1;
    // Activating may close the popup or screen that holds this menu; the
    // whole chain stays alive until the callback has returned.
    std::vector<RefPtr<Node>> keep;
    for (Node* n = this; n; n = n->getParent()) keep.emplace_back(n);
    RefPtr<MenuItem> item = selected_;
    selected_.reset();
    if (!item) return;
    item->unselected();
    // An item taken out of the menu while pressed does not fire.
    if (enabled_ && item->getParent() == this) item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    if (touch->getId() != trackedTouch_) return;
    trackedTouch_ = -1;
    if (selected_) selected_->unselected();
    selected_.reset();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at minus one padding cancels the extra one added after the last item. Two items 40
    // high with padding 5 give 85, so y starts at 42.5 and the centres land at 22.5 and -22.5.
    // Placing by centres relies on items anchored in the middle.
    float height = -padding;
    for (Node* n : getChildren()) height += n->getContentSize().height * n->getScaleY() + padding;
    float y = height / 2;
    for (Node* n : getChildren()) {
        float h = n->getContentSize().height * n->getScaleY();
        n->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* n : getChildren()) width += n->getContentSize().width * n->getScaleX() + padding;
    // Works from the left edge: widths 60 and 40 with padding 5 total 105, so x starts at -52.5
    // and the centres are -22.5 and 32.5.
    float x = -width / 2;
    for (Node* n : getChildren()) {
        float w = n->getContentSize().width * n->getScaleX();
        n->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

}  // namespace lv
