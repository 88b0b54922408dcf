// Finding the other player of an online race through the games service:
// quick match (the oldest waiting player who wished for the same light or
// dark), an invitation code to give a friend, or a friend's code typed in.
// Waiting and inviting ask the service once a second how it stands (GET
// /v1/match); a pairing names the relay and the ticket that admits this
// player there.
//
//   Matchmaker match(client);
//   match.setOnPaired([&](const Matchmaker::Pairing& p) { relay.connect(p.relayHost, p.relayPort, p.ticket, ...); });
//   match.quickMatch(false);         // or invite(false), or join("K7M2QX")
//   match.poll();                    // every frame
//   match.cancel();                  // leaves the queue, withdraws the code
//
// What the service answers is outside input: a pairing without every
// member, with a port outside 1 .. 65535 or a ticket longer than 64 letters,
// digits and dots is no pairing.
#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/online/OnlineClient.h"

class Matchmaker {
public:
    enum class State {
        None,
        Asking,    // a request is on its way (quick match, invitation, a code)
        Waiting,   // in the quick-match queue
        Inviting,  // a code is open for a friend
        Paired,
    };
    // Why the last attempt ended; None while it goes on or went well.
    enum class Failure { None, Offline, UnknownCode, RateLimited, Refused };
    struct Pairing {
        std::string pairing;
        bool host = false;
        bool dark = false;
        std::string relayHost;
        uint16_t relayPort = 0;
        std::string ticket;
        std::string opponentName;
    };
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kCodeLength = 6;

    explicit Matchmaker(OnlineClient& client);

    void quickMatch(bool dark);
    void invite(bool dark);
    void join(const std::string& code);
    void cancel();
    void poll();

    State state() const { return state_; }
    Failure failure() const { return failure_; }
    bool isDark() const { return dark_; }
    // The open invitation's code.
    const std::string& code() const { return code_; }

    void setOnPaired(std::function<void(const Pairing&)> onPaired) { onPaired_ = std::move(onPaired); }
    void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

    static std::optional<Pairing> readPairing(const Json::Value& answer);
    // A code as the friend typed it, in capitals, when it has the form of one
    // (six of ABCDEFGHJKLMNPQRSTUVWXYZ23456789).
    static std::optional<std::string> readCode(const std::string& typed);

private:
    // Quick match or an invitation: a fresh attempt of the kind at `path`.
    void ask(const std::string& path, bool dark);
    // Posts `body` as the attempt now asking; only its own answer counts.
    void send(const std::string& path, const Json::Value& body);
    void answer(const OnlineClient::Answer& a);
    void ended(Failure why);

    OnlineClient& client_;
    State state_ = State::None;
    Failure failure_ = Failure::None;
    bool dark_ = false;
    std::string code_;
    unsigned inFlight_ = 0;
    // Answers of an attempt the player has since left are not this one's.
    unsigned attempt_ = 0;
    Clock::time_point nextPoll_{};
    std::function<Clock::time_point()> now_;
    std::function<void(const Pairing&)> onPaired_;
};
