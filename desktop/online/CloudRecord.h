// The player's record kept by the games service (GET and PUT
// /v1/me/record): online wins and losses and the unlocked achievements.
// The service keeps the larger counts and the union of the achievements, so
// the record only grows wherever it is sent from; what comes back is handed
// to the game as request 58's answer and as confirmed achievements.
//
//   CloudRecord cloud(client);
//   cloud.setOnRecord([&](const CloudRecord::Record& r) { ... java2cppInt2 58 ... });
//   cloud.pull();                   // at sign-in
//   cloud.push(wins, losses, {30, 31, 47});   // after request 56 or an unlock
//   cloud.poll();                   // every frame: sends what waits, retries
//
// At most one request is in flight; pushes that come meanwhile are merged
// into the next. A push that fails is sent again (2 s, doubling up to five
// minutes) until the service has taken it.
#pragma once

#include <chrono>
#include <functional>
#include <set>

#include "desktop/online/OnlineClient.h"

class CloudRecord {
public:
    struct Record {
        int wins = 0;
        int losses = 0;
        std::set<int> achievements;
    };
    using Clock = std::chrono::steady_clock;

    explicit CloudRecord(OnlineClient& client);

    void pull();
    void push(int wins, int losses, const std::set<int>& achievements);
    void poll();
    bool hasUnsent() const { return dirty_; }

    void setOnRecord(std::function<void(const Record&)> onRecord) { onRecord_ = std::move(onRecord); }
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    // The record in an answer, with counts and codes kept within the
    // contract's ranges; false when it is not one.
    static bool read(const Json::Value& answer, Record& out);
    static bool isAchievementCode(int code);

private:
    void answered(const OnlineClient::Answer& a);

    OnlineClient& client_;
    Record pending_;
    bool dirty_ = false;
    bool pullWanted_ = false;
    unsigned inFlight_ = 0;
    int failures_ = 0;
    Clock::time_point next_{};
    std::function<Clock::time_point()> now_;
    std::function<void(const Record&)> onRecord_;
};
