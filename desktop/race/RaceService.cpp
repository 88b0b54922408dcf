#include "desktop/race/RaceService.h"

#include <enet/enet.h>

#include <algorithm>
#include <mutex>

#include "game/platform/JNICodes.h"

namespace {

// The one channel every message travels on: reliable and ordered, so that a
// match's start comes before its positions and its last position before its
// end.
constexpr enet_uint8 kChannel = 0;
// Two players, and room to tell a third (and a fourth) that the race is full.
constexpr size_t kPeerSlots = 4;
// No message of ours comes near this; anything larger is not ours.
constexpr size_t kMaxPacket = 512;
// Disconnect data that says "left on purpose" rather than "vanished".
constexpr enet_uint32 kLeftOnPurpose = 0x4C454654;
// A race is played on a random level of this range; a start outside it is
// not what the other player agreed to.
constexpr int kRaceLowestLevel = 51;
constexpr int kRaceHighestLevel = 250;
// The relay's frame that says the other player of the pairing is gone.
constexpr uint8_t kRelayGone = 0x85;

// enet_initialize is process-wide; the services count their uses of it.
std::mutex enetMutex;
// Guarded by enetMutex. Each raceUseNetwork() needs one matching raceReleaseNetwork(), as the pair
// in the constructor and destructor gives; the step from 0 to 1 starts ENet and the step back to 0
// shuts it down.
int enetUsers = 0;

}  // namespace

void raceUseNetwork() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (enetUsers++ == 0) enet_initialize();
}

void raceReleaseNetwork() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (--enetUsers == 0) enet_deinitialize();
}

namespace {

// The host has no room for user data, so the intercept finds its service here.
struct HostEntry {
    ENetHost* host;
    RaceService* service;
};
std::vector<HostEntry>& hostEntries() {
    static std::vector<HostEntry> entries;
    return entries;
}

}  // namespace

RaceService::RaceService(RaceGameLink& game, RaceServiceOptions options) : game_(game), options_(std::move(options)) {
    raceUseNetwork();
}

RaceService::~RaceService() {
    // The ENet host has to be destroyed before this use of the library is given back, since the
    // release may shut ENet down.
    stop();
    raceReleaseNetwork();
}

// Tested from the narrowest state outward: a match implies a session and a session implies a role,
// so asking for the role first would report a running match as Hosting or Joining.
RaceService::State RaceService::state() const {
    if (playing_) return State::Playing;
    if (session_) return State::Connected;
    if (role_ == Role::Host) return State::Hosting;
    if (role_ == Role::Join) return State::Joining;
    return State::Idle;
}

uint16_t RaceService::port() const { return host_ ? host_->address.port : 0; }

std::string RaceService::status() const {
    switch (state()) {
    // The reason for a failed or ended race outlasts the race and is shown here until host() or
    // join() clears it.
    case State::Idle: return refusal_.empty() ? "Not in a race" : refusal_;
    case State::Hosting: return "Waiting for a player on port " + std::to_string(port());
    case State::Joining: return "Joining...";
    case State::Connected: return "Racing with " + opponent_.name;
    case State::Playing: return "Race under way with " + opponent_.name;
    }
    return "";
}

// Ends the current race before trying the new one, so after a failure the service is idle and the
// old race is gone. The role is set last for that reason; error may be null.
bool RaceService::host(uint16_t port, std::string* error) {
    stop();
    refusal_.clear();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!options_.bindAddress.empty() && enet_address_set_host_ip(&address, options_.bindAddress.c_str()) != 0) {
        if (error) *error = "not an address: " + options_.bindAddress;
        return false;
    }
    // One channel, and 0 for both bandwidths, which means no limit.
    host_ = enet_host_create(&address, kPeerSlots, 1, 0, 0);
    if (!host_) {
        if (error) *error = "cannot listen on port " + std::to_string(port) + " (is another race hosted there?)";
        return false;
    }
    // With bounded facts the longest message, a Hello, is 47 bytes: type 1, version 2, name 33,
    // country 3, counts 8.
    host_->maximumPacketSize = kMaxPacket;
    // ENet hands each raw datagram to the intercept before reading it as its own protocol, which
    // lets discovery share the port.
    host_->intercept = &RaceService::intercept;
    hostEntries().push_back({host_, this});
    // A port of 0 was chosen by the system: read it back.
    if (port == 0) {
        // Without this port() and the discovery answers would give 0, which seekers refuse.
        ENetAddress bound{};
        if (enet_socket_get_address(host_->socket, &bound) == 0) host_->address.port = bound.port;
    }
    role_ = Role::Host;
    return true;
}

// True means that the attempt has begun, not that anyone answered: the outcome reaches poll() as a
// connect or disconnect event. The name lookup is synchronous and can hold up the caller.
bool RaceService::join(const std::string& hostName, uint16_t port, std::string* error) {
    stop();
    refusal_.clear();
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        if (error) *error = "cannot find the host " + hostName;
        return false;
    }
    address.port = port;
    // No address and a single peer slot: this host makes one outgoing connection and accepts none.
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) {
        if (error) *error = "cannot open a network socket";
        return false;
    }
    host_->maximumPacketSize = kMaxPacket;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (!peer_) {
        if (error) *error = "cannot connect to " + hostName;
        closeHost();
        return false;
    }
    // A limit of 0 selects ENet's default; the two times bound how long an unresponsive peer is
    // kept.
    enet_peer_timeout(peer_, 0, options_.timeoutMinMs, options_.timeoutMaxMs);
    role_ = Role::Join;
    return true;
}

void RaceService::closeHost() {
    if (!host_) return;
    // The entry goes before the host does, so that a later host allocated at the same address
    // cannot be matched to an old entry. A joiner has no entry, and nothing is removed.
    auto& entries = hostEntries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const HostEntry& e) { return e.host == host_; }),
                  entries.end());
    enet_host_destroy(host_);
    host_ = nullptr;
    // Peers live in memory owned by the host, so this pointer is dead once the host is destroyed.
    peer_ = nullptr;
}

void RaceService::adoptRelay(ENetHost* host, ENetPeer* relay, bool asHost) {
    stop();
    refusal_.clear();
    host_ = host;
    host_->maximumPacketSize = kMaxPacket;
    peer_ = relay;
    relay_ = true;
    enet_peer_timeout(peer_, 0, options_.timeoutMinMs, options_.timeoutMaxMs);
    role_ = asHost ? Role::Host : Role::Join;
    helloDeadline_ = raceNow() + options_.helloTimeoutMs;
    // Both are there: the joiner greets as it does on connecting to a host.
    if (!asHost) handleConnect(peer_);
}

void RaceService::stop() {
    if (host_ && peer_ && session_) {
        sendTo(peer_, RaceMessage::leave());
        enet_peer_disconnect_later(peer_, kLeftOnPurpose);
        enet_host_flush(host_);
    }
    closeHost();
    role_ = Role::None;
    relay_ = false;
    session_ = false;
    playing_ = false;
    positions_.clear();
}

void RaceService::abandon() {
    closeHost();
    role_ = Role::None;
    relay_ = false;
    session_ = false;
    playing_ = false;
    positions_.clear();
}

void RaceService::sendTo(ENetPeer* peer, const RaceMessage& m) {
    if (!peer) return;
    std::vector<uint8_t> bytes = encodeRaceMessage(m);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes the packet over only when the send succeeds; after a failure it is still ours to
    // destroy.
    if (packet && enet_peer_send(peer, kChannel, packet) != 0) enet_packet_destroy(packet);
}

// Outside a session the message is silently discarded. The handshake and refusals, which come
// before one, use sendTo() directly.
void RaceService::send(const RaceMessage& m) {
    if (session_) sendTo(peer_, m);
}

// Skips both the encoder and the session check, so malformed bytes can be sent, even before the
// handshake.
void RaceService::sendRawForTest(const std::vector<uint8_t>& bytes) {
    if (!peer_) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer_, kChannel, packet) != 0) enet_packet_destroy(packet);
}

// Returning 1 tells ENet that the datagram has been dealt with; 0 lets it go on to normal
// handling.
int RaceService::intercept(_ENetHost* host, _ENetEvent*) {
    for (const HostEntry& e : hostEntries())
        if (e.host == host)
            return e.service->answerQuery(host->receivedData, host->receivedDataLength, &host->receivedAddress) ? 1 : 0;
    return 0;
}

bool RaceService::answerQuery(const uint8_t* data, size_t size, const void* from) {
    if (!isRaceQuery(data, size)) return false;
    RaceAnnouncement a;
    a.name = boundedFacts(game_.localFacts()).name;
    a.port = port();
    // A connected peer closes the race to others even before its Hello, because handleConnect()
    // would already turn a newcomer away.
    a.open = !session_ && !peer_;
    std::vector<uint8_t> bytes = raceQueryAnswer(a);
    ENetBuffer buffer;
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    // Written straight to the socket, since the seeker is not an ENet peer and expects the bare
    // bytes.
    enet_socket_send(host_->socket, static_cast<const ENetAddress*>(from), &buffer, 1);
    return true;
}

void RaceService::poll() {
    if (!host_) return;
    if (role_ == Role::Host && peer_ && !session_ && raceReached(helloDeadline_)) {
        // Connected but silent: make room for someone who will speak. A
        // relay brings no one else: the pairing is over.
        enet_peer_reset(peer_);
        peer_ = nullptr;
        if (relay_) {
            abandon();
            refusal_ = "The other player did not answer";
            return;
        }
    }
    if (role_ == Role::Join && greetingAwaited_ && !session_ && raceReached(helloDeadline_)) {
        // A host that connects and never greets is no race to wait for.
        enet_peer_reset(peer_);
        closeHost();
        role_ = Role::None;
        greetingAwaited_ = false;
        refusal_ = "The race did not answer";
        return;
    }
    pongDue_ = false;
    ENetEvent event;
    // At most a bounded number of events per frame: a flood cannot stall it.
    for (int i = 0; i < 256 && host_; ++i) {
        int got = enet_host_service(host_, &event, 0);
        if (got < 0) {
            // This side's own network failed under the race.
            bool wasSession = session_;
            abandon();
            refusal_ = "The connection was lost";
            if (wasSession) game_.receive(JNIReceive::CONNECTION_LOST);
            return;
        }
        if (got == 0) break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: handleConnect(event.peer); break;
        case ENET_EVENT_TYPE_DISCONNECT: handleDisconnect(event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            handlePacket(event.peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    // However many pings came in this frame, one answer goes out: a flood of
    // them costs the frame nothing more than one.
    if (pongDue_ && session_) send(RaceMessage::pong(pongMatch_, pongSequence_));
    pongDue_ = false;
    if (playing_ && sceneUp_ && !game_.isWindowShown()) {
        // Leaving the window during a match forfeits it, as on a phone.
        send(RaceMessage::giveUp(match_));
        endMatch();
        game_.receive(JNIReceive::APP_PAUSED);
    }
    if (sceneUp_ && !positions_.empty()) {
        Held p = positions_.front();
        positions_.pop_front();
        game_.receivePosition(JNIReceive::OPPONENT_POSITION, p.x, p.y, p.direction);
    } else if (pendingEnd_) {
        const int code = pendingEnd_;
        pendingEnd_ = 0;
        sceneUp_ = false;
        game_.receive(code);
    }
    if (host_) enet_host_flush(host_);
}

void RaceService::handleConnect(ENetPeer* peer) {
    if (role_ == Role::Join) {
        if (peer != peer_) return;
        sendTo(peer_, RaceMessage::hello(boundedFacts(game_.localFacts())));
        // The host's answer is waited for as long as a host waits for Hello.
        greetingAwaited_ = true;
        helloDeadline_ = raceNow() + options_.helloTimeoutMs;
        return;
    }
    if (peer_) {
        // A third player: told so, then let go.
        sendTo(peer, RaceMessage::refuse(RaceMessage::Refusal::Full));
        enet_peer_disconnect_later(peer, 0);
        return;
    }
    peer_ = peer;
    enet_peer_timeout(peer_, 0, options_.timeoutMinMs, options_.timeoutMaxMs);
    helloDeadline_ = raceNow() + options_.helloTimeoutMs;
}

void RaceService::handleDisconnect(ENetPeer* peer) {
    if (peer != peer_) return;
    const bool wasSession = session_;
    peer_ = nullptr;
    if (relay_) {
        // The relay went without saying the other player left: this side's
        // way to the race is lost.
        abandon();
        refusal_ = "The connection was lost";
        if (wasSession) game_.receive(JNIReceive::CONNECTION_LOST);
        return;
    }
    if (role_ == Role::Join) {
        if (refusal_.empty()) refusal_ = wasSession ? "The other player left" : "Could not reach the race";
        closeHost();
        role_ = Role::None;
    }
    if (wasSession) endSession(true);
}

void RaceService::endSession(bool toldByPeer) {
    session_ = false;
    playing_ = false;
    positions_.clear();
    // An end the other player sent before going still counts first.
    if (pendingEnd_) {
        const int code = pendingEnd_;
        pendingEnd_ = 0;
        game_.receive(code);
    }
    localAccepted_ = peerAccepted_ = false;
    // The game hears that the opponent is gone whether or not a match was
    // under way: a finished one must not offer a rematch to no one.
    if (toldByPeer) game_.receive(JNIReceive::OPPONENT_LEFT);
}

void RaceService::handlePacket(ENetPeer* peer, const uint8_t* data, size_t size) {
    if (relay_ && peer == peer_ && size == 1 && data[0] == kRelayGone) {
        // The relay's word that the other player left.
        const bool wasSession = session_;
        abandon();
        refusal_ = "The other player left";
        if (wasSession) endSession(true);
        return;
    }
    std::optional<RaceMessage> m = decodeRaceMessage(data, size);
    if (!m || peer != peer_) {
        drop();
        return;
    }
    using T = RaceMessage::Type;
    if (!session_) {
        // Whatever the host answers, it answered.
        if (role_ == Role::Join) greetingAwaited_ = false;
        if (role_ == Role::Host && m->type == T::Hello) {
            if (m->version != kRaceProtocolVersion) {
                sendTo(peer_, RaceMessage::refuse(RaceMessage::Refusal::Version));
                enet_peer_disconnect_later(peer_, 0);
                peer_ = nullptr;
                return;
            }
            opponent_ = m->player;
            sendTo(peer_, RaceMessage::welcome(boundedFacts(game_.localFacts())));
            beginSession();
        } else if (role_ == Role::Join && m->type == T::Welcome) {
            if (m->version != kRaceProtocolVersion) {
                refusal_ = "The race runs another version of the game";
                enet_peer_disconnect(peer_, kLeftOnPurpose);
                return;
            }
            opponent_ = m->player;
            beginSession();
        } else if (role_ == Role::Join && m->type == T::Refuse) {
            refusal_ = m->refusal == RaceMessage::Refusal::Full      ? "The race is full"
                       : m->refusal == RaceMessage::Refusal::Version ? "The race runs another version of the game"
                                                                     : "The race refused to start";
            enet_peer_disconnect(peer_, kLeftOnPurpose);
        } else {
            drop();
        }
        return;
    }
    handleMessage(*m);
}

void RaceService::beginSession() {
    session_ = true;
    greetingAwaited_ = false;
    match_ = 0;
    playing_ = false;
    localAccepted_ = peerAccepted_ = false;
    invitedFor_ = 1;
    game_.receiveChar(JNIReceive::INVITATION, opponent_.name);
}

void RaceService::handleMessage(const RaceMessage& m) {
    using T = RaceMessage::Type;
    const uint32_t next = match_ + 1;
    switch (m.type) {
    case T::Accept:
        if (playing_ || m.match != next) return drop();
        peerAccepted_ = true;
        peerDark_ = m.dark;
        peerWins_ = m.player.wins;
        peerLosses_ = m.player.losses;
        if (!localAccepted_ && invitedFor_ != next) {
            invitedFor_ = next;
            game_.receiveChar(JNIReceive::INVITATION, opponent_.name);
        }
        maybeStart();
        return;
    case T::Start:
        if (role_ != Role::Join || playing_ || m.match != next || !localAccepted_ || !peerAccepted_) return drop();
        if (m.level < kRaceLowestLevel || m.level > kRaceHighestLevel || (m.dark && !localDark_)) {
            // Not the race this player accepted (another level range, the
            // dark when they asked for the light): refused, and the race left.
            refuseStart();
            return;
        }
        begin(m.match, m.level, m.dark);
        return;
    case T::Position:
        if (!playing_ || m.match != match_ || !positionInGrid(level_, m.x, m.y)) return drop();
        if (positions_.size() >= options_.maxHeldPositions) return drop();
        positions_.push_back({m.x, m.y, m.direction});
        return;
    case T::Ping:
        // Answered by the service itself, whether or not the match still
        // runs here: the other side decides what a late answer means. The
        // answer goes out once the frame's packets are read (see poll).
        if (m.match != match_) return drop();
        pongDue_ = true;
        pongMatch_ = m.match;
        pongSequence_ = m.sequence;
        return;
    case T::Pong:
        if (!playing_ || m.match != match_) return drop();
        game_.receive(JNIReceive::PING_ANSWERED);
        return;
    case T::Finish:
    case T::GiveUp:
        if (!playing_ || m.match != match_) return drop();
        endAfterPositions(m.type == T::Finish ? JNIReceive::OPPONENT_FINISHED : JNIReceive::MATCH_WON);
        return;
    case T::Leave:
        endSession(true);
        // The peer is gone for this side: no disconnect event is waited for.
        enet_peer_disconnect_now(peer_, kLeftOnPurpose);
        peer_ = nullptr;
        if (role_ == Role::Join) {
            refusal_ = "The other player left";
            closeHost();
            role_ = Role::None;
        }
        return;
    case T::Hello:
    case T::Welcome:
    case T::Refuse: return drop();
    }
}

void RaceService::refuseStart() {
    sendTo(peer_, RaceMessage::leave());
    enet_peer_disconnect_later(peer_, kLeftOnPurpose);
    enet_host_flush(host_);
    endSession(false);
    closeHost();
    role_ = Role::None;
    refusal_ = "The other player started a race this game did not accept";
    // The game waits for the start it accepted: the opponent is gone.
    game_.receive(JNIReceive::OPPONENT_LEFT);
}

void RaceService::acceptLocally() {
    if (!session_ || playing_) return;
    localAccepted_ = true;
    level_ = game_.mapLevel();
    if (level_ < kRaceLowestLevel || level_ > kRaceHighestLevel) level_ = kRaceLowestLevel;
    RacePlayerFacts me = boundedFacts(game_.localFacts());
    send(RaceMessage::accept(match_ + 1, localDark_, level_, me.wins, me.losses));
    maybeStart();
}

// Called after either side's Accept, so whichever comes second starts the match. The joiner
// returns here and waits for Start.
void RaceService::maybeStart() {
    if (role_ != Role::Host || !localAccepted_ || !peerAccepted_) return;
    const uint32_t match = match_ + 1;
    // Both must ask for dark: one wish alone gives a lit match.
    const bool dark = localDark_ && peerDark_;
    send(RaceMessage::start(match, level_, dark));
    begin(match, level_, dark);
}

void RaceService::begin(uint32_t match, int level, bool dark) {
    match_ = match;
    level_ = level;
    playing_ = true;
    sceneUp_ = false;
    pendingEnd_ = 0;
    localAccepted_ = peerAccepted_ = false;
    positions_.clear();
    RacePlayerFacts me = boundedFacts(game_.localFacts());
    game_.receiveChar(JNIReceive::OPPONENT_NAME, opponent_.name);
    game_.receiveChar(JNIReceive::COUNTRY, me.country.empty() ? "none" : me.country);
    game_.receiveChar(JNIReceive::OPPONENT_COUNTRY, opponent_.country.empty() ? "none" : opponent_.country);
    game_.receiveInt(JNIReceive::OPPONENT_WINS, peerWins_);
    game_.receiveInt(JNIReceive::OPPONENT_LOSSES, peerLosses_);
    game_.receive(role_ == Role::Host ? JNIReceive::START_AT_START : JNIReceive::START_AT_FINISH);
    if (dark) game_.receive(JNIReceive::MATCH_IS_DARK);
    game_.receiveInt(JNIReceive::MATCH_START, level);
}

void RaceService::endAfterPositions(int code) {
    // Cleared at once, so that later positions or a second end for this match are dropped while
    // the held cells are still being shown.
    playing_ = false;
    if (!sceneUp_) {
        positions_.clear();
        game_.receive(code);
        return;
    }
    // The cells the other player walked before arriving are shown first,
    // one a frame as ever; the end follows the last of them.
    pendingEnd_ = code;
}

// Ends the match from this side without waiting for held cells. The session stays, and match_
// keeps its number so that a rematch takes the next one.
void RaceService::endMatch() {
    pendingEnd_ = 0;
    playing_ = false;
    sceneUp_ = false;
    positions_.clear();
}

bool RaceService::request(const PlatformRequest& r) {
    using Form = PlatformRequest::Form;
    if (r.form == Form::Position) {
        if (r.code != JNIType::SEND_POSITION || r.ints.size() != 3) return false;
        if (playing_) send(RaceMessage::position(match_, r.ints[0], r.ints[1], r.ints[2]));
        return true;
    }
    if (r.form != Form::Plain) return false;
    switch (r.code) {
    case JNIType::NOTICE_ONLINE_GAME:
        // The play scene of the match is up: held positions may flow.
        if (playing_) sceneUp_ = true;
        return false;
    case JNIType::MATCH_PLAIN: localDark_ = false; return true;
    case JNIType::MATCH_DARK: localDark_ = true; return true;
    case JNIType::ACCEPT_INVITATION:
    case JNIType::REMATCH: acceptLocally(); return true;
    case JNIType::PING:
        if (playing_) send(RaceMessage::ping(match_, ++pingSequence_));
        return true;
    case JNIType::MATCH_FINISHED:
        if (playing_) {
            send(RaceMessage::finish(match_));
            endMatch();
        }
        return true;
    case JNIType::GIVE_UP:
        if (playing_) {
            send(RaceMessage::giveUp(match_));
            endMatch();
        }
        return true;
    case JNIType::LEAVE_MATCH: {
        // Leaving the match leaves the race; a host waits for the next player.
        // A relayed race's host has no port to wait on.
        const bool wasHost = role_ == Role::Host && !relay_;
        const uint16_t hostedPort = port();
        if (session_) {
            stop();
            if (wasHost) host(hostedPort, nullptr);
        }
        return true;
    }
    default: return false;
    }
}
