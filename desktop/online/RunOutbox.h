// Runs waiting for the games service: the replay of each new best game,
// kept as a file in the outbox folder (one "<submission>.run" a run, written
// atomically) until the service has answered it for good, and sent again
// after every failure to reach it, under the same submission id, so that a
// run the service took but whose answer was lost is not counted twice.
//
//   RunOutbox outbox(client, dataDir + "outbox/");
//   outbox.setOnVerdict([](const RunOutbox::Verdict& v) { ... v.accepted, v.answer ... });
//   outbox.add(replayBytes);   // the run is safe on disk from here on
//   outbox.poll();             // every frame: sends the next when it is time
//
// One run is in flight at a time, oldest first. The service's answers: 200
// (verified and counted) and 400, 409, 413, 422 (refused for good) take the
// run off; 429 waits as long as the service asks; a failure to reach it
// waits 2 s, then twice as long each time, up to five minutes; 401 waits
// until the account is good again (resume()). At most kMaxRuns wait; a run
// whose replay is larger than the service takes is never queued.
#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "desktop/online/OnlineClient.h"

class RunOutbox {
public:
    static constexpr size_t kMaxRuns = 256;
    static constexpr size_t kMaxReplayBytes = 256u << 10;
    using Clock = std::chrono::steady_clock;

    struct Verdict {
        std::string submission;
        bool accepted = false;  // verified; `answer` is the service's
        Json::Value answer;
        std::string reason;  // why it was refused
    };

    RunOutbox(OnlineClient& client, std::string folder);

    // Queues a run; the submission id, or "" when it was not queued (too
    // large, the outbox full, the disk refused it).
    std::string add(const std::vector<uint8_t>& replay);
    void poll();
    // After a 401: the account is good again.
    void resume();
    size_t size() const { return runs_.size(); }
    bool isSending() const { return sending_ != 0; }
    bool isWaitingForAccount() const { return waitingForAccount_; }
    // Seconds until the next try (0: now).
    double secondsToWait() const;

    void setOnVerdict(std::function<void(const Verdict&)> onVerdict) { onVerdict_ = std::move(onVerdict); }
    // Tests move the clock.
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    // Fresh submission ids: 32 lower-case hex digits from the system's
    // random source.
    static std::string newSubmissionId();

private:
    void load();
    void finish(bool remove);
    void backOff(double seconds);
    std::string pathOf(const std::string& submission) const;

    OnlineClient& client_;
    std::string folder_;
    std::deque<std::string> runs_;  // submission ids, oldest first
    unsigned sending_ = 0;
    bool waitingForAccount_ = false;
    double failures_ = 0;
    Clock::time_point next_{};
    std::function<Clock::time_point()> now_;
    std::function<void(const Verdict&)> onVerdict_;
};
