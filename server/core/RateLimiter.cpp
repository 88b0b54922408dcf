#include "server/core/RateLimiter.h"

#include <algorithm>
#include <cmath>

RateLimiter::RateLimiter(double rate, double burst) : rate_(std::max(rate, 1e-6)), burst_(std::max(burst, 1.0)) {}

void RateLimiter::refill(Bucket& b, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - b.at).count();
    if (seconds > 0) b.tokens = std::min(burst_, b.tokens + seconds * rate_);
    b.at = std::max(b.at, now);
}

void RateLimiter::forgetIdle(Clock::time_point now) {
    const auto full = std::chrono::duration<double>(burst_ / rate_);
    if (now - lastSweep_ < std::chrono::seconds(10)) return;
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        if (now - it->second.at > full)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

bool RateLimiter::take(const std::string& key, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    forgetIdle(now);
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    refill(b, now);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

int RateLimiter::retryAfter(const std::string& key, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) return 1;
    refill(it->second, now);
    const double missing = std::max(0.0, 1.0 - it->second.tokens);
    return std::max(1, static_cast<int>(std::ceil(missing / rate_)));
}
