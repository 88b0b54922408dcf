// Frame-driven timers: per-frame updates, interval callbacks with a repeat
// count and an initial delay, and one-shot delays. Time advances only with the
// frame time the director passes to update(), so a test stepping 1/60 s frames
// sees every timer fire on an exact frame.
//
// Nodes use it through Node::schedule*, which key timers by the node; other
// owners (the game's singletons) pass any stable pointer as the target and
// describe the timer with a TimerSpec:
//
//   auto& s = lv::Director::instance().getScheduler();
//   s.schedule([](float) { switchScene(); }, this, "switch", lv::TimerSpec::once());  // next frame
//   s.schedule(tick, this, "tick", {.interval = 1, .repeat = 9, .delay = 2});
//   s.unscheduleAllForTarget(this);
//
// A timer added or replaced while the scheduler is running its callbacks first
// counts time on the next update. Removing timers inside a callback is safe.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lv {

class Ref;

// When a timer fires: after `delay` seconds (after `interval` when delay is
// 0), then every `interval` seconds (0: every frame) `repeat` more times
// (kForever: until unscheduled). The default fires every frame until
// unscheduled. paused: it starts paused with its target (see pauseTarget).
// keepAlive, when given, is retained around each call so that the callback
// may remove its own owner.
struct TimerSpec {
    static constexpr unsigned kForever = UINT_MAX;
    float interval = 0;
    unsigned repeat = kForever;
    float delay = 0;
    bool paused = false;
    Ref* keepAlive = nullptr;

    // Once, after `delay` seconds (0: on the next update).
    static constexpr TimerSpec once(float delay = 0) { return {0, 0, delay}; }
    // Every `interval` seconds until unscheduled.
    static constexpr TimerSpec every(float interval) { return {interval}; }
};

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kForever = TimerSpec::kForever;

    // cb(dt) at the TimerSpec's delay, interval and repeat count. A timer of
    // the same target and key is replaced.
    void schedule(Callback cb, const void* target, const std::string& key, const TimerSpec& spec = {});
    // cb(dt) every frame, before the timers; in the order of scheduling.
    void scheduleUpdate(Callback cb, const void* target, bool paused = false, Ref* keepAlive = nullptr);
    void unscheduleUpdate(const void* target);
    // Looking a timer up by its key copies nothing: a check every frame
    // costs no allocation.
    void unschedule(const void* target, std::string_view key);
    bool isScheduled(const void* target, std::string_view key) const;
    bool isUpdateScheduled(const void* target) const;
    // Every timer and the update of the target.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // A paused target's timers and update keep their progress and do not
    // advance until resumed.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // One frame: every update, then every due timer.
    void update(float dt);
    // Seconds until a callback is next due: 0 when one runs every frame
    // (an update, a timer of interval 0 past its delay), infinity when none
    // is scheduled or all are paused. The director waits that long between
    // frames that draw nothing.
    double secondsUntilNextCall() const;

    std::size_t timerCount() const;

private:
    struct Timer {
        Callback cb;
        const void* target = nullptr;
        std::string key;
        Ref* keepAlive = nullptr;
        float interval = 0;
        unsigned callsLeft = 0;  // kForever: no end
        float delay = 0;
        double elapsed = 0;
        bool delayPending = false;
        bool removed = false;
        bool isUpdate = false;
    };
    template <class F>
    void forEach(F&& fn);
    Timer* find(const void* target, std::string_view key, bool isUpdate);
    const Timer* find(const void* target, std::string_view key, bool isUpdate) const;
    void add(Timer t);
    void fire(Timer& t, float dt);
    void compact();

    std::vector<Timer> updates_;
    std::vector<Timer> timers_;
    std::vector<Timer> pending_;  // added while running callbacks
    std::unordered_set<const void*> pausedTargets_;
    bool running_ = false;
};

}  // namespace lv
