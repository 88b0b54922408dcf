#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace lv {

namespace {
// How fast a glide slows down (per second, exponential) and when it stops.
constexpr float kGlideDamping = 3.0f;
// Applies beyond an end: a 1/60 s frame keeps about 66% of the speed, against 95% with
// kGlideDamping.
constexpr float kOvershootDamping = 25.0f;
// Exponential decay never reaches zero by itself, so slower speeds are cut to 0.
constexpr float kStopSpeed = 8.0f;
// How fast content beyond an end springs back (per second, exponential).
constexpr float kSpringRate = 12.0f;
}  // namespace

ScrollView* ScrollView::create(const Size& viewSize) {
    auto* v = new ScrollView();
    if (v->initWithViewSize(viewSize)) {
        v->autorelease();
        return v;
    }
    delete v;
    return nullptr;
}

bool ScrollView::initWithViewSize(const Size& viewSize) {
    if (!Node::init()) return false;
    setContentSize(viewSize);
    container_ = Node::create();
    if (!container_) return false;
    addChild(container_);
    return true;
}

void ScrollView::setContainerSize(const Size& size) {
    container_->setContentSize(size);
    // Must follow the resize, since topOffset() depends on the new height.
    setContentOffset(topOffset());
}

float ScrollView::getContentOffset() const { return container_->getPositionY(); }

float ScrollView::topOffset() const { return getContentSize().height - container_->getContentSize().height; }

void ScrollView::setContentOffset(float y) {
    velocity_ = 0;
    container_->setPositionY(std::clamp(y, std::min(topOffset(), bottomOffset()), bottomOffset()));
}

// Negative past the top offset, positive past the bottom one, so subtracting it brings the content
// back to that end.
float ScrollView::overshoot() const {
    float y = getContentOffset();
    if (y < topOffset()) return y - topOffset();
    if (y > bottomOffset()) return y - bottomOffset();
    return 0;
}

float ScrollView::draggedTo(float y, float dy) const {
    // Within the ends the content follows the finger; past an end, moving
    // further out, at half speed.
    float lo = std::min(topOffset(), bottomOffset()), hi = bottomOffset();
    // A step that crosses an end is split: from y = -10 with hi = 0, a dy of 30 moves 10 at full
    // speed and the other 20 at half, ending at 10. Coming back from beyond an end runs at full
    // speed.
    if (dy > 0) {
        if (y >= hi) return y + dy * 0.5f;
        float room = hi - y;
        return dy <= room ? y + dy : hi + (dy - room) * 0.5f;
    }
    if (y <= lo) return y + dy * 0.5f;
    float room = y - lo;
    return -dy <= room ? y + dy : lo + (dy + room) * 0.5f;
}

bool ScrollView::isMoving() const { return !dragging_ && (velocity_ != 0 || overshoot() != 0); }

void ScrollView::moveBy(float dy) { container_->setPositionY(container_->getPositionY() + dy); }

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    // Refusing touches during a drag keeps a second finger from moving the content as well.
    if (!isVisible() || dragging_) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(Vec2(), getContentSize()).containsPoint(p)) return false;
    dragging_ = true;
    velocity_ = 0;
    dragThisFrame_ = 0;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!dragging_) return;
    // Both points go through the node's transform, so dy is in the view's own units even when it
    // is drawn scaled.
    Affine toNode = getWorldToNodeTransform();
    float dy = toNode.apply(touch->getLocation()).y - toNode.apply(touch->getPreviousLocation()).y;
    float y = getContentOffset();
    float moved = draggedTo(y, dy) - y;
    moveBy(moved);
    // Sums the distance really moved, so dragging past an end at half speed also builds up only
    // half the glide speed.
    dragThisFrame_ += moved;
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!dragging_) return;
    dragging_ = false;
    if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

void ScrollView::onWheel(WheelEvent* event) {
    if (!isVisible() || dragging_) return;
    Vec2 p = convertToNodeSpace(event->getLocation());
    if (!Rect(Vec2(), getContentSize()).containsPoint(p)) return;
    event->stopPropagation();
    // Positive notches lower the offset, towards the top: one notch takes -300 to -360. The clamp
    // means the wheel never overshoots.
    setContentOffset(getContentOffset() - event->getNotches() * kWheelStep);
}

void ScrollView::onEnter() {
    Node::onEnter();
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    // These callbacks capture this, so onExit() has to remove the listeners.
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::instance().getEventDispatcher().addSceneGraphListener(listener_, this);
    wheel_ = WheelListener::create();
    wheel_->onWheel = [this](WheelEvent* e) { onWheel(e); };
    Director::instance().getEventDispatcher().addSceneGraphListener(wheel_, this);
    scheduleUpdate();
}

void ScrollView::onExit() {
    if (listener_) {
        Director::instance().getEventDispatcher().removeListener(listener_);
        listener_ = nullptr;
    }
    if (wheel_) {
        Director::instance().getEventDispatcher().removeListener(wheel_);
        wheel_ = nullptr;
    }
    unscheduleUpdate();
    // With the listener gone no touch end would clear this, and onTouchBegan() would refuse every
    // touch once the view is entered again.
    dragging_ = false;
    Node::onExit();
}

void ScrollView::update(float dt) {
    // The drag speed below divides by dt.
    if (dt <= 0) return;
    if (dragging_) {
        // The finger's speed, smoothed over a few frames; a finger that
        // stops before lifting leaves no glide.
        velocity_ = 0.5f * velocity_ + 0.5f * (dragThisFrame_ / dt);
        // With the finger held still, a speed of 400 falls to 200, then 100, frame by frame.
        dragThisFrame_ = 0;
        return;
    }
    float past = overshoot();
    if (velocity_ != 0) {
        moveBy(velocity_ * dt);
        // Tested after the move, so the frame that crosses an end already brakes hard. The spring
        // waits until the speed is 0.
        float damping = overshoot() != 0 ? kOvershootDamping : kGlideDamping;
        velocity_ *= std::exp(-damping * dt);
        if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0;
        return;
    }
    if (past != 0) {
        // At 1/60 s this is about 18% of the distance: 40 past the end moves back by roughly 7.
        // Under half a unit, the rest is covered in one step.
        float back = past * (1 - std::exp(-kSpringRate * dt));
        if (std::fabs(past - back) < 0.5f) back = past;
        moveBy(-back);
    }
}

void ScrollView::visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) {
    if (!isVisible()) return;
    Affine toTarget = parentTransform * getNodeToParentTransform();
    // The clip must surround Node::visit(), which draws the children, and be popped afterwards so
    // that it does not cut what is drawn next.
    renderer.pushScissor(toTarget.apply(Rect(Vec2(), getContentSize())));
    Node::visit(renderer, parentTransform, parentChanged);
    renderer.popScissor();
}

}  // namespace lv
