// A node whose children are drawn only inside a rectangle of its own
// space, like the stage selection's window onto the level path. Clipping
// rectangles inside one another clip to their intersection; batches inside
// are drawn in the clip they belong to.
//
//   auto* window = lv::ClippingRect::create({0, 0, 480, 650});
//   layer->addChild(window);
//   window->addChild(buttonBatch);
//
// A rotated node clips to the bounding box of its turned rectangle.
#pragma once

#include "engine/Node.h"

namespace lv {

class ClippingRect : public Node {
public:
    static ClippingRect* create(const Rect& clip);
    bool initWithRect(const Rect& clip);
    void setClippingRect(const Rect& clip) {
        clip_ = clip;
        contentChanged();
    }
    const Rect& getClippingRect() const { return clip_; }
    // Off: the children are drawn unclipped.
    void setClippingEnabled(bool on) {
        enabled_ = on;
        contentChanged();
    }
    bool isClippingEnabled() const { return enabled_; }

    void visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) override;

protected:
    ClippingRect() = default;

private:
    Rect clip_;
    bool enabled_ = true;
};

}  // namespace lv
