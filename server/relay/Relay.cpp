#include "server/relay/Relay.h"

#include <enet/enet.h>

#include <algorithm>
#include <charconv>

#include "server/core/Log.h"
#include "server/core/Secrets.h"
#include "server/relay/RelayFrame.h"

namespace {

constexpr enet_uint8 kChannel = 0;
constexpr int kMalformedLimit = 20;
// A flood of this many times the rate within one second ends the connection.
constexpr double kFloodFactor = 4;

std::mutex enetMutex;
int enetUsers = 0;

}  // namespace

void relayUseNetwork() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (enetUsers++ == 0) enet_initialize();
}

void relayReleaseNetwork() {
    std::lock_guard<std::mutex> lock(enetMutex);
    if (--enetUsers == 0) enet_deinitialize();
}

struct Relay::Connection {
    enum class State { Fresh, Checking, Joined, Closing };
    uint64_t id = 0;
    ENetPeer* peer = nullptr;
    State state = State::Fresh;
    int64_t pairing = 0;
    bool hostSide = false;
    int64_t player = 0;
    Clock::time_point connectedAt, joinedAt;
    double tokens = 0;
    Clock::time_point tokensAt;
    int malformed = 0;
    int overLimit = 0;
    Clock::time_point windowStart;
};

struct Relay::Session {
    int64_t pairing = 0;
    int64_t hostPlayer = 0, joinPlayer = 0;
    uint64_t host = 0, join = 0;  // connection ids, 0 while absent
    bool ready = false;
    bool playing = false;
    uint32_t match = 0;
    Clock::time_point startedAt;
    int level = 0;  // of the match's maze
};

Relay::Relay(Store& store, Metrics& metrics, RelayOptions options)
    : store_(store), metrics_(metrics), options_(std::move(options)), routes_(options_.levelFolder) {
    relayUseNetwork();
}

Relay::~Relay() {
    stop();
    relayReleaseNetwork();
}

Relay::Clock::time_point Relay::now() const { return options_.clock ? options_.clock() : Clock::now(); }

RelayAddress Relay::address() const {
    return {options_.publicHost.empty() ? options_.bindHost : options_.publicHost,
            options_.publicPort ? options_.publicPort : port_};
}

bool Relay::start(std::string* error) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, options_.bindHost.c_str()) != 0) {
        if (error) *error = "not an address: " + options_.bindHost;
        return false;
    }
    address.port = static_cast<enet_uint16>(options_.port);
    const size_t slots = static_cast<size_t>(std::clamp(options_.maxConnections, 2, 4095));
    host_ = enet_host_create(&address, slots, 1, 0, 0);
    if (!host_) {
        if (error) *error = "cannot listen for the relay on " + options_.bindHost + ":" + std::to_string(options_.port);
        return false;
    }
    host_->maximumPacketSize = 1024;
    host_->maximumWaitingData = 64 * 1024;
    ENetAddress bound{};
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : options_.port;
    running_ = true;
    worker_ = std::thread([this] { work(); });
    thread_ = std::thread([this] { run(); });
    return true;
}

void Relay::stop() {
    if (!running_.exchange(false)) return;
    thread_.join();
    {
        std::lock_guard<std::mutex> lock(jobsMutex_);
        jobsReady_.notify_all();
    }
    worker_.join();
    for (auto& [id, c] : connections_) enet_peer_disconnect_now(c->peer, 0);
    enet_host_flush(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
    connections_.clear();
    sessions_.clear();
    metrics_.relayConnections = 0;
    metrics_.relaySessions = 0;
}

void Relay::post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    jobs_.push_back(std::move(job));
    jobsReady_.notify_one();
}

void Relay::complete(std::function<void()> done) {
    std::lock_guard<std::mutex> lock(doneMutex_);
    done_.push_back(std::move(done));
}

void Relay::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(jobsMutex_);
            jobsReady_.wait(lock, [&] { return !jobs_.empty() || !running_; });
            // Jobs still queued at a stop are done first: a result the relay
            // saw is stored.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            logEvent("warn", "relay-store", {{"why", e.what()}});
        }
    }
}

void Relay::drainCompletions() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(doneMutex_);
        ready.swap(done_);
    }
    for (auto& f : ready) f();
}

void Relay::run() {
    while (running_) {
        ENetEvent event;
        // A bounded batch, then the completions and the clock: however busy
        // the port, tickets and time-outs are seen to.
        for (int i = 0; i < 4096; ++i) {
            int got = enet_host_service(host_, &event, i == 0 ? 1 : 0);
            if (got <= 0) break;
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: onConnect(event.peer); break;
            case ENET_EVENT_TYPE_DISCONNECT: onDisconnect(event.peer); break;
            case ENET_EVENT_TYPE_RECEIVE:
                onPacket(event.peer, event.packet->data, event.packet->dataLength);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_NONE: break;
            }
        }
        drainCompletions();
        const auto at = now();
        if (at - lastSweep_ > std::chrono::milliseconds(200)) sweep(at);
        enet_host_flush(host_);
    }
}

void Relay::sendTo(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, kChannel, packet) != 0) enet_packet_destroy(packet);
}

void Relay::onConnect(ENetPeer* peer) {
    auto c = std::make_unique<Connection>();
    c->id = nextConnection_++;
    c->peer = peer;
    c->connectedAt = c->tokensAt = c->windowStart = now();
    c->tokens = options_.burst;
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(c->id));
    enet_peer_timeout(peer, 0, options_.timeoutMinMs, options_.timeoutMaxMs);
    connections_[c->id] = std::move(c);
    ++metrics_.relayConnections;
}

void Relay::onDisconnect(ENetPeer* peer) {
    const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(peer->data));
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    leave(*it->second, false);
    connections_.erase(it);
    --metrics_.relayConnections;
}

Relay::Connection* Relay::partnerOf(Connection& c) {
    auto s = sessions_.find(c.pairing);
    if (s == sessions_.end()) return nullptr;
    const uint64_t other = c.hostSide ? s->second->join : s->second->host;
    auto it = connections_.find(other);
    return it == connections_.end() ? nullptr : it->second.get();
}

void Relay::onPacket(ENetPeer* peer, const uint8_t* data, size_t size) {
    const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(peer->data));
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;

    // Every packet spends from the sender's bucket first: a flood is
    // dropped here, before anything else is looked at.
    const auto at = now();
    c.tokens =
        std::min(options_.burst, c.tokens + std::chrono::duration<double>(at - c.tokensAt).count() * options_.rate);
    c.tokensAt = at;
    if (at - c.windowStart > std::chrono::seconds(1)) {
        c.windowStart = at;
        c.overLimit = 0;
    }
    if (c.tokens < 1) {
        ++metrics_.relayDropped;
        if (++c.overLimit > options_.rate * kFloodFactor) refuse(c, static_cast<int>(RelayRefusal::TooFast));
        return;
    }
    c.tokens -= 1;

    switch (c.state) {
    case Connection::State::Fresh: onJoin(c, data, size); return;
    case Connection::State::Joined: forward(c, data, size); return;
    case Connection::State::Checking:
    case Connection::State::Closing: ++metrics_.relayDropped; return;
    }
}

void Relay::onJoin(Connection& c, const uint8_t* data, size_t size) {
    std::optional<RelayJoin> join = decodeRelayJoin(data, size);
    if (!join) return refuse(c, static_cast<int>(RelayRefusal::Malformed));
    if (join->version != kRelayVersion) return refuse(c, static_cast<int>(RelayRefusal::Version));
    const size_t dot = join->ticket.find('.');
    int64_t pairing = 0;
    if (dot != std::string::npos) {
        auto [end, ec] = std::from_chars(join->ticket.data(), join->ticket.data() + dot, pairing);
        if (ec != std::errc() || end != join->ticket.data() + dot) pairing = 0;
    }
    if (pairing <= 0 || !isLowerHex(join->ticket.substr(dot + 1), 32))
        return refuse(c, static_cast<int>(RelayRefusal::Ticket));
    c.state = Connection::State::Checking;
    const uint64_t id = c.id;
    const std::string ticket = join->ticket;
    const RelayAddress mine = address();
    post([this, id, pairing, ticket, mine] {
        bool ok = false, hostSide = false;
        int64_t player = 0, partner = 0;
        std::optional<Pairing> p = store_.pairing(pairing);
        if (p && p->relayHost == mine.host && p->relayPort == mine.port) {
            std::optional<Player> host = store_.player(p->host), joiner = store_.player(p->join);
            if (host && sameSecret(ticket, relayTicket(pairing, true, host->secretHash))) {
                hostSide = true;
                player = p->host;
                partner = p->join;
            } else if (joiner && sameSecret(ticket, relayTicket(pairing, false, joiner->secretHash))) {
                player = p->join;
                partner = p->host;
            }
            ok = player != 0 && store_.claimTicket(pairing, hostSide);
        }
        complete([this, id, ok, pairing, hostSide, player, partner] {
            auto it = connections_.find(id);
            if (it == connections_.end()) return;
            if (!ok) return refuse(*it->second, static_cast<int>(RelayRefusal::Ticket));
            admit(id, pairing, hostSide, player, partner);
        });
    });
}

void Relay::admit(uint64_t id, int64_t pairing, bool hostSide, int64_t player, int64_t partner) {
    Connection& c = *connections_.at(id);
    c.state = Connection::State::Joined;
    c.pairing = pairing;
    c.hostSide = hostSide;
    c.player = player;
    c.joinedAt = now();
    auto& slot = sessions_[pairing];
    if (!slot) {
        slot = std::make_unique<Session>();
        slot->pairing = pairing;
        slot->hostPlayer = hostSide ? player : partner;
        slot->joinPlayer = hostSide ? partner : player;
    }
    Session& s = *slot;
    (hostSide ? s.host : s.join) = id;
    sendTo(c.peer, encodeRelayJoined(hostSide));
    logEvent("info", "relay-joined", {{"pairing", pairing}, {"player", player}, {"host", hostSide}});
    if (s.host && s.join && !s.ready) {
        s.ready = true;
        ++metrics_.relaySessions;
        for (uint64_t member : {s.host, s.join}) sendTo(connections_.at(member)->peer, encodeRelayReady());
    }
}

void Relay::forward(Connection& c, const uint8_t* data, size_t size) {
    const RaceFrameInfo info = inspectRaceMessage(data, size);
    if (info.type == 0) {
        ++metrics_.relayDropped;
        if (++c.malformed >= kMalformedLimit) refuse(c, static_cast<int>(RelayRefusal::Malformed));
        return;
    }
    auto s = sessions_.find(c.pairing);
    Connection* partner = partnerOf(c);
    if (s == sessions_.end() || !s->second->ready || !partner) {
        ++metrics_.relayDropped;
        return;
    }
    if (info.type == static_cast<uint8_t>(RaceType::Leave)) return leave(c, true);
    watchResult(*s->second, c, info);
    ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(partner->peer, kChannel, packet) != 0) enet_packet_destroy(packet);
}

void Relay::watchResult(Session& s, Connection& from, const RaceFrameInfo& info) {
    const int64_t other = from.hostSide ? s.joinPlayer : s.hostPlayer;
    switch (static_cast<RaceType>(info.type)) {
    case RaceType::Start: {
        // The host starts each match; a joiner's Start means nothing.
        if (!from.hostSide || info.match <= s.match) break;
        s.match = info.match;
        s.playing = true;
        s.startedAt = now();
        s.level = info.level;
        break;
    }
    case RaceType::Finish:
        if (!s.playing || info.match != s.match) break;
        if (routes_.enabled())
            checkFinish(s, from.player, other);
        else
            endMatch(s, from.player, other);
        break;
    case RaceType::GiveUp:
        if (s.playing && info.match == s.match) endMatch(s, other, from.player);
        break;
    default: break;
    }
}

void Relay::checkFinish(Session& s, int64_t winner, int64_t loser) {
    s.playing = false;
    const int64_t pairing = s.pairing, match = s.match;
    const int level = s.level;
    // Timed here, as it arrives; the maze is read and searched on the worker,
    // so this thread only forwards, and the check never depends on whether
    // that search ended before the Finish came.
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - s.startedAt).count();
    post([this, pairing, match, level, elapsed, winner, loser] {
        const std::optional<int64_t> shortest = routes_.shortestRunMs(level);
        // A tenth of slack for the players' own delays in hearing the Start.
        // A maze that cannot be read proves nothing either way: no win is
        // counted on it.
        if (shortest && elapsed * 10 >= *shortest * 9) {
            recordResult(pairing, match, winner, loser);
            return;
        }
        ++metrics_.racesRefused;
        logEvent("info", "race-finish-refused", {{"pairing", pairing}, {"match", match}, {"player", winner}});
    });
}

void Relay::endMatch(Session& s, int64_t winner, int64_t loser) {
    s.playing = false;
    const int64_t pairing = s.pairing, match = s.match;
    post([this, pairing, match, winner, loser] { recordResult(pairing, match, winner, loser); });
}

void Relay::recordResult(int64_t pairing, int64_t match, int64_t winner, int64_t loser) {
    ++metrics_.racesRecorded;
    logEvent("info", "race-result", {{"pairing", pairing}, {"match", match}, {"winner", winner}});
    store_.recordRaceResult(pairing, match, winner, loser);
}

void Relay::leave(Connection& c, bool toldByClient) {
    if (c.state == Connection::State::Joined) {
        auto s = sessions_.find(c.pairing);
        if (s != sessions_.end()) {
            Session& session = *s->second;
            const int64_t other = c.hostSide ? session.joinPlayer : session.hostPlayer;
            if (session.playing) endMatch(session, other, c.player);
            if (Connection* partner = partnerOf(c)) {
                sendTo(partner->peer, encodeRelayGone());
                enet_peer_disconnect_later(partner->peer, 0);
                partner->state = Connection::State::Closing;
            }
            if (session.ready) --metrics_.relaySessions;
            sessions_.erase(s);
        }
    }
    if (toldByClient) enet_peer_disconnect_later(c.peer, 0);
    c.state = Connection::State::Closing;
}

void Relay::refuse(Connection& c, int reason) {
    if (c.state == Connection::State::Closing) return;
    logEvent("info", "relay-refused", {{"connection", static_cast<int64_t>(c.id)}, {"reason", reason}});
    sendTo(c.peer, encodeRelayRefused(static_cast<RelayRefusal>(reason)));
    leave(c, false);
    enet_peer_disconnect_later(c.peer, 0);
}

void Relay::sweep(Clock::time_point now) {
    lastSweep_ = now;
    std::vector<Connection*> late;
    std::vector<int> reasons;
    for (auto& [id, c] : connections_) {
        if (c->state == Connection::State::Fresh &&
            now - c->connectedAt > std::chrono::milliseconds(options_.joinTimeoutMs)) {
            late.push_back(c.get());
            reasons.push_back(static_cast<int>(RelayRefusal::Malformed));
        } else if (c->state == Connection::State::Joined &&
                   now - c->joinedAt > std::chrono::milliseconds(options_.partnerTimeoutMs)) {
            auto s = sessions_.find(c->pairing);
            if (s != sessions_.end() && !s->second->ready) {
                late.push_back(c.get());
                reasons.push_back(static_cast<int>(RelayRefusal::Alone));
            }
        }
    }
    for (size_t i = 0; i < late.size(); ++i) refuse(*late[i], reasons[i]);
}
