// Two race services in one process, each with a recording game link, and a
// loopback relay between them that loses and reorders datagrams.
//
//   RacePair pair;                   // host A, B joins through the relay
//   ASSERT_TRUE(pair.connect());
//   pair.b.request(JNIType::ACCEPT_INVITATION);
//   ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.has("i9=120"); }));
//
// Each turn of run() is one frame of both games: relay, poll A, poll B, and
// the race's clock (RaceTestClock.h) one frame on. Time is counted in turns
// only, so a loaded machine runs the same turns, only later; everything
// stays on 127.0.0.1 and every wait is bounded in turns.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "desktop/race/RaceService.h"
#include "game/platform/JNICodes.h"
#include "tests/desktop/race/RaceTestClock.h"

class RecordingRaceLink : public RaceGameLink {
public:
    RacePlayerFacts facts;
    int level = 120;
    bool shown = true;
    // "r13", "i9=120", "c76=Bob", "p3,4,1", in the order delivered.
    std::vector<std::string> events;
    // Deliveries of the current poll (set by the fixture).
    int positionsThisPoll = 0;
    int mostPositionsInOnePoll = 0;

    void receive(int code) override { events.push_back("r" + std::to_string(code)); }
    void receiveInt(int code, int value) override {
        events.push_back("i" + std::to_string(code) + "=" + std::to_string(value));
    }
    void receiveChar(int code, const std::string& text) override {
        events.push_back("c" + std::to_string(code) + "=" + text);
    }
    void receivePosition(int code, int x, int y, int direction) override {
        events.push_back("p" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(direction));
        mostPositionsInOnePoll = std::max(mostPositionsInOnePoll, ++positionsThisPoll);
    }
    RacePlayerFacts localFacts() override { return facts; }
    int mapLevel() override { return level; }
    bool isWindowShown() override { return shown; }

    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
    std::vector<std::string> positions() const {
        std::vector<std::string> p;
        for (const std::string& e : events)
            if (e[0] == 'p') p.push_back(e);
        return p;
    }
};

// A UDP relay on loopback for one client: datagrams from the client to the
// target and back are dropped with a probability and held for a random
// number of turns, so that they arrive out of order.
class LossyRelay {
public:
    LossyRelay(uint16_t targetPort, double dropRate, unsigned seed) : drop_(dropRate), rng_(seed) {
        front_ = openSocket();
        back_ = openSocket();
        target_.sin_family = AF_INET;
        target_.sin_port = htons(targetPort);
        target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~LossyRelay() {
        ::close(front_);
        ::close(back_);
    }
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(front_, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    void turn() {
        ++turn_;
        take(front_, true);
        take(back_, false);
        // Held datagrams go out when their turn comes, whatever their order.
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->due > turn_) {
                ++it;
                continue;
            }
            if (it->toTarget)
                sendto(back_, it->data.data(), it->data.size(), 0, reinterpret_cast<const sockaddr*>(&target_),
                       sizeof target_);
            else if (haveClient_)
                sendto(front_, it->data.data(), it->data.size(), 0, reinterpret_cast<const sockaddr*>(&client_),
                       sizeof client_);
            ++forwarded;
            it = held_.erase(it);
        }
    }
    int forwarded = 0, dropped = 0, reordered = 0;

private:
    struct Held {
        bool toTarget;
        std::vector<uint8_t> data;
        long due;
    };
    static int openSocket() {
        int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return s;
    }
    void take(int s, bool fromClient) {
        for (int i = 0; i < 256; ++i) {
            uint8_t buf[2048];
            sockaddr_in from{};
            socklen_t n = sizeof from;
            ssize_t got = recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got <= 0) return;
            if (fromClient) {
                client_ = from;
                haveClient_ = true;
            }
            if (std::uniform_real_distribution<double>(0, 1)(rng_) < drop_) {
                ++dropped;
                continue;
            }
            long delay = std::uniform_int_distribution<long>(0, 4)(rng_);
            if (!held_.empty() && turn_ + delay < held_.back().due) ++reordered;
            held_.push_back({fromClient, std::vector<uint8_t>(buf, buf + got), turn_ + delay});
        }
    }
    int front_, back_;
    sockaddr_in target_{}, client_{};
    bool haveClient_ = false;
    double drop_;
    std::mt19937 rng_;
    std::deque<Held> held_;
    long turn_ = 0;
};

// The end of a frame: the race's clock moves one frame on. The short sleep
// is no wait for anything: it leaves the kernel's loopback delivery (which
// may be put off to a thread of its own under load) time of its own, so that
// a datagram sent in one turn is there to read in the next.
inline void endFrame() {
    advanceRaceClock(kRaceFrameMs);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

struct RaceSide {
    explicit RaceSide(const std::string& name, const std::string& country, int wins, int losses,
                      RaceServiceOptions options)
        : service(link, options) {
        link.facts = {name, country, wins, losses};
    }
    void request(int code) {
        PlatformRequest r;
        r.code = code;
        service.request(r);
    }
    void position(int x, int y, int direction) {
        PlatformRequest r;
        r.form = PlatformRequest::Form::Position;
        r.code = 11;
        r.ints = {x, y, direction};
        service.request(r);
    }
    void poll() {
        link.positionsThisPoll = 0;
        service.poll();
    }
    // Polls once a frame until `done`, for at most `seconds` of the race's
    // clock.
    bool pollUntil(const std::function<bool()>& done, double seconds = 30) {
        for (long turns = long(seconds * 1000 / kRaceFrameMs); turns > 0 && !done(); --turns) {
            poll();
            endFrame();
        }
        return done();
    }
    RecordingRaceLink link;
    RaceService service;
};

inline RaceServiceOptions quickOptions() {
    RaceServiceOptions o;
    o.bindAddress = "127.0.0.1";
    // Short enough for a test to see a vanished peer, long enough for a
    // fifth of all datagrams lost.
    o.timeoutMinMs = 3000;
    o.timeoutMaxMs = 6000;
    return o;
}

struct RacePair {
    explicit RacePair(double dropRate = 0.2, unsigned seed = 7)
        : a("Alice", "kr", 5, 6, quickOptions()),
          b("Bob", "de", 7, 8, quickOptions()),
          dropRate_(dropRate),
          seed_(seed) {
        a.link.level = 120;
        b.link.level = 77;
    }

    bool connect() {
        std::string error;
        if (!a.service.host(0, &error)) return false;
        relay = std::make_unique<LossyRelay>(a.service.port(), dropRate_, seed_);
        if (!b.service.join("127.0.0.1", relay->port(), &error)) return false;
        return runUntil([&] { return a.link.has("c76=Bob") && b.link.has("c76=Alice"); });
    }

    // Both accept (with the dark wish each) and the match starts on both.
    bool start(bool darkA = false, bool darkB = false) {
        a.request(darkA ? JNIType::MATCH_DARK : JNIType::MATCH_PLAIN);
        a.request(JNIType::ACCEPT_INVITATION);
        b.request(darkB ? JNIType::MATCH_DARK : JNIType::MATCH_PLAIN);
        b.request(JNIType::ACCEPT_INVITATION);
        const uint32_t match = a.service.match() + 1;
        return runUntil([&] {
            return a.service.state() == RaceService::State::Playing &&
                   b.service.state() == RaceService::State::Playing && a.service.match() == match &&
                   b.service.match() == match;
        });
    }

    void turn() {
        if (relay) relay->turn();
        a.poll();
        b.poll();
        endFrame();
    }

    // Frames until done, for at most `seconds` of the race's clock.
    bool runUntil(const std::function<bool()>& done, double seconds = 30) {
        for (long turns = long(seconds * 1000 / kRaceFrameMs); turns > 0 && !done(); --turns) turn();
        return done();
    }
    void run(int turns) {
        for (int i = 0; i < turns; ++i) turn();
    }

    RaceSide a, b;
    std::unique_ptr<LossyRelay> relay;

private:
    double dropRate_;
    unsigned seed_;
};
