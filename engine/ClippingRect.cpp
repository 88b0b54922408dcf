/*
 * Creates the clipping node and brackets the drawing of its subtree with a scissor rectangle, so
 * whatever Node::visit draws between push and pop is limited to the clip.
 */
#include "engine/ClippingRect.h"

#include "engine/Renderer.h"

namespace lv {

ClippingRect* ClippingRect::create(const Rect& clip) {
    auto* c = new ClippingRect();
    if (c->initWithRect(clip)) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

bool ClippingRect::initWithRect(const Rect& clip) {
    if (!Node::init()) return false;
    clip_ = clip;
    return true;
}

void ClippingRect::visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) {
    if (!isVisible() || !enabled_) {
        Node::visit(renderer, parentTransform, parentChanged);
        return;
    }
    // The clip is given in this node's own space, so the node's transform has to be applied as
    // well as the parent's.
    Affine toTarget = parentTransform * getNodeToParentTransform();
    renderer.pushScissor(toTarget.apply(clip_));
    Node::visit(renderer, parentTransform, parentChanged);
    renderer.popScissor();
}

}  // namespace lv
