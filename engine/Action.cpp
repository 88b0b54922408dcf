#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace lv {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

IntervalAction::IntervalAction(float duration) : duration_(std::max(0.0f, duration)) {}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstStep_ = true;
}

void IntervalAction::step(float dt) {
    // Without this flag an action of duration 0 would count as done before its first step.
    firstStep_ = false;
    elapsed_ += dt;
    float t = 1;
    if (duration_ > 0 && elapsed_ + kTimeEpsilon < duration_)
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    update(t);
}

bool IntervalAction::isDone() const { return !firstStep_ && elapsed_ + kTimeEpsilon >= duration_; }

void InstantAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    executed_ = false;
}

// Later updates do nothing until startWithTarget clears executed_, so a restarted action acts
// again.
void InstantAction::update(float) {
    if (executed_ || !target_) return;
    executed_ = true;
    execute();
}

}  // namespace lv
