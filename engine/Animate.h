// Frame animation: shows the frames of an lv::Animation on a sprite, each for
// the animation's delay (Animation.h has an example). Frame i is shown from
// i x delay on, so the last frame stays for a full delay before the action
// ends; a restoring animation then shows the sprite's original frame again.
#pragma once

#include "engine/Action.h"
#include "engine/Animation.h"

namespace lv {

class Sprite;

class Animate : public IntervalAction {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    // The frames in the opposite order.
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_.get(); }
    // The frame index shown last (-1 before the first).
    int getCurrentFrameIndex() const { return shown_; }

private:
    explicit Animate(Animation* animation);
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;
};

}  // namespace lv
