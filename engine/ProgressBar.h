// A picture drawn as a horizontal bar that fills from its left edge: at p %
// only the left p % of the sprite's picture shows, unstretched. The stage
// timer drains one with a ProgressTo action.
//
//   auto* bar = lv::ProgressBar::create(lv::Sprite::create("ingame/ui_time001.png"));
//   bar->setPosition(190, 700);
//   bar->setPercentage(99.999f);
//   bar->runAction(lv::ProgressTo::create(80, 0));   // empty in 80 s
//
// The content size is the sprite's; the bar anchors at its centre. The
// sprite's tint and opacity show, multiplied by the bar's own.
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace lv {

class ProgressBar : public Node {
public:
    static ProgressBar* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    // Clamped to 0..100.
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }

    void draw(Renderer& renderer, const Affine& transform, bool transformChanged) override;

protected:
    ProgressBar() = default;

private:
    RefPtr<Sprite> sprite_;
    float percent_ = 0;
};

}  // namespace lv
