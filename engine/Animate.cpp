#include "engine/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"

namespace lv {

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}

Animate::Animate(Animation* animation) : IntervalAction(animation->getDuration()), animation_(animation) {}

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    // No frame has index -1, so the first update sets the sprite even for frame 0.
    shown_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite && animation_->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr;
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target_); sprite && original_) sprite->setSpriteFrame(original_.get());
    original_.reset();
    IntervalAction::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const long perLoop = static_cast<long>(frames.size());
    // Zero loops count as one here. With 4 frames and 2 loops total is 8, so t = 0.6 gives index
    // 4, which is frame 0 of the second loop.
    const long total = perLoop * static_cast<long>(std::max(1u, animation_->getLoops()));
    // Frame i shows from i x delay on; the small bias keeps a frame boundary
    // reached by summed 1/60 s steps on the frame it belongs to.
    long index = static_cast<long>(std::floor(static_cast<double>(t) * total + 1e-4));
    // At t = 1 the index equals total; unclamped it would wrap round to frame 0.
    if (index >= total) index = total - 1;
    int frame = static_cast<int>(index % perLoop);
    if (frame != shown_) {
        shown_ = frame;
        sprite->setSpriteFrame(frames[frame].get());
    }
}

// The new Animation shares the SpriteFrame objects but has its own list, so adding frames to one
// leaves the other alone.
Animate* Animate::clone() const {
    auto* a = Animation::create(animation_->getDelayPerFrame(), animation_->getLoops());
    for (auto& f : animation_->getFrames()) a->addFrame(f.get());
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a);
}

Animate* Animate::reverse() const {
    auto* a = Animation::create(animation_->getDelayPerFrame(), animation_->getLoops());
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) a->addFrame(it->get());
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a);
}

}  // namespace lv
