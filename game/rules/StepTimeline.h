// StepTimeline: a chain of timed steps, advanced by frame time. A corridor
// run is one step per cell, the start of a game two slides of 0.6 s.
//
//   StepTimeline run;
//   run.start(7, 0.1f);              // seven cells of 0.1 s
//   int reached = run.advance(dt);   // steps complete so far
//   if (run.done()) ...
//
// The arithmetic is that of the game's timed actions, so that a step ends on
// the very frame the animation showing it does: the time is summed in double
// precision, turned into the chain's share of its whole length in single
// precision, and a step counts as complete within a microsecond of its end.
// Summed frame times therefore never drift however long the chain.
#pragma once

#include <vector>

class StepTimeline {
public:
    static constexpr double kTimeEpsilon = 1e-6;

    // `count` steps of `seconds` each, from now.
    void start(int count, float seconds);
    // Steps of the given lengths, from now.
    void start(const std::vector<float>& seconds);
    void clear();

    // Adds dt of frame time; returns how many steps are complete.
    int advance(float dt);
    int reached() const { return reached_; }
    int count() const { return int(ends_.size()); }
    bool done() const { return !ends_.empty() && reached_ == count(); }
    bool active() const { return !ends_.empty() && !done(); }
    // How far into step `reached()` the chain is, 0 .. 1 (1 once done).
    float stepProgress() const;

private:
    std::vector<double> ends_;
    std::vector<float> lengths_;
    float total_ = 0.0f;
    double elapsed_ = 0.0;
    double now_ = 0.0;
    int reached_ = 0;
};
