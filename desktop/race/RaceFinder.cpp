#include "desktop/race/RaceFinder.h"

#include <enet/enet.h>

#include <algorithm>

#include "desktop/race/RaceMessage.h"
#include "desktop/race/RaceService.h"

RaceFinder::RaceFinder() { raceUseNetwork(); }

RaceFinder::~RaceFinder() {
    // The socket has to be closed before the network library is released.
    stop();
    raceReleaseNetwork();
}

bool RaceFinder::start(const std::string& address, uint16_t port) {
    stop();
    ENetAddress target{};
    if (port == 0 || enet_address_set_host_ip(&target, address.c_str()) != 0) return false;
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return false;
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    if (enet_socket_bind(s, &any) != 0) {
        enet_socket_destroy(s);
        return false;
    }
    socket_ = s;
    targetHost_ = target.host;
    targetPort_ = port;
    races_.clear();
    queries_ = 0;
    nextQuery_ = raceNow();
    return true;
}

void RaceFinder::stop() {
    if (socket_ >= 0) enet_socket_destroy(socket_);
    socket_ = -1;
    races_.clear();
}

void RaceFinder::query() {
    std::vector<uint8_t> bytes = raceQuery();
    ENetAddress to{};
    to.host = targetHost_;
    to.port = targetPort_;
    ENetBuffer buffer;
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    enet_socket_send(socket_, &to, &buffer, 1);
    ++queries_;
}

void RaceFinder::poll() {
    if (socket_ < 0) return;
    const RaceTime now = raceNow();
    if (raceReached(nextQuery_, now)) {
        query();
        nextQuery_ = now + kQueryInterval;
    }
    // A bounded number of answers a frame, whatever arrives.
    for (int i = 0; i < 64; ++i) {
        uint8_t data[512];
        ENetBuffer buffer;
        buffer.data = data;
        buffer.dataLength = sizeof data;
        ENetAddress from{};
        int n = enet_socket_receive(socket_, &from, &buffer, 1);
        if (n <= 0) break;
        std::optional<RaceAnnouncement> a = decodeRaceQueryAnswer(data, static_cast<size_t>(n));
        if (!a) continue;
        char ip[64] = "";
        if (enet_address_get_host_ip(&from, ip, sizeof ip) != 0) continue;
        auto known = std::find_if(races_.begin(), races_.end(),
                                  [&](const Race& r) { return r.address == ip && r.port == a->port; });
        if (known == races_.end()) {
            if (races_.size() >= kMaxRaces) continue;
            races_.push_back({});
            known = races_.end() - 1;
        }
        known->name = a->name;
        known->address = ip;
        known->port = a->port;
        known->open = a->open;
        known->heard = now;
    }
    races_.erase(
        std::remove_if(races_.begin(), races_.end(), [&](const Race& r) { return now - r.heard > kForgetAfter; }),
        races_.end());
}
