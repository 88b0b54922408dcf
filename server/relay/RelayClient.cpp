#include "server/relay/RelayClient.h"

#include <enet/enet.h>

#include <chrono>

#include "server/relay/Relay.h"

RelayClient::RelayClient() { relayUseNetwork(); }

RelayClient::~RelayClient() {
    abandon();
    relayReleaseNetwork();
}

bool RelayClient::connect(const std::string& host, int port, int timeoutMs) {
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) return false;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0) return false;
    address.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &address, 1, 0);
    if (!peer_) return false;
    enet_peer_timeout(peer_, 0, 3000, 5000);
    ENetEvent event;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return true;
    }
    return false;
}

void RelayClient::send(const std::vector<uint8_t>& bytes) {
    if (!peer_ || disconnected_) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer_, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(host_);
}

void RelayClient::pump() {
    if (!host_) return;
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            inbox_.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            disconnected_ = true;
        }
    }
}

std::optional<std::vector<uint8_t>> RelayClient::receive(int timeoutMs) {
    if (!host_) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pump();
        if (!inbox_.empty()) {
            std::vector<uint8_t> first = std::move(inbox_.front());
            inbox_.erase(inbox_.begin());
            return first;
        }
        if (disconnected_ || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        ENetEvent event;
        if (enet_host_service(host_, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                inbox_.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected_ = true;
            }
        }
    }
}

void RelayClient::close() {
    if (peer_ && !disconnected_) {
        // What was sent goes first, then the goodbye, which is waited for
        // briefly so that the relay hears it rather than a time-out.
        enet_peer_disconnect_later(peer_, 0);
        ENetEvent event;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (!disconnected_ && std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(host_, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
        }
    }
    abandon();
}

void RelayClient::abandon() {
    if (host_) enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
}
