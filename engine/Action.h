// Actions change a node over time: moves, fades, scales, call-backs and their
// sequences. This header holds the base classes; the concrete actions are in
// IntervalActions.h (move, rotate, scale, fade, tint, delay), InstantActions.h
// (call-backs, show, hide, remove), CompositeActions.h (sequence, spawn,
// repeat), Easing.h, SplineActions.h and Animate.h.
//
//   node->runAction(lv::Sequence::create(
//       lv::EaseOut::create(lv::MoveTo::create(0.6f, {190, 400}), 6),
//       lv::DelayTime::create(0.5f),
//       lv::CallFunc::create([this] { setTouchable(nullptr, true); })));
//
// Timing is exact at fixed frame steps: an action of duration d that is
// stepped with 1/60 s finishes on the frame where the summed frame time
// reaches d (within a microsecond), and composite actions hand the time left
// over in that frame to the next action, so chained timings never drift.
//
// Actions are created with one reference in the autorelease pool, like nodes;
// runAction retains the action until it finishes or is stopped.
#pragma once

#include "engine/Ref.h"

namespace lv {

class Node;

class Action : public Ref {
public:
    static constexpr int kNoTag = -1;
    // Slack for comparing summed frame times with durations.
    static constexpr double kTimeEpsilon = 1e-6;

    // Binds the action to its node and resets its progress.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped; the target is forgotten.
    virtual void stop();
    // Advances by dt seconds of frame time (called by the action manager).
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // A fresh copy that has not started.
    virtual Action* clone() const = 0;
    // The action that undoes this one, or nullptr when there is none
    // (absolute actions like MoveTo have no reverse).
    virtual Action* reverse() const = 0;

    Node* getTarget() const { return target_; }
    // The node the action was first started on (kept after stop).
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kNoTag;
};

// An action with a known duration, driven by its progress t in [0, 1].
class IntervalAction : public Action {
public:
    float getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Sets the state at progress t (0 at the start, 1 at the end). Composite
    // actions call this directly on their parts.
    virtual void update(float t) = 0;

    IntervalAction* clone() const override = 0;
    IntervalAction* reverse() const override = 0;

protected:
    explicit IntervalAction(float duration);
    float duration_ = 0;
    double elapsed_ = 0;
    bool firstStep_ = true;
};

// An interval action of duration 0: it acts once, on its first step.
class InstantAction : public IntervalAction {
public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    InstantAction* clone() const override = 0;
    InstantAction* reverse() const override = 0;

protected:
    InstantAction() : IntervalAction(0) {}
    // The instant's effect.
    virtual void execute() = 0;
    bool executed_ = false;
};

}  // namespace lv
