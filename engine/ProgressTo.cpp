/*
 * Interpolates linearly between two percentages and hands each step to the bar's setPercentage(),
 * which clamps it. The target is cast on every update, so a node of another kind is left alone.
 */
#include "engine/ProgressTo.h"

#include "engine/ProgressBar.h"

namespace lv {

ProgressFromTo* ProgressFromTo::create(float duration, float from, float to) {
    auto* a = new ProgressFromTo(duration, from, to);
    a->autorelease();
    return a;
}

void ProgressFromTo::update(float t) {
    if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }

ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }

ProgressTo* ProgressTo::create(float duration, float to) {
    auto* a = new ProgressTo(duration, to);
    a->autorelease();
    return a;
}

void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    // The constructor leaves from_ at 0, so the real start is read here, before update() uses it:
    // a bar at 80 heading for 0 stands at 40 when t is 0.5.
    if (auto* bar = dynamic_cast<ProgressBar*>(target)) from_ = bar->getPercentage();
}

ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

}  // namespace lv
