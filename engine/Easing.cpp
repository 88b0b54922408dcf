/*
 * Wraps an interval action and bends its time: the wrapper has the same duration, but update()
 * passes t to the inner action through a power curve. EaseRate retains the inner action and
 * forwards start and stop, while the derived classes supply the curves.
 */
#include "engine/Easing.h"

#include <cmath>

namespace lv {

EaseRate::EaseRate(IntervalAction* inner, float rate)
    : IntervalAction(inner->getDuration()), inner_(inner), rate_(rate) {
    inner_->retain();
}

EaseRate::~EaseRate() { inner_->release(); }

void EaseRate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseRate::stop() {
    // Forwarded just while running, so a repeated stop() does not reach the inner action.
    if (target_) inner_->stop();
    IntervalAction::stop();
}

EaseIn* EaseIn::create(IntervalAction* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseIn(action, rate);
    e->autorelease();
    return e;
}
// Slow start: with rate 2, t = 0.5 gives 0.25. The end is passed as exactly 1.
void EaseIn::update(float t) { inner_->update(t >= 1 ? 1 : std::pow(t, rate_)); }
EaseIn* EaseIn::clone() const { return create(inner_->clone(), rate_); }
// A slow start played backwards is a slow finish, hence the other class.
EaseRate* EaseIn::reverse() const {
    IntervalAction* r = inner_->reverse();
    return r ? static_cast<EaseRate*>(EaseOut::create(r, rate_)) : nullptr;
}

EaseOut* EaseOut::create(IntervalAction* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseOut(action, rate);
    e->autorelease();
    return e;
}
// The inverse curve: with rate 2, t = 0.25 gives 0.5. A rate of 0 would divide by zero.
void EaseOut::update(float t) { inner_->update(t >= 1 ? 1 : std::pow(t, 1 / rate_)); }
EaseOut* EaseOut::clone() const { return create(inner_->clone(), rate_); }
EaseRate* EaseOut::reverse() const {
    IntervalAction* r = inner_->reverse();
    return r ? static_cast<EaseRate*>(EaseIn::create(r, rate_)) : nullptr;
}

EaseInOut* EaseInOut::create(IntervalAction* action, float rate) {
    if (!action) return nullptr;
    auto* e = new EaseInOut(action, rate);
    e->autorelease();
    return e;
}
void EaseInOut::update(float t) {
    if (t >= 1) {
        inner_->update(1);
        return;
    }
    float u = t * 2;
    // Two mirrored halves that meet at 0.5: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875. This symmetry lets reverse() keep the same class.
    inner_->update(u < 1 ? 0.5f * std::pow(u, rate_) : 1 - 0.5f * std::pow(2 - u, rate_));
}
EaseInOut* EaseInOut::clone() const { return create(inner_->clone(), rate_); }
EaseInOut* EaseInOut::reverse() const {
    IntervalAction* r = inner_->reverse();
    return r ? create(r, rate_) : nullptr;
}

}  // namespace lv
