#include "engine/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/Action.h"
#include "engine/Ref.h"

namespace lv {

template <class F>
void Scheduler::forEach(F&& fn) {
    for (auto& t : updates_) fn(t);
    for (auto& t : timers_) fn(t);
    for (auto& t : pending_) fn(t);
}

Scheduler::Timer* Scheduler::find(const void* target, std::string_view key, bool isUpdate) {
    Timer* found = nullptr;
    forEach([&](Timer& t) {
        if (!t.removed && t.target == target && t.isUpdate == isUpdate && (isUpdate || t.key == key)) found = &t;
    });
    return found;
}

const Scheduler::Timer* Scheduler::find(const void* target, std::string_view key, bool isUpdate) const {
    return const_cast<Scheduler*>(this)->find(target, key, isUpdate);
}

void Scheduler::add(Timer t) {
    if (running_)
        pending_.push_back(std::move(t));
    else if (t.isUpdate)
        updates_.push_back(std::move(t));
    else
        timers_.push_back(std::move(t));
}

void Scheduler::schedule(Callback cb, const void* target, const std::string& key, const TimerSpec& spec) {
    if (!cb) return;
    if (Timer* old = find(target, key, false)) old->removed = true;
    Timer t;
    t.cb = std::move(cb);
    t.target = target;
    t.key = key;
    t.keepAlive = spec.keepAlive;
    t.interval = std::max(0.0f, spec.interval);
    t.callsLeft = spec.repeat == kForever ? kForever : spec.repeat + 1;
    t.delay = std::max(0.0f, spec.delay);
    t.delayPending = t.delay > 0;
    if (spec.paused) pausedTargets_.insert(target);
    add(std::move(t));
}

void Scheduler::scheduleUpdate(Callback cb, const void* target, bool paused, Ref* keepAlive) {
    if (!cb) return;
    if (Timer* old = find(target, "", true)) old->removed = true;
    Timer t;
    t.cb = std::move(cb);
    t.target = target;
    t.keepAlive = keepAlive;
    t.callsLeft = kForever;
    t.isUpdate = true;
    if (paused) pausedTargets_.insert(target);
    add(std::move(t));
}

void Scheduler::unscheduleUpdate(const void* target) {
    if (Timer* t = find(target, "", true)) t->removed = true;
}

void Scheduler::unschedule(const void* target, std::string_view key) {
    if (Timer* t = find(target, key, false)) t->removed = true;
}

bool Scheduler::isScheduled(const void* target, std::string_view key) const {
    return find(target, key, false) != nullptr;
}

bool Scheduler::isUpdateScheduled(const void* target) const { return find(target, "", true) != nullptr; }

void Scheduler::unscheduleAllForTarget(const void* target) {
    forEach([&](Timer& t) {
        if (t.target == target) t.removed = true;
    });
    // Without this, anything scheduled later for the same pointer would start out paused.
    pausedTargets_.erase(target);
    // Compacting during update() would shift entries under its index and could destroy the
    // callback now running.
    if (!running_) compact();
}

void Scheduler::unscheduleAll() {
    forEach([](Timer& t) { t.removed = true; });
    pausedTargets_.clear();
    if (!running_) compact();
}

void Scheduler::pauseTarget(const void* target) { pausedTargets_.insert(target); }
void Scheduler::resumeTarget(const void* target) { pausedTargets_.erase(target); }
bool Scheduler::isTargetPaused(const void* target) const { return pausedTargets_.count(target) != 0; }

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    const_cast<Scheduler*>(this)->forEach([&](Timer& t) { n += t.removed ? 0 : 1; });
    return n;
}

void Scheduler::fire(Timer& t, float dt) {
    // Counted down before the call, so during its last call a timer already reads as unscheduled.
    if (t.callsLeft != kForever && --t.callsLeft == 0) t.removed = true;
    RefPtr<Ref> keep(t.keepAlive);
    // The callback may replace or remove its own timer; the stored function
    // stays alive until the next compaction, so calling it in place is safe.
    t.cb(dt);
}

void Scheduler::update(float dt) {
    running_ = true;
    // Both vectors only grow through pending_ while running, so the indices
    // and references below stay valid across callbacks.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        Timer& t = updates_[i];
        if (t.removed || isTargetPaused(t.target)) continue;
        fire(t, dt);
    }
    // Summed frame times can land just short of a due time; the tolerance fires the timer on that
    // frame instead of the next.
    const double eps = Action::kTimeEpsilon;
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.removed || isTargetPaused(t.target)) continue;
        t.elapsed += dt;
        if (t.delayPending) {
            if (t.elapsed + eps < t.delay) continue;
            // Time beyond the delay counts towards the first interval: delay 2 with 2.25 elapsed
            // leaves 0.25. max() covers firing slightly early, within the tolerance.
            t.elapsed = std::max(0.0, t.elapsed - t.delay);
            t.delayPending = false;
            fire(t, t.delay);
            // An every-frame timer continues from the next frame.
            if (t.interval <= 0) {
                t.elapsed = 0;
                continue;
            }
        } else if (t.interval <= 0) {
            float passed = static_cast<float>(t.elapsed);
            t.elapsed = 0;
            fire(t, passed);
            continue;
        }
        // Several intervals may fit into one long frame.
        while (!t.removed && !isTargetPaused(t.target) && t.elapsed + eps >= t.interval) {
            t.elapsed = std::max(0.0, t.elapsed - t.interval);
            fire(t, t.interval);
        }
    }
    running_ = false;
    compact();
}

double Scheduler::secondsUntilNextCall() const {
    double next = std::numeric_limits<double>::infinity();
    auto consider = [&](const Timer& t) {
        if (t.removed || isTargetPaused(t.target)) return;
        if (t.isUpdate) {
            next = 0;
            return;
        }
        const double due = t.delayPending ? t.delay : t.interval;
        next = std::min(next, std::max(0.0, due - t.elapsed));
    };
    for (const Timer& t : updates_) consider(t);
    for (const Timer& t : timers_) consider(t);
    for (const Timer& t : pending_) consider(t);
    return next;
}

void Scheduler::compact() {
    auto gone = [](const Timer& t) { return t.removed; };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), gone), updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), gone), timers_.end());
    std::vector<Timer> fresh;
    fresh.swap(pending_);
    // An entry added and removed within the same frame is dropped here without ever running.
    for (auto& t : fresh)
        if (!t.removed) (t.isUpdate ? updates_ : timers_).push_back(std::move(t));
}

}  // namespace lv
