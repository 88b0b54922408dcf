#include "game/rules/StepTimeline.h"

#include <algorithm>

void StepTimeline::start(int count, float seconds) {
    start(std::vector<float>(std::size_t(std::max(0, count)), seconds));
}

void StepTimeline::start(const std::vector<float>& seconds) {
    lengths_ = seconds;
    ends_.clear();
    double end = 0.0;
    for (float s : lengths_) {
        end += double(std::max(0.0f, s));
        ends_.push_back(end);
    }
    total_ = float(end);
    elapsed_ = 0.0;
    now_ = 0.0;
    reached_ = 0;
}

void StepTimeline::clear() { start(std::vector<float>{}); }

int StepTimeline::advance(float dt) {
    if (ends_.empty() || done()) return reached_;
    elapsed_ += dt;
    float t = 1.0f;
    if (total_ > 0.0f && elapsed_ + kTimeEpsilon < total_) t = float(std::clamp(elapsed_ / double(total_), 0.0, 1.0));
    const bool finishing = t >= 1.0f;
    now_ = double(t) * double(total_);
    while (reached_ < count() && (finishing || now_ + kTimeEpsilon >= ends_[std::size_t(reached_)])) ++reached_;
    return reached_;
}

float StepTimeline::stepProgress() const {
    if (ends_.empty() || done()) return 1.0f;
    const std::size_t i = std::size_t(reached_);
    const double begin = i == 0 ? 0.0 : ends_[i - 1];
    const double length = ends_[i] - begin;
    if (length <= 0.0) return 1.0f;
    return float(std::clamp((now_ - begin) / length, 0.0, 1.0));
}
