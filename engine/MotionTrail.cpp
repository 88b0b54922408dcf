#include "engine/MotionTrail.h"

#include <algorithm>
#include <cmath>

namespace lv {

MotionTrail* MotionTrail::create(float fade, float minSegment, float width, const Color3B& color,
                                 const std::string& textureFile) {
    return createWithTexture(fade, minSegment, width, color, TextureCache::instance().get(textureFile));
}

MotionTrail* MotionTrail::createWithTexture(float fade, float minSegment, float width, const Color3B& color,
                                            Texture* texture) {
    auto* t = new MotionTrail();
    if (t->initWithFade(fade, minSegment, width, color, texture)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool MotionTrail::initWithFade(float fade, float minSegment, float width, const Color3B& color, Texture* texture) {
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

void MotionTrail::reset() {
    points_.clear();
    contentChanged();
}

void MotionTrail::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void MotionTrail::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void MotionTrail::update(float dt) {
    // Every point fades with its age.
    if (!points_.empty()) contentChanged();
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
    auto unit = [](Vec2 d, Vec2& out) {
        float len = d.length();
        if (len <= 0) return false;
        out = d * (1 / len);
        return true;
    };
    auto dot = [](Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; };
    for (size_t i = 0; i < n; ++i) {
        // The ribbon's edges meet in a mitre on the bisector of the two
        // segments at the point, whatever their lengths (a figure that jumps
        // a cell after small steps). Turning back more sharply than 120
        // degrees (a dead end), where a mitre would grow past twice the
        // width, the edges keep the incoming segment's width instead.
        Vec2 in, out;
        bool hasIn = i > 0 && unit(points_[i].at - points_[i - 1].at, in);
        bool hasOut = i + 1 < n && unit(points_[i + 1].at - points_[i].at, out);
        Vec2 along = hasIn ? in : hasOut ? out : Vec2{1, 0};
        float stretch = 1;
        if (hasIn && hasOut) {
            Vec2 mid;
            if (unit(in + out, mid) && dot(mid, in) >= 0.5f) {
                stretch = 1 / dot(mid, in);
                along = mid;
            }
        }
        Vec2 normal = Vec2{-along.y, along.x} * (half * stretch);
        float life = 1 - points_[i].age / fade_;
        auto alpha = uint8_t(std::lround(std::clamp(life * opacity, 0.f, 1.f) * 255));
        Color4B col{c.r, c.g, c.b, alpha};
        float v = n > 1 ? float(i) / float(n - 1) : 0;
        Vec2 p = toTarget.apply(points_[i].at + normal);
        Vec2 q = toTarget.apply(points_[i].at - normal);
        strip_.push_back({p.x, p.y, 0, v, col});
        strip_.push_back({q.x, q.y, 1, v, col});
    }
    renderer.drawTriangleStrip(texture_ ? texture_.get() : TextureCache::instance().white(), strip_.data(),
                               int(strip_.size()), blend_);
}

}  // namespace lv
