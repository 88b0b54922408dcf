// A list of sprite frames shown one after another, each for the same delay;
// run it on a sprite with lv::Animate (Animate.h).
//
//   auto* anim = lv::Animation::create(0.08f);
//   for (int i = 0; i < 8; ++i)
//       anim->addFrame("ingame/gate_r00" + std::to_string(i) + ".png", {0, 0, 39, 39});
//   gate->runAction(lv::RepeatForever::create(lv::Animate::create(anim)));
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/Types.h"

namespace lv {

class Animation : public Ref {
public:
    static Animation* create(float delayPerFrame, unsigned loops = 1);
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerFrame, unsigned loops = 1);

    void addFrame(SpriteFrame* frame);
    void addFrame(const std::string& file);
    void addFrame(const std::string& file, const Rect& rect);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerFrame() const { return delay_; }
    void setDelayPerFrame(float d) { delay_ = d; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Put the sprite's frame from before the animation back when it ends.
    void setRestoreOriginalFrame(bool on) { restore_ = on; }
    bool getRestoreOriginalFrame() const { return restore_; }
    // frames x delay x loops.
    float getDuration() const;

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

}  // namespace lv
