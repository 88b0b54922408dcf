// A client of the relay as the tests and the load benchmark drive it: one
// ENet connection, packets in and out, on the caller's thread. The game
// speaks to the relay through its own race service; this one only knows the
// frames.
//
//   RelayClient c;
//   c.connect("127.0.0.1", relayPort, 2000);
//   c.send(encodeRelayJoin(kRelayVersion, ticket));
//   auto joined = c.receive(2000);   // 0x82 and the role
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

class RelayClient {
public:
    RelayClient();
    ~RelayClient();
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    bool connect(const std::string& host, int port, int timeoutMs);
    void send(const std::vector<uint8_t>& bytes);
    // The next packet within the time, or nullopt (see disconnected()).
    std::optional<std::vector<uint8_t>> receive(int timeoutMs);
    // Sends what is queued and takes in what arrived, without waiting.
    void pump();
    bool disconnected() const { return disconnected_; }
    // Says goodbye; abandon() vanishes without a word, as a killed game.
    void close();
    void abandon();

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool disconnected_ = false;
    std::vector<std::vector<uint8_t>> inbox_;
};
