#include "game/ui/Button.h"

#include "engine/Sprite.h"

namespace {

// A picture that exists, or nullptr (the engine gives an empty sprite for a
// missing picture, which must not make a button).
lv::Node* spriteOf(const std::string& file) {
    if (file.empty()) return nullptr;
    lv::Sprite* s = lv::Sprite::create(file);
    if (!s || !s->getTexture()) return nullptr;
    return s;
}

// Tag 200 gives opacity 200 released and 0 pressed; tag 300 gives 44 released, since only the low
// 8 bits count. Tags above 999 match no branch and leave the opacity alone.
void applyOpacityTag(lv::Node* node, bool pressed) {
    const int tag = node->getTag();
    if (tag == Button::kTagKeepOpacity) return;
    if (tag < 0)
        node->setOpacity(pressed ? Button::kPressedOpacity : 255);
    else if (tag < Button::kTagKeepOpacity)
        node->setOpacity(pressed ? 0 : static_cast<uint8_t>(tag & 0xFF));
}

}  // namespace

// A failed button has not been autoreleased yet, so it is deleted here directly. A successful one
// must be retained, usually by a parent, before the pool drains.
Button* Button::finish(Button* b, bool ok) {
    if (!ok) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

Button* Button::create(const std::string& normalFile, Callback cb) { return create(normalFile, "", std::move(cb)); }

Button* Button::create(const std::string& normalFile, const std::string& clickFile, Callback cb) {
    auto* b = new Button();
    return finish(b, b->initWithFile(normalFile, clickFile, std::move(cb)));
}

Button* Button::create(lv::Node* normal, Callback cb) { return create(normal, nullptr, std::move(cb)); }

Button* Button::create(lv::Node* normal, lv::Node* click, Callback cb) {
    auto* b = new Button();
    return finish(b, b->initWithNode(normal, click, std::move(cb)));
}

bool Button::initWithFile(const std::string& normalFile, const std::string& clickFile, Callback cb) {
    lv::Node* normal = spriteOf(normalFile);
    if (!normal) return false;
    // Only the normal picture is required: a missing click picture yields nullptr, and the button
    // falls back to opacity changes.
    return initWithNode(normal, spriteOf(clickFile), std::move(cb));
}

bool Button::initWithNode(lv::Node* normal, lv::Node* click, Callback cb) {
    if (!lv::Node::init() || !normal) return false;
    setButton(normal, click);
    callback_ = std::move(cb);
    return true;
}

void Button::setButton(const std::string& normalFile, const std::string& clickFile) {
    setButton(spriteOf(normalFile), spriteOf(clickFile));
}

void Button::setButton(lv::Node* normal, lv::Node* click) {
    // The new looks may be the present ones: keep them alive while swapping.
    lv::RefPtr<lv::Node> keepNormal(normal), keepClick(click);
    if (normal_) removeChild(normal_);
    if (click_) removeChild(click_);
    normal_ = normal;
    click_ = click;
    // Changing looks in the middle of a press leaves the button released, matching the visibility
    // set below.
    clicked_ = false;
    if (normal_) {
        normal_->setVisible(true);
        addChild(normal_);
    }
    if (click_) {
        click_->setVisible(false);
        addChild(click_);
    }
}

void Button::setButtonAction(lv::Action* normalAction, lv::Action* clickAction) {
    if (normal_ && normalAction) normal_->runAction(normalAction);
    if (click_ && clickAction) click_->runAction(clickAction);
}

// Visibility and pointers are exchanged together, so the pressed state survives. Released with A
// shown and B hidden, the result is B shown as normal_ and A hidden as click_; while pressed, A
// ends up shown as the new click_.
void Button::swapButton() {
    if (!normal_ || !click_) return;
    normal_->setVisible(!normal_->isVisible());
    click_->setVisible(!click_->isVisible());
    std::swap(normal_, click_);
}

void Button::setClick(bool pressed) {
    clicked_ = pressed;
    if (!normal_) return;
    if (click_) {
        normal_->setVisible(!pressed);
        click_->setVisible(pressed);
        return;
    }
    applyOpacityTag(normal_, pressed);
    for (lv::Node* child : normal_->getChildren()) applyOpacityTag(child, pressed);
}

// The look's bounding box is in the button's own space, so the button's transform, not the
// parent's, takes it to world space. Without a normal look the result is a default rectangle.
lv::Rect Button::getRect() const {
    if (!normal_) return {};
    return getNodeToWorldTransform().apply(normal_->getBoundingBox());
}

void Button::callback() {
    if (!isVisible() || !callback_) return;
    // The callback may close the owner and with it this button.
    lv::RefPtr<Button> keep(this);
    // Runs a copy, because the callback may call setCallback and replace the stored function while
    // it is executing.
    Callback cb = callback_;
    cb(this);
}

bool Button::isVisible() const {
    // The qualified call reads each node's own flag without virtual dispatch, so this override is
    // not entered again.
    for (const lv::Node* n = this; n; n = n->getParent())
        if (!n->lv::Node::isVisible()) return false;
    return true;
}
