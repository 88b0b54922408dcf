// The way to a race through the games service's relay (docs/ONLINE.md, "The
// relay"): connects to the relay a pairing names, joins with the pairing's
// ticket, waits until the relay has both players and then hands the
// connection to the race service, which speaks the race messages through it
// as with a player on the local network.
//
//   RaceRelay relay(service);
//   relay.connect("127.0.0.1", 47811, ticket, &error);
//   ... every frame:
//   relay.poll();
//   if (relay.state() == RaceRelay::State::Failed) ... relay.failure() ...
//
// The relay's answers are outside input and checked like any packet: a
// frame of the wrong length or type ends the attempt. Nothing is waited for
// longer than the relay itself would wait (35 s for the other player). A
// relay named by a host name is looked up off the game's thread, so that
// no frame waits for the name service.
#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "desktop/race/RaceClock.h"

struct _ENetHost;
struct _ENetPeer;
class RaceService;

class RaceRelay {
public:
    enum class State {
        Idle,
        Connecting,  // to the relay, then joined and waiting for the other player
        HandedOver,  // the race service has the connection
        Failed,
    };
    static constexpr uint16_t kRelayVersion = 1;

    explicit RaceRelay(RaceService& service);
    ~RaceRelay();
    RaceRelay(const RaceRelay&) = delete;
    RaceRelay& operator=(const RaceRelay&) = delete;

    bool connect(const std::string& host, uint16_t port, const std::string& ticket, std::string* error);
    void cancel();
    void poll();

    State state() const { return state_; }
    // Why it failed, for the race page.
    const std::string& failure() const { return failure_; }
    // The role the relay gave (after it answered).
    bool isHost() const { return host_role_; }

    // The relay's frames (public for their tests).
    static std::vector<uint8_t> joinFrame(const std::string& ticket);

private:
    // Opens the connection to a known address; the reason when it cannot.
    const char* start(uint32_t ipv4);
    void fail(const std::string& why);
    void close();
    void handle(const uint8_t* data, size_t size);

    RaceService& service_;
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    std::string ticket_;
    uint16_t port_ = 0;
    // The relay's address while its name is being looked up.
    std::future<std::optional<uint32_t>> lookup_;
    State state_ = State::Idle;
    bool joined_ = false;
    bool host_role_ = false;
    std::string failure_;
    RaceTime deadline_ = 0;
};
