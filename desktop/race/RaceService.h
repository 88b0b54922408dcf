// The desktop's match service for two-player races: two copies of the game,
// on one machine or on a local network, find each other over ENet (UDP with
// reliable, ordered delivery) and the service tells each game what the
// phone's multiplayer service would, through the bridge's own codes.
//
//   BridgeRaceLink link(...);                 // or a recording link in tests
//   RaceService race(link);
//   race.host(kRaceDefaultPort, &error);      // or race.join("10.0.0.7", 47810, &error)
//   ... every frame, on the engine's thread:
//   race.poll();
//   ... and every request the game sends:
//   if (race.request(r)) return;              // a race code, taken care of
//
// The flow, as the game expects it:
// - Joining sends Hello (protocol version, name, country, record); the host
//   answers Welcome with its own, or Refuse when it already has a player or
//   speaks another version. Both games then get 76 with the other's name:
//   the invitation.
// - A player who accepts sends 118 or 119 and 77; the service passes the
//   level (java2cppGetMapLevel), the dark wish and the record on as Accept.
//   An Accept that arrives before this player accepted raises 76 once.
//   When both have accepted, the host picks its level (51 to 250), dark only
//   when both asked for it, and sends Start. A joiner refuses a Start it did
//   not agree to (a level outside 51 to 250, the dark when it asked for the
//   light): it leaves the race, and its game gets 13. Each side then delivers, in this order:
//   29 name, 73 own country, 74 other's country, 27 wins, 28 losses, 20 (the
//   host) or 19 (the joiner), 119 for a dark match, and java2cppInt 9 with
//   the level.
// - During the match: 11 goes out as Position; positions that come in are
//   held until this game's play scene has started (request 66) and are then
//   handed on one per poll, in order, as java2cppReceivePosition 12. 79 goes
//   out as Ping, which the other service answers within the frame (at most
//   one answer a frame, however many pings came); the answer is 79.
//   15 makes the other side 14, 23 makes it 24 (each after the positions
//   sent before it); a window hidden during the match is 16 here and a
//   give-up there.
// - A joiner whose host connects and says nothing within helloTimeoutMs
//   gives up ("The race did not answer"), as a host does with a silent joiner.
// - After a match, 22 (the retry button) is an Accept for the next match.
//   10 leaves the race: the other side gets 13. A peer that leaves, drops
//   its connection or stops answering within the time-out is 13 (the
//   opponent is gone); a failure of this side's own network is 78.
// Every message carries the number of the match it belongs to; anything
// of another match, out of place, or malformed is dropped and counted.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "desktop/race/RaceClock.h"
#include "desktop/race/RaceMessage.h"
#include "game/platform/PlatformLayer.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

// The transport's process-wide set-up, counted: every user of ENet sockets
// takes it for its lifetime.
void raceUseNetwork();
void raceReleaseNetwork();

// What the service tells the game and asks of it. The real one goes through
// the bridge's entry points (BridgeRaceLink); tests record.
class RaceGameLink {
public:
    virtual ~RaceGameLink() = default;
    virtual void receive(int code) = 0;
    virtual void receiveInt(int code, int value) = 0;
    virtual void receiveChar(int code, const std::string& text) = 0;
    virtual void receivePosition(int code, int x, int y, int direction) = 0;
    // This player's name, country (two lower-case letters or "") and record.
    virtual RacePlayerFacts localFacts() = 0;
    // The maze level the game chose for the coming match.
    virtual int mapLevel() = 0;
    // False while the window is minimised or hidden.
    virtual bool isWindowShown() = 0;
};

struct RaceServiceOptions {
    // The address a host listens on; "" is every interface.
    std::string bindAddress;
    // The transport's time-out for a peer that stops answering, in ms: a
    // player whose game vanished loses within a few seconds.
    uint32_t timeoutMinMs = 3000;
    uint32_t timeoutMaxMs = 5000;
    // How long a joiner that connected may take to say Hello, and a host to
    // answer it.
    uint32_t helloTimeoutMs = 5000;
    // Positions held while this side's play scene is not up yet; a maze has
    // at most 37 x 49 cells, so this is several runs through every one.
    size_t maxHeldPositions = 8192;
};

class RaceService {
public:
    enum class State {
        Idle,       // neither hosting nor joined
        Hosting,    // waiting for a player to join
        Joining,    // connecting to a host
        Connected,  // two players, between matches
        Playing,    // a match is under way
    };

    explicit RaceService(RaceGameLink& game, RaceServiceOptions options = {});
    ~RaceService();
    RaceService(const RaceService&) = delete;
    RaceService& operator=(const RaceService&) = delete;

    // Port 0 picks a free one (see port()).
    bool host(uint16_t port, std::string* error);
    bool join(const std::string& host, uint16_t port, std::string* error);
    // Takes over a connection to the games service's relay that has paired
    // this player (RaceRelay made it): the race then goes on through it as
    // with a peer on the network, the joiner greeting the host. A relay that
    // says the other player went is 13; a relay lost without a word is this
    // side's network lost, 78.
    void adoptRelay(_ENetHost* host, _ENetPeer* relay, bool asHost);
    bool isRelayed() const { return relay_; }
    // Leaves the race (the other side gets 13) and stops hosting.
    void stop();
    // Drops everything without a word, as a process that is killed would.
    void abandon();

    // Takes the race's requests (10, 11, 15, 22, 23, 77, 79, 118, 119) and
    // returns true; notices it needs to see (66) and everything else return
    // false.
    bool request(const PlatformRequest& request);
    // Sends and receives what is waiting, hands on at most one position.
    void poll();

    State state() const;
    bool isHost() const { return role_ == Role::Host; }
    uint16_t port() const;
    // A line for the race page: what the service is doing.
    std::string status() const;
    const RacePlayerFacts& opponent() const { return opponent_; }
    uint32_t match() const { return match_; }
    // Packets dropped as malformed, out of place or of another match.
    int droppedPackets() const { return dropped_; }

    // Sends raw bytes to the other side (tests of the other side's checks).
    void sendRawForTest(const std::vector<uint8_t>& bytes);

private:
    enum class Role { None, Host, Join };

    void handleConnect(_ENetPeer* peer);
    void handleDisconnect(_ENetPeer* peer);
    void handlePacket(_ENetPeer* peer, const uint8_t* data, size_t size);
    void handleMessage(const RaceMessage& m);
    void send(const RaceMessage& m);
    void sendTo(_ENetPeer* peer, const RaceMessage& m);
    void beginSession();
    void acceptLocally();
    void maybeStart();
    void begin(uint32_t match, int level, bool dark);
    void endMatch();
    void endAfterPositions(int code);
    void endSession(bool toldByPeer);
    void refuseStart();
    void drop() { ++dropped_; }
    void closeHost();
    bool answerQuery(const uint8_t* data, size_t size, const void* from);
    static int intercept(_ENetHost* host, _ENetEvent* event);

    RaceGameLink& game_;
    RaceServiceOptions options_;
    Role role_ = Role::None;
    bool relay_ = false;  // peer_ is the games service's relay
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;     // the other player, once connected
    bool session_ = false;          // Hello and Welcome exchanged
    bool greetingAwaited_ = false;  // a joiner connected, its Hello unanswered
    RaceTime helloDeadline_ = 0;
    RacePlayerFacts opponent_;
    std::string refusal_;  // why the last join ended, for status()

    uint32_t match_ = 0;  // the match played or last played
    bool playing_ = false;
    bool sceneUp_ = false;  // this game's play scene started the match
    int level_ = 0;
    bool localDark_ = false;      // the last 118 / 119
    bool localAccepted_ = false;  // for match_ + 1
    bool peerAccepted_ = false;
    bool peerDark_ = false;
    int peerWins_ = 0, peerLosses_ = 0;
    uint32_t invitedFor_ = 0;  // the match for which 76 was delivered
    uint32_t pingSequence_ = 0;
    bool pongDue_ = false;  // a ping of this frame waits for its answer
    uint32_t pongMatch_ = 0, pongSequence_ = 0;
    struct Held {
        int x, y, direction;
    };
    std::deque<Held> positions_;
    int pendingEnd_ = 0;  // OPPONENT_FINISHED or MATCH_WON, once the held positions are out
    int dropped_ = 0;
};
