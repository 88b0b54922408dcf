// Rate curves wrapped around a timed action: EaseIn starts slowly and
// accelerates (progress t^rate), EaseOut starts fast and decelerates
// (t^(1/rate)), EaseInOut does both. The duration is the inner action's.
//
//   word->runAction(lv::Sequence::create(
//       lv::EaseOut::create(lv::MoveTo::create(0.6f, {190, 400}), 6),
//       lv::EaseIn::create(lv::MoveTo::create(0.6f, {560, 400}), 6)));
#pragma once

#include "engine/Action.h"

namespace lv {

class EaseRate : public IntervalAction {
public:
    ~EaseRate() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    IntervalAction* getInnerAction() const { return inner_; }
    float getRate() const { return rate_; }

protected:
    EaseRate(IntervalAction* inner, float rate);
    IntervalAction* inner_;  // retained
    float rate_;
};

class EaseIn : public EaseRate {
public:
    static EaseIn* create(IntervalAction* action, float rate);
    void update(float t) override;
    EaseIn* clone() const override;
    // EaseOut of the inner action's reverse.
    EaseRate* reverse() const override;

private:
    using EaseRate::EaseRate;
};

class EaseOut : public EaseRate {
public:
    static EaseOut* create(IntervalAction* action, float rate);
    void update(float t) override;
    EaseOut* clone() const override;
    // EaseIn of the inner action's reverse.
    EaseRate* reverse() const override;

private:
    using EaseRate::EaseRate;
};

class EaseInOut : public EaseRate {
public:
    static EaseInOut* create(IntervalAction* action, float rate);
    void update(float t) override;
    EaseInOut* clone() const override;
    EaseInOut* reverse() const override;

private:
    using EaseRate::EaseRate;
};

}  // namespace lv
