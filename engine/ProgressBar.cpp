/*
 * Shows part of a sprite by cutting its quad and its texture span to the same fraction.
 * setPercentage() stores the clamped value and calls contentChanged() only when it differs; draw()
 * turns that value into the visible width. A null sprite is accepted at creation, and draw() then
 * returns early.
 */
#include "engine/ProgressBar.h"

#include <algorithm>

#include "engine/Quads.h"

namespace lv {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    auto* bar = new ProgressBar();
    if (bar->initWithSprite(sprite)) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

bool ProgressBar::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    sprite_ = sprite;
    if (sprite) setContentSize(sprite->getContentSize());
    return true;
}

void ProgressBar::setPercentage(float percent) {
    percent = std::clamp(percent, 0.f, 100.f);
    if (percent == percent_) return;
    percent_ = percent;
    contentChanged();
}

void ProgressBar::draw(Renderer& renderer, const Affine& transform, bool) {
    if (!sprite_ || !sprite_->getTexture() || percent_ <= 0) return;
    Size size = getContentSize();
    float f = percent_ / 100;
    TexRect uv = texRectOf(sprite_->getTexture(), sprite_->getTextureRect());
    // At 25 % a span from 0.2 to 0.6 ends at 0.3. The quad's width below must shrink by the same
    // f, or the picture would be squeezed.
    uv.u1 = uv.u0 + (uv.u1 - uv.u0) * f;
    // The sprite's own tint and opacity, under the bar's.
    const Color3B& a = sprite_->getColor();
    const Color3B& b = getDisplayedColor();
    Color4B tint{uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255), uint8_t(a.b * b.b / 255),
                 uint8_t(sprite_->getOpacity() * getDisplayedOpacity() / 255)};
    Quad q = quadFor(transform, Rect(0, 0, size.width * f, size.height), uv, tint);
    renderer.drawQuad(sprite_->getTexture(), q, sprite_->getBlendFunc());
}

}  // namespace lv
