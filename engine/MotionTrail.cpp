#include "engine/MotionTrail.h"

#include <algorithm>
#include <cmath>

namespace lv {

MotionTrail* MotionTrail::create(float fade, float minSegment, float width, const Color3B& color,
                                 const std::string& textureFile) {
    return createWithTexture(fade, minSegment, width, color, TextureCache::instance().get(textureFile));
}

MotionTrail* MotionTrail::createWithTexture(float fade, float minSegment, float width,
                                            const Color3B& color, Texture* texture) {
    auto* t = new MotionTrail();
    if (t->initWithFade(fade, minSegment, width, color, texture)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool MotionTrail::initWithFade(float fade, float minSegment, float width, const Color3B& color,
                               Texture* texture) {
    if (!Node::init()) return false;
    fade_ = fade > 0 ? fade : 1;
    minSegment_ = std::max(0.f, minSegment);
    width_ = width;
    texture_ = texture;
    setColor(color);
    return true;
}

void MotionTrail::setPosition(const Vec2& p) {
    Node::setPosition(p);
    if (!points_.empty() && points_.back().at.distance(p) < minSegment_) return;
    points_.push_back({p, 0});
}

void MotionTrail::reset() { points_.clear(); }

void MotionTrail::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionTrail::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void MotionTrail::update(float dt) {
    for (Point& p : points_) p.age += dt;
    while (!points_.empty() && points_.front().age >= fade_) points_.pop_front();
}

void MotionTrail::draw(Renderer& renderer, const Affine& transform, bool) {
    if (points_.size() < 2) return;
    // Points are in the parent's space: undo the trail's own placement.
    Affine toTarget = transform * getNodeToParentTransform().inverse();
    Color3B c = getDisplayedColor();
    float opacity = getDisplayedOpacity() / 255.f;
    float half = width_ / 2;
    strip_.clear();
    size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
        // The direction along the ribbon at this point, from its neighbours.
        Vec2 a = points_[i == 0 ? 0 : i - 1].at, b = points_[i + 1 < n ? i + 1 : i].at;
        Vec2 d = b - a;
        float len = d.length();
        Vec2 normal = len > 0 ? Vec2{-d.y / len, d.x / len} : Vec2{0, 1};
        float life = 1 - points_[i].age / fade_;
        auto alpha = uint8_t(std::clamp(life * opacity, 0.f, 1.f) * 255 + 0.5f);
        Color4B col{c.r, c.g, c.b, alpha};
        float v = n > 1 ? float(i) / float(n - 1) : 0;
        Vec2 p = toTarget.apply(points_[i].at + normal * half);
        Vec2 q = toTarget.apply(points_[i].at - normal * half);
        strip_.push_back({p.x, p.y, 0, v, col});
        strip_.push_back({q.x, q.y, 1, v, col});
    }
    renderer.drawTriangleStrip(texture_ ? texture_.get() : TextureCache::instance().white(),
                               strip_.data(), int(strip_.size()), blend_);
}

}  // namespace lv
