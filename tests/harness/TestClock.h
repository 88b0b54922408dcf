// A clock that stands still until the test moves it on, for what keeps
// time-outs on a clock it is handed (lv::Http::setClock): a time-out runs
// out when the test says so, never because a loaded machine was slow.
//
//   TestClock clock;
//   http.setClock(clock.source());
//   ... every other request is answered ...
//   clock.advance(std::chrono::milliseconds(301));   // the 300 ms one runs out at the next poll
#pragma once

#include <chrono>
#include <functional>

class TestClock {
public:
    using Time = std::chrono::steady_clock::time_point;

    std::function<Time()> source() {
        return [this] { return now_; };
    }
    void advance(std::chrono::milliseconds by) { now_ += by; }

private:
    Time now_{std::chrono::hours(1)};
};
