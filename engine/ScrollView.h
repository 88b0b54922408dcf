// A window onto a tall column of content that the finger drags up and down.
// Let go while moving and the content glides on, slowing down; dragged past
// either end it gives way at half speed and springs back when released.
//
//   auto* view = lv::ScrollView::create({454, 274});
//   view->setPosition(13, 13);                   // lower-left corner
//   panel->addChild(view);
//   view->getContainer()->addChild(label);        // content in container space
//   view->setContainerSize({454, totalHeight});   // shows the top first
//
// The container's y position is the content offset: the top of the content
// shows at offset viewHeight - contentHeight, the bottom at 0. Content lower
// than the view stays at the top. Children of the container are drawn only
// inside the view. The view's anchor is its lower-left corner. The mouse
// wheel over the view scrolls it by kWheelStep a notch, rolled away from the
// player towards the top.
#pragma once

#include "engine/Event.h"
#include "engine/EventListener.h"
#include "engine/Node.h"

namespace lv {

class ScrollView : public Node {
public:
    static constexpr float kWheelStep = 60;

    static ScrollView* create(const Size& viewSize);
    bool initWithViewSize(const Size& viewSize);

    Node* getContainer() const { return container_; }
    // The size of the scrolled content; the view then shows its top.
    void setContainerSize(const Size& size);
    const Size& getContainerSize() const { return container_->getContentSize(); }
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }

    float getContentOffset() const;
    // Puts the container at the offset at once (clamped to the ends) and
    // stops any glide.
    void setContentOffset(float y);
    // The offsets showing the top and the bottom of the content.
    float topOffset() const;
    float bottomOffset() const { return 0 > topOffset() ? 0 : topOffset(); }
    bool isDragging() const { return dragging_; }
    // Gliding or springing back.
    bool isMoving() const;

    // Touch hooks, called by the view's own listener while it is on screen.
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    void onWheel(WheelEvent* event);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) override;

protected:
    ScrollView() = default;

private:
    void moveBy(float dy);
    float draggedTo(float y, float dy) const;
    float overshoot() const;  // distance past the nearer end, signed; 0 inside
    Node* container_ = nullptr;
    TouchListener* listener_ = nullptr;
    WheelListener* wheel_ = nullptr;
    bool dragging_ = false;
    float velocity_ = 0;  // units per second
    float dragThisFrame_ = 0;
};

}  // namespace lv
