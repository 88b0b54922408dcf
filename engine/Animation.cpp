#include "engine/Animation.h"

namespace lv {

Animation* Animation::create(float delayPerFrame, unsigned loops) {
    return create(std::vector<SpriteFrame*>{}, delayPerFrame, loops);
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops) {
    auto* a = new Animation();
    for (auto* f : frames)
        if (f) a->frames_.emplace_back(f);
    a->delay_ = delayPerFrame;
    a->loops_ = loops;
    a->autorelease();
    return a;
}

void Animation::addFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

void Animation::addFrame(const std::string& file) { addFrame(SpriteFrame::create(file)); }

void Animation::addFrame(const std::string& file, const Rect& rect) { addFrame(SpriteFrame::create(file, rect)); }

// 8 frames at 0.08 s for 1 loop last 0.64 s; an empty list or zero loops gives 0.
float Animation::getDuration() const {
    return static_cast<float>(frames_.size()) * delay_ * static_cast<float>(loops_);
}

}  // namespace lv
