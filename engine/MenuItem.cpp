#include "engine/MenuItem.h"

#include "engine/Sprite.h"

namespace lv {

MenuItem* MenuItem::create(Node* normal, Node* pressed, Node* disabled, Callback cb) {
    auto* item = new MenuItem();
    if (item->initWithNodes(normal, pressed, disabled, std::move(cb))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItem* MenuItem::create(const std::string& normalFile, const std::string& pressedFile, Callback cb,
                           const std::string& disabledFile) {
    auto sprite = [](const std::string& f) -> Node* { return f.empty() ? nullptr : Sprite::create(f); };
    return create(sprite(normalFile), sprite(pressedFile), sprite(disabledFile), std::move(cb));
}

MenuItem* MenuItem::createTinted(const std::string& file, Callback cb, const Color3B& pressedTint) {
    // The same file is loaded into two sprites because the tint must stay off the normal picture
    // and each needs its own place among the children.
    auto* pressed = Sprite::create(file);
    pressed->setColor(pressedTint);
    return create(Sprite::create(file), pressed, nullptr, std::move(cb));
}

bool MenuItem::initWithNodes(Node* normal, Node* pressed, Node* disabled, Callback cb) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    // Tinting an item (a locked button turns grey) tints its pictures.
    setCascadeColorEnabled(true);
    setNormalImage(normal);
    setPressedImage(pressed);
    setDisabledImage(disabled);
    callback_ = std::move(cb);
    return true;
}

// The slot is passed by reference so one helper can serve all three members. Setting the same node
// again returns early; otherwise it would be removed and then added back.
void MenuItem::replaceImage(Node*& slot, Node* node) {
    if (slot == node) return;
    if (slot) removeChild(slot, true);
    slot = node;
    if (node) addChild(node);
}

void MenuItem::setNormalImage(Node* node) {
    replaceImage(normal_, node);
    if (normal_) {
        // The size is taken only when the picture is set, so scaling the picture afterwards leaves
        // the touch area as it was.
        Rect box = normal_->getBoundingBox();
        setContentSize(box.size);
    } else {
        setContentSize({});
    }
    refreshLooks();
}

void MenuItem::setPressedImage(Node* node) {
    replaceImage(pressed_, node);
    refreshLooks();
}

void MenuItem::setDisabledImage(Node* node) {
    replaceImage(disabled_, node);
    refreshLooks();
}

void MenuItem::refreshLooks() {
    const Size& s = getContentSize();
    Vec2 centre{s.width / 2, s.height / 2};
    // The normal picture is the fallback. A disabled item never shows the pressed one, even if it
    // has no disabled picture.
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && pressed_)
        shown = pressed_;
    for (Node* n : {normal_, pressed_, disabled_}) {
        if (!n) continue;
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(centre);
        n->setVisible(n == shown);
    }
}

void MenuItem::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Otherwise an item disabled while pressed would look pressed when enabled again.
    if (!on) selected_ = false;
    refreshLooks();
}

void MenuItem::selected() {
    selected_ = true;
    refreshLooks();
}

void MenuItem::unselected() {
    selected_ = false;
    refreshLooks();
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        // The callback may replace itself or remove this item.
        RefPtr<MenuItem> keep(this);
        // Calling a copy keeps the running function intact if the callback assigns a new one to
        // callback_.
        Callback cb = callback_;
        cb(this);
    }
}

bool MenuItem::hitTest(const Vec2& world) const {
    const Size& s = getContentSize();
    // The point is brought into the item's own space, so the rectangle can start at 0, 0 wherever
    // the item stands.
    return Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(world));
}

}  // namespace lv
