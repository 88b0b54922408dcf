/*
 * Runs actions that hold other actions. Each composite retains its parts when built and releases
 * them when destroyed. In Sequence, Spawn and Repeat, update(t) turns the fraction back into
 * seconds and hands each part a fraction of its own; RepeatForever has no total length and counts
 * seconds in step() instead. A part that runs to its end gets startWithTarget, updates, update(1)
 * and then stop. Since a part's update may stop the composite that holds it, target_ is checked
 * again before the work goes on.
 */
#include "engine/CompositeActions.h"

#include <algorithm>

#include "engine/Node.h"

namespace lv {

namespace {
std::vector<IntervalAction*> nonNull(const std::vector<IntervalAction*>& actions) {
    std::vector<IntervalAction*> out;
    for (auto* a : actions)
        if (a) out.push_back(a);
    return out;
}

// Fraction of a part that has passed, held within 0 to 1: 0.3 s into a 0.6 s part gives 0.5. A
// part with no length counts as complete, which also avoids a division by zero.
float progress(double local, float duration) {
    if (duration <= 0) return 1;
    return static_cast<float>(std::clamp(local / duration, 0.0, 1.0));
}
}  // namespace

// --- Sequence ---------------------------------------------------------------

Sequence* Sequence::create(const std::vector<IntervalAction*>& actions) {
    auto parts = nonNull(actions);
    double total = 0;
    for (auto* a : parts) total += a->getDuration();
    auto* s = new Sequence(std::move(parts), static_cast<float>(total));
    s->autorelease();
    return s;
}

Sequence::Sequence(std::vector<IntervalAction*> parts, float duration)
    : IntervalAction(duration), parts_(std::move(parts)) {
    // Running sum of the durations: parts of 0.5, 0 and 1 s give ends_ of 0.5, 0.5 and 1.5.
    double end = 0;
    for (auto* a : parts_) {
        a->retain();
        end += a->getDuration();
        ends_.push_back(end);
    }
}

Sequence::~Sequence() {
    for (auto* a : parts_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    current_ = -1;
    currentFinished_ = false;
}

void Sequence::stop() {
    // A part that was never started, or whose final update has already begun, is not stopped here.
    if (current_ >= 0 && !currentFinished_) parts_[current_]->stop();
    current_ = -1;
    IntervalAction::stop();
}

// One call may pass through several parts. With parts of 0.5 s and 1 s and the first one running,
// t = 0.4 means now = 0.6: the first part gets update(1) and stop, the second starts and gets 0.1.
// At t >= 1 every part still to come is started and finished in order, so none is left out after a
// long frame. An empty sequence has last = -1 and does nothing.
void Sequence::update(float t) {
    const int last = static_cast<int>(parts_.size()) - 1;
    const bool finishing = t >= 1;
    const double now = static_cast<double>(t) * duration_;
    while (target_ && last >= 0) {
        if (current_ >= 0) {
            IntervalAction* part = parts_[current_];
            double start = current_ == 0 ? 0 : ends_[current_ - 1];
            // The tolerance lets a part end in this frame when rounding leaves now a hair short of
            // its end.
            if (!finishing && now + kTimeEpsilon < ends_[current_]) {
                part->update(progress(now - start, part->getDuration()));
                return;
            }
            if (!currentFinished_) {
                // Set before the final update, so that a call-back that stops the sequence does
                // not make stop() reach this part in the middle of its own update.
                currentFinished_ = true;
                part->update(1);
                // The part's call-back may have stopped this very sequence.
                if (!target_) return;
                part->stop();
            }
            // current_ stays on the last part, so further updates at the end find it finished and
            // do nothing.
            if (current_ == last) return;
        }
        ++current_;
        currentFinished_ = false;
        parts_[current_]->startWithTarget(target_);
    }
}

Sequence* Sequence::clone() const {
    std::vector<IntervalAction*> copies;
    for (auto* a : parts_) copies.push_back(a->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<IntervalAction*> reversed;
    for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
        IntervalAction* r = (*it)->reverse();
        // Give up as a whole: create() skips null parts, so passing the null on would quietly give
        // a shorter sequence.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// --- Spawn ------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<IntervalAction*>& actions) {
    auto parts = nonNull(actions);
    float longest = 0;
    // The spawn lasts as long as its longest part; with no parts the duration is 0.
    for (auto* a : parts) longest = std::max(longest, a->getDuration());
    auto* s = new Spawn(std::move(parts), longest);
    s->autorelease();
    return s;
}

Spawn::Spawn(std::vector<IntervalAction*> parts, float duration)
    : IntervalAction(duration), parts_(std::move(parts)), finished_(parts_.size(), false) {
    for (auto* a : parts_) a->retain();
}

Spawn::~Spawn() {
    for (auto* a : parts_) a->release();
}

void Spawn::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    for (auto* a : parts_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < parts_.size(); ++i)
        if (!finished_[i]) {
            // Marked before the call, so a nested stop() does not stop the same part twice.
            finished_[i] = true;
            parts_[i]->stop();
        }
    IntervalAction::stop();
}

// Parts share one start time but finish on their own. With parts of 0.5 s and 2 s, t = 0.3 means
// now = 0.6: the first gets update(1) and stop and is skipped from then on, the second gets 0.3.
// The loop also ends once target_ is gone, so no later part is updated after the spawn was
// stopped.
void Spawn::update(float t) {
    const double now = static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < parts_.size() && target_; ++i) {
        if (finished_[i]) continue;
        IntervalAction* part = parts_[i];
        bool done = t >= 1 || now + kTimeEpsilon >= part->getDuration();
        part->update(done ? 1 : progress(now, part->getDuration()));
        // If the update stopped the spawn, stop() has already marked and stopped this part.
        if (done && target_) {
            finished_[i] = true;
            part->stop();
        }
    }
}

Spawn* Spawn::clone() const {
    std::vector<IntervalAction*> copies;
    for (auto* a : parts_) copies.push_back(a->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<IntervalAction*> reversed;
    for (auto* a : parts_) {
        IntervalAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

// --- Repeat -------------------------------------------------------------------

Repeat* Repeat::create(IntervalAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* r = new Repeat(action, times);
    r->autorelease();
    return r;
}

Repeat::Repeat(IntervalAction* inner, unsigned times)
    : IntervalAction(inner->getDuration() * static_cast<float>(times)), inner_(inner), times_(times) {
    inner_->retain();
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    round_ = 0;
    // With times_ 0 the inner action is never started, and update() has no round to run.
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerRunning_) {
        innerRunning_ = false;
        inner_->stop();
    }
    IntervalAction::stop();
}

// Plays every round that the time has reached. An inner action of 0.5 s run 3 times lasts 1.5 s;
// at t = 0.5, now is 0.75, so round 0 is finished, the inner action restarts and gets 0.5 of round
// 1. An inner action with no length goes through all its rounds in one update.
void Repeat::update(float t) {
    const double d = inner_->getDuration();
    const double now = static_cast<double>(t) * duration_;
    while (target_ && round_ < times_) {
        double roundEnd = (round_ + 1) * d;
        if (t < 1 && now + kTimeEpsilon < roundEnd) {
            inner_->update(progress(now - round_ * d, inner_->getDuration()));
            return;
        }
        inner_->update(1);
        // innerRunning_ is still true during that update, so a stop() from inside it has already
        // stopped the inner action.
        if (!target_) return;
        inner_->stop();
        innerRunning_ = false;
        if (++round_ < times_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
    }
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    IntervalAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

// --- RepeatForever --------------------------------------------------------------

RepeatForever* RepeatForever::create(IntervalAction* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever(action);
    r->autorelease();
    return r;
}

RepeatForever::RepeatForever(IntervalAction* inner) : inner_(inner) { inner_->retain(); }

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // target_ tells whether the action runs, so a second stop() leaves the inner action alone.
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    const double d = inner_->getDuration();
    elapsed_ += dt;
    // Handled apart because the loop below would never end: taking 0 off elapsed_ makes no
    // progress.
    if (d <= 0) {
        // A round that takes no time runs once a frame.
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        elapsed_ = 0;
        return;
    }
    // Finishes each round the time has passed and carries the rest over. With d = 0.5, an elapsed_
    // of 0.6 ends the round, leaves 0.1 and gives the new round 0.2.
    while (elapsed_ + kTimeEpsilon >= d) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        // A round may end up to kTimeEpsilon early, which would leave elapsed_ slightly below
        // zero.
        elapsed_ = std::max(0.0, elapsed_ - d);
        inner_->startWithTarget(target_);
    }
    inner_->update(progress(elapsed_, inner_->getDuration()));
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    IntervalAction* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

}  // namespace lv
