#include "desktop/race/RaceRelay.h"

#include <enet/enet.h>

#include <thread>

#include "desktop/race/RaceService.h"

namespace {

constexpr uint8_t kJoin = 0x81, kJoined = 0x82, kReady = 0x83, kRefused = 0x84;
constexpr uint8_t kRoleHost = 1, kRoleJoin = 2;
constexpr size_t kMaxPacket = 512;
constexpr size_t kMaxTicket = 64;
// The relay gives the other player 30 s; a little more covers the way there.
constexpr RaceTime kWaitForBoth = 35000;  // on the race's clock (RaceClock.h), in ms
constexpr RaceTime kWaitForRelay = 10000;

const char* refusalText(uint8_t reason) {
    switch (reason) {
    case 1: return "The pairing is no longer open";
    case 2: return "The relay runs another version";
    case 5: return "The other player did not come";
    default: return "The relay refused the race";
    }
}

}  // namespace

RaceRelay::RaceRelay(RaceService& service) : service_(service) { raceUseNetwork(); }

RaceRelay::~RaceRelay() {
    cancel();
    raceReleaseNetwork();
}

std::vector<uint8_t> RaceRelay::joinFrame(const std::string& ticket) {
    std::vector<uint8_t> out = {kJoin, static_cast<uint8_t>(kRelayVersion >> 8),
                                static_cast<uint8_t>(kRelayVersion & 0xFF), static_cast<uint8_t>(ticket.size())};
    out.insert(out.end(), ticket.begin(), ticket.end());
    return out;
}

void RaceRelay::close() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    joined_ = false;
}

void RaceRelay::fail(const std::string& why) {
    if (lookup_.valid()) std::thread([f = std::move(lookup_)]() mutable { f.wait(); }).detach();
    close();
    state_ = State::Failed;
    failure_ = why;
}

void RaceRelay::cancel() {
    // A lookup under way ends by itself; its answer is not waited for.
    if (lookup_.valid()) std::thread([f = std::move(lookup_)]() mutable { f.wait(); }).detach();
    if (peer_) {
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
    }
    close();
    state_ = State::Idle;
}

bool RaceRelay::connect(const std::string& hostName, uint16_t port, const std::string& ticket, std::string* error) {
    cancel();
    failure_.clear();
    if (ticket.empty() || ticket.size() > kMaxTicket) {
        if (error) *error = "the pairing's ticket is not one";
        return false;
    }
    ticket_ = ticket;
    port_ = port;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, hostName.c_str()) == 0) {
        const char* why = start(address.host);
        if (why && error) *error = why;
        return !why;
    }
    lookup_ = std::async(std::launch::async, [hostName]() -> std::optional<uint32_t> {
        ENetAddress found{};
        if (enet_address_set_host(&found, hostName.c_str()) != 0) return std::nullopt;
        return found.host;
    });
    state_ = State::Connecting;
    deadline_ = raceNow() + kWaitForRelay;
    return true;
}

const char* RaceRelay::start(uint32_t ipv4) {
    ENetAddress address{};
    address.host = ipv4;
    address.port = port_;
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) return "cannot open a network socket";
    host_->maximumPacketSize = kMaxPacket;
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (!peer_) {
        close();
        return "cannot connect to the relay";
    }
    state_ = State::Connecting;
    deadline_ = raceNow() + kWaitForRelay;
    return nullptr;
}

void RaceRelay::handle(const uint8_t* data, size_t size) {
    if (size == 2 && data[0] == kJoined && (data[1] == kRoleHost || data[1] == kRoleJoin) && !joined_) {
        joined_ = true;
        host_role_ = data[1] == kRoleHost;
        deadline_ = raceNow() + kWaitForBoth;
        return;
    }
    if (size == 1 && data[0] == kReady && joined_) {
        // The race service takes the connection as it is.
        _ENetHost* host = host_;
        _ENetPeer* peer = peer_;
        host_ = nullptr;
        peer_ = nullptr;
        state_ = State::HandedOver;
        service_.adoptRelay(host, peer, host_role_);
        return;
    }
    if (size == 2 && data[0] == kRefused) return fail(refusalText(data[1]));
    fail("The relay answered something else than a relay");
}

void RaceRelay::poll() {
    if (state_ != State::Connecting) return;
    if (raceReached(deadline_)) return fail(joined_ ? refusalText(5) : "Could not reach the relay");
    if (lookup_.valid()) {
        if (lookup_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        const std::optional<uint32_t> found = lookup_.get();
        if (!found) return fail("Could not find the relay");
        if (const char* why = start(*found)) return fail(why);
    }
    if (!host_) return;
    ENetEvent event;
    for (int i = 0; i < 32 && host_ && state_ == State::Connecting; ++i) {
        const int got = enet_host_service(host_, &event, 0);
        if (got < 0) return fail("The connection was lost");
        if (got == 0) break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            const std::vector<uint8_t> join = joinFrame(ticket_);
            ENetPacket* packet = enet_packet_create(join.data(), join.size(), ENET_PACKET_FLAG_RELIABLE);
            if (packet && enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            handle(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: return fail(joined_ ? refusalText(5) : "Could not reach the relay");
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (host_) enet_host_flush(host_);
}
