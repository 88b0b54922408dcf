#include "engine/Sprite.h"

namespace lv {

// A successful sprite is autoreleased, so a caller that wants to keep it must retain it or add it
// to a parent.
Sprite* Sprite::finish(Sprite* s, bool ok) {
    if (ok) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finish(s, s->init());
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    return finish(s, s->initWithFile(file));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new Sprite();
    return finish(s, s->initWithFile(file, rect));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* s = new Sprite();
    return finish(s, s->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    bool ok = s->init();
    // A null frame is not a failure: the result is an empty sprite.
    if (ok && frame) s->setSpriteFrame(frame);
    return finish(s, ok);
}

Sprite* Sprite::createSolid(const Size& size, const Color3B& color) {
    auto* s = new Sprite();
    bool ok = s->initWithTexture(TextureCache::instance().white());
    if (ok) {
        // The size must follow initWithTexture(), which sets the content size to the texture's
        // own. The white texture is then stretched to this size and tinted.
        s->setContentSize(size);
        s->setColor(color);
    }
    return finish(s, ok);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    if (!init()) return false;
    // A missing picture leaves an empty sprite rather than failing: screens
    // keep working with a blank where the picture would be.
    setTexture(TextureCache::instance().get(file));
    if (texture_ && !rect.isZero()) setTextureRect(rect);
    // Set last because setTexture() clears the name. It is kept even when the picture was missing.
    file_ = file;
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (!init()) return false;
    setTexture(texture);
    if (texture_ && !rect.isZero()) setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (texture == texture_.get()) return;
    texture_ = texture;
    file_.clear();
    if (!texture) {
        rect_ = Rect();
        setContentSize({});
        quadDirty_ = true;
        contentChanged();
        return;
    }
    Size ts = texture->contentSize();
    // A 39 by 39 rectangle at the origin survives a change to a 64 by 64 texture, but a 32 by 32
    // one is shown whole. Either way setTextureRect() resets the content size, so a custom size
    // has to be set again afterwards.
    bool fits = !rect_.isZero() && rect_.maxX() <= ts.width && rect_.maxY() <= ts.height;
    setTextureRect(fits ? rect_ : Rect(Vec2{}, ts));
}

void Sprite::setTexture(const std::string& file) {
    setTexture(TextureCache::instance().get(file));
    file_ = file;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
    quadDirty_ = true;
    contentChanged();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame->getTexture() != texture_.get()) {
        // Assigned directly rather than through setTexture(), since the rectangle and name both
        // come from the frame below.
        texture_ = frame->getTexture();
        quadDirty_ = true;
        contentChanged();
    }
    if (texture_)
        setTextureRect(frame->getRect());
    else
        setTextureRect(Rect());
    file_ = frame->getFileName();
}

void Sprite::setSpriteFrame(const std::string& file) { setSpriteFrame(SpriteFrame::create(file)); }

SpriteFrame* Sprite::getSpriteFrame() const {
    auto* f = SpriteFrame::createWithTexture(texture_.get(), rect_);
    // Written straight into the frame so that it matches the sprite exactly, even when the
    // rectangle is zero. Flips and a custom content size are not carried over.
    f->rect_ = rect_;
    f->file_ = file_;
    return f;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

void Sprite::setFlippedX(bool on) {
    if (flipX_ == on) return;
    flipX_ = on;
    quadDirty_ = true;
    contentChanged();
}

void Sprite::setFlippedY(bool on) {
    if (flipY_ == on) return;
    flipY_ = on;
    quadDirty_ = true;
    contentChanged();
}

// Resizing leaves rect_ alone, so the same part of the picture is scaled, not cropped. The corners
// depend on the size, hence the dirty flag even if the transform stays the same.
void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    quadDirty_ = true;
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    colorDirty_ = true;
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    colorDirty_ = true;
}

void Sprite::updateTexCoords() {
    Size ts = texture_->contentSize();
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (ts.width > 0 && ts.height > 0) {
        u0 = rect_.minX() / ts.width;
        u1 = rect_.maxX() / ts.width;
        v0 = rect_.minY() / ts.height;  // top of the rectangle
        v1 = rect_.maxY() / ts.height;  // bottom
    }
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    quad_.bl.u = u0;
    quad_.bl.v = v1;
    quad_.br.u = u1;
    quad_.br.v = v1;
    quad_.tl.u = u0;
    quad_.tl.v = v0;
    quad_.tr.u = u1;
    quad_.tr.v = v0;
}

bool Sprite::refreshQuad(const Affine& m, bool transformChanged) {
    // An empty frame (a zero-size rectangle) shows nothing.
    if (!texture_ || getContentSize().width == 0 || getContentSize().height == 0) return false;
    if (quadDirty_) updateTexCoords();
    if (transformChanged || quadDirty_) {
        const Size& s = getContentSize();
        float w = s.width, h = s.height;
        quad_.bl.x = m.tx;
        quad_.bl.y = m.ty;
        quad_.br.x = m.a * w + m.tx;
        quad_.br.y = m.b * w + m.ty;
        quad_.tl.x = m.c * h + m.tx;
        quad_.tl.y = m.d * h + m.ty;
        quad_.tr.x = m.a * w + m.c * h + m.tx;
        quad_.tr.y = m.b * w + m.d * h + m.ty;
        quadDirty_ = false;
    }
    if (colorDirty_) {
        const Color3B& c = getDisplayedColor();
        Color4B v{c.r, c.g, c.b, getDisplayedOpacity()};
        quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = v;
        colorDirty_ = false;
    }
    return quad_.bl.color.a != 0;
}

void Sprite::draw(Renderer& renderer, const Affine& transform, bool transformChanged) {
    if (!refreshQuad(transform, transformChanged)) return;
    if (extends_ || spareOnly_)
        renderer.drawExtended(texture_.get(), quad_, blend_, !spareOnly_);
    else
        renderer.drawQuad(texture_.get(), quad_, blend_);
}

}  // namespace lv
