// Actions that move a ProgressBar's percentage over time: ProgressTo from
// wherever the bar is when the action starts, ProgressFromTo between two
// given values. On any other node they do nothing.
//
//   timeBar->runAction(lv::ProgressTo::create(stageTimeLimit, 0));
//   timeBar->runAction(lv::ProgressFromTo::create(2, 0, 100));
#pragma once

#include "engine/Action.h"

namespace lv {

class ProgressFromTo : public IntervalAction {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    void update(float t) override;
    ProgressFromTo* clone() const override;
    // From `to` back to `from`.
    ProgressFromTo* reverse() const override;

protected:
    ProgressFromTo(float duration, float from, float to) : IntervalAction(duration), from_(from), to_(to) {}
    float from_, to_;
};

class ProgressTo : public ProgressFromTo {
public:
    static ProgressTo* create(float duration, float to);
    void startWithTarget(Node* target) override;
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override { return nullptr; }

private:
    ProgressTo(float duration, float to) : ProgressFromTo(duration, 0, to) {}
};

}  // namespace lv
