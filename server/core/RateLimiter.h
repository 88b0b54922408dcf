// Token buckets by key (an address, a player): each key may spend `rate`
// a second on average and `burst` at once. Buckets idle long enough to be
// full again are forgotten, so the table stays as small as the set of
// recent clients. Thread-safe.
//
//   RateLimiter perAddress(20, 60);
//   if (!perAddress.take("127.0.0.1")) answer429(perAddress.retryAfter("127.0.0.1"));
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double rate, double burst);

    bool take(const std::string& key, Clock::time_point now = Clock::now());
    // Whole seconds until one more would be allowed (at least 1).
    int retryAfter(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void refill(Bucket& b, Clock::time_point now) const;
    void forgetIdle(Clock::time_point now);

    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastSweep_{};
};
