#include "engine/RenderTexture.h"

namespace lv {

RenderTexture* RenderTexture::create(int width, int height) {
    auto* t = new RenderTexture();
    if (t->initWithSize(width, height)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    RenderTarget* target = RenderTarget::create(width, height);
    if (!target) return false;
    target_ = target;
    target->release();  // held by target_
    target_->clear({0, 0, 0, 0});
    // Shown pixel for pixel over the screen, where nearest sampling gives
    // the same picture as filtering for less work (it is a full-screen pass
    // every frame in the dark). A caller that scales the sprite may turn
    // filtering back on through its texture.
    target_->texture()->setLinearFilter(false);
    sprite_ = Sprite::createWithTexture(target_->texture());
    if (!sprite_) return false;
    addChild(sprite_);
    setContentSize(target_->size());
    return true;
}

RenderTexture::~RenderTexture() {
    if (drawing_) Renderer::instance().popTarget();
}

void RenderTexture::clear(const Color4F& color) {
    target_->clear(color);
    contentChanged();
}

void RenderTexture::begin() {
    if (drawing_) return;
    Renderer::instance().pushTarget(target_.get());
    drawing_ = true;
}

void RenderTexture::end() {
    if (!drawing_) return;
    Renderer& r = Renderer::instance();
    r.flush();
    r.popTarget();
    drawing_ = false;
    contentChanged();
}

void RenderTexture::drawNode(Node* node) {
    if (!node) return;
    bool opened = !drawing_;
    if (opened) begin();
    node->visit(Renderer::instance(), Affine::identity(), true);
    if (opened) end();
}

}  // namespace lv
