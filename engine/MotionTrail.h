// A ribbon that follows a moving node and fades behind it: every time the
// trail's position is set it records a point (at least `minSegment` from the
// last one), and each point fades out over `fade` seconds.
//
//   auto* trail = lv::MotionTrail::create(1.0f, 1, 2, {255, 122, 33}, "white.png");
//   layer->addChild(trail, 1);
//   ...every frame: trail->setPosition(figure->getPosition());
//
// Points are kept in the parent's space, so the ribbon stays where it was
// drawn while the node moves on. The newest end is opaque, the oldest
// transparent. A missing texture draws with plain white.
#pragma once

#include <deque>
#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace lv {

class MotionTrail : public Node {
public:
    static MotionTrail* create(float fade, float minSegment, float width, const Color3B& color,
                               const std::string& textureFile);
    static MotionTrail* createWithTexture(float fade, float minSegment, float width, const Color3B& color,
                                          Texture* texture);
    bool initWithFade(float fade, float minSegment, float width, const Color3B& color, Texture* texture);

    void setPosition(const Vec2& p) override;
    using Node::setPosition;
    // Forgets every point: the next position starts a new ribbon.
    void reset();
    std::size_t pointCount() const { return points_.size(); }
    float getFadeTime() const { return fade_; }
    float getStrokeWidth() const { return width_; }
    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        contentChanged();
    }

    void onEnter() override;
    void onExit() override;
    // Ages the points by dt and drops those that have faded.
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& transform, bool transformChanged) override;

protected:
    MotionTrail() = default;

private:
    struct Point {
        Vec2 at;
        float age = 0;
    };
    std::deque<Point> points_;
    float fade_ = 1, minSegment_ = 1, width_ = 2;
    RefPtr<Texture> texture_;
    BlendFunc blend_;
    std::vector<Vertex> strip_;
};

}  // namespace lv
