// The counters /metrics shows, in Prometheus's text form. Counters are
// atomics bumped from any thread; gauges that live elsewhere (the queue in
// the database, the relay's sessions) are read when the page is made.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class Metrics {
public:
    void countRequest(int status);
    std::atomic<int64_t> runsVerified{0};
    std::atomic<int64_t> runsRefused{0};
    std::atomic<int64_t> rateLimited{0};
    std::atomic<int64_t> relayDropped{0};
    std::atomic<int64_t> relaySessions{0};
    std::atomic<int64_t> relayConnections{0};
    std::atomic<int64_t> racesRecorded{0};
    std::atomic<int64_t> racesRefused{0};

    std::string render(int64_t queueLength);

private:
    // By status, 100 .. 599: every request bumps one, with no lock to share.
    std::array<std::atomic<int64_t>, 500> requests_{};
};
