// Actions made of actions: one after another (Sequence), side by side
// (Spawn), a number of times (Repeat) and without end (RepeatForever).
//
//   node->runAction(lv::Sequence::create(
//       lv::FadeIn::create(0.3f), lv::DelayTime::create(5),
//       lv::Repeat::create(lv::Sequence::create(lv::FadeOut::create(0.5f),
//                                               lv::FadeIn::create(0.5f)), 3),
//       lv::RemoveSelf::create()));
//   gate->runAction(lv::RepeatForever::create(lv::Animate::create(anim)));
//
// Parts are started in turn as the time reaches them; the time a part leaves
// over in a frame goes to the next part, so a sequence of a 0.6 s move and a
// 0.6 s move ends on frame 72 at 1/60 s. Null parts are skipped, so
// Sequence::create(a, maybeNull, b) is fine.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/Action.h"

namespace lv {

class Sequence : public IntervalAction {
public:
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<IntervalAction*>{static_cast<IntervalAction*>(actions)...});
    }
    static Sequence* create(const std::vector<IntervalAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;

private:
    Sequence(std::vector<IntervalAction*> parts, float duration);
    std::vector<IntervalAction*> parts_;  // retained
    std::vector<double> ends_;            // cumulative end time of each part
    int current_ = -1;                    // the part started last
    bool currentFinished_ = false;
};

class Spawn : public IntervalAction {
public:
    template <class... A>
    static Spawn* create(A*... actions) {
        return create(std::vector<IntervalAction*>{static_cast<IntervalAction*>(actions)...});
    }
    static Spawn* create(const std::vector<IntervalAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    Spawn(std::vector<IntervalAction*> parts, float duration);
    std::vector<IntervalAction*> parts_;  // retained
    std::vector<bool> finished_;
};

class Repeat : public IntervalAction {
public:
    static Repeat* create(IntervalAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    IntervalAction* getInnerAction() const { return inner_; }

private:
    Repeat(IntervalAction* inner, unsigned times);
    IntervalAction* inner_;  // retained
    unsigned times_;
    unsigned round_ = 0;  // the round that runs now
    bool innerRunning_ = false;
};

// Never done; stop it with stopAction or stopActionByTag.
class RepeatForever : public Action {
public:
    static RepeatForever* create(IntervalAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    IntervalAction* getInnerAction() const { return inner_; }

private:
    explicit RepeatForever(IntervalAction* inner);
    IntervalAction* inner_;  // retained
    double elapsed_ = 0;     // within the current round
};

}  // namespace lv
