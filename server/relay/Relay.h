// The race relay: an ENet host on which the two players of a pairing meet
// and through which their race messages travel (docs/ONLINE.md, "The
// relay"). It admits a connection only with a ticket of a pairing made for
// this relay, forwards only well-formed race messages, only to the partner,
// within each sender's rate, and records each match's result.
//
// The relay's thread does nothing but the network: tickets are checked and
// results stored by a worker thread of its own, so a slow database never
// delays another pair's messages, and a flood from one connection costs one
// bucket check per packet before it is dropped.
//
//   Relay relay(store, metrics, options);
//   relay.start(&error);   // port() tells the port when options.port was 0
//   ...
//   relay.stop();
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "server/core/Metrics.h"
#include "server/core/RaceRoutes.h"
#include "server/relay/RelayFrame.h"
#include "server/store/Store.h"

struct _ENetHost;
struct _ENetPeer;

struct RelayOptions {
    std::string bindHost = "127.0.0.1";
    int port = 0;
    // What pairings tell the players; empty host: bindHost, port 0: the port.
    std::string publicHost;
    int publicPort = 0;
    double rate = 40, burst = 80;  // messages a second per connection
    uint32_t timeoutMinMs = 3000, timeoutMaxMs = 5000;
    int joinTimeoutMs = 5000;      // connect to Join
    int partnerTimeoutMs = 30000;  // joined to Ready
    int maxConnections = 4000;     // ENet's own ceiling is 4095
    // The game's level files: with them a Finish sooner after the Start
    // than the maze can be run wins nothing. Empty: every Finish counts.
    std::string levelFolder;
    // The clock of the relay's own deadlines (Join, partner, rate, a
    // match's time); empty: the steady clock. A silent peer is ENet's to
    // notice, on its own clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

void relayUseNetwork();
void relayReleaseNetwork();

class Relay {
public:
    Relay(Store& store, Metrics& metrics, RelayOptions options);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    bool start(std::string* error);
    void stop();
    int port() const { return port_; }
    RelayAddress address() const;

private:
    struct Connection;
    struct Session;
    using Clock = std::chrono::steady_clock;

    Clock::time_point now() const;
    void run();
    void work();
    void post(std::function<void()> job);
    void complete(std::function<void()> done);
    void drainCompletions();

    void onConnect(_ENetPeer* peer);
    void onDisconnect(_ENetPeer* peer);
    void onPacket(_ENetPeer* peer, const uint8_t* data, size_t size);
    void onJoin(Connection& c, const uint8_t* data, size_t size);
    void admit(uint64_t connection, int64_t pairing, bool hostSide, int64_t player, int64_t partner);
    void forward(Connection& c, const uint8_t* data, size_t size);
    void watchResult(Session& s, Connection& from, const RaceFrameInfo& info);
    void checkFinish(Session& s, int64_t winner, int64_t loser);
    void endMatch(Session& s, int64_t winner, int64_t loser);
    void recordResult(int64_t pairing, int64_t match, int64_t winner, int64_t loser);
    void leave(Connection& c, bool toldByClient);
    void refuse(Connection& c, int reason);
    void sendTo(_ENetPeer* peer, const std::vector<uint8_t>& bytes);
    void sweep(Clock::time_point now);
    Connection* partnerOf(Connection& c);

    Store& store_;
    Metrics& metrics_;
    RelayOptions options_;
    RaceRoutes routes_;
    int port_ = 0;
    _ENetHost* host_ = nullptr;
    std::atomic<bool> running_{false};
    std::thread thread_, worker_;

    uint64_t nextConnection_ = 1;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<int64_t, std::unique_ptr<Session>> sessions_;
    Clock::time_point lastSweep_{};

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<std::function<void()>> jobs_;
    std::mutex doneMutex_;
    std::deque<std::function<void()>> done_;
};
