// The way to a race through the service's relay, against a relay of the
// test's own on loopback: the JOIN it sends, the hand-over once both
// players are there, and the relay's refusals and odd answers.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "desktop/race/RaceRelay.h"
#include "desktop/race/RaceService.h"

namespace {

// A game that records what the race service tells it.
class Recorder : public RaceGameLink {
public:
    void receive(int code) override { codes.push_back(code); }
    void receiveInt(int, int) override {}
    void receiveChar(int code, const std::string&) override { codes.push_back(code); }
    void receivePosition(int, int, int, int) override {}
    RacePlayerFacts localFacts() override { return {"Hana", "kr", 0, 0}; }
    int mapLevel() override { return 51; }
    bool isWindowShown() override { return true; }
    std::vector<int> codes;
};

// One relay port that answers the JOIN (the first packet) with `answer`.
class FakeRelay {
public:
    explicit FakeRelay(std::vector<std::vector<uint8_t>> answer) : answer_(std::move(answer)) {
        raceUseNetwork();
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = 0;
        host_ = enet_host_create(&a, 2, 1, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port_ = bound.port;
    }
    ~FakeRelay() {
        enet_host_destroy(host_);
        raceReleaseNetwork();
    }
    uint16_t port() const { return port_; }
    void poll() {
        ENetEvent e;
        while (enet_host_service(host_, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) peer_ = e.peer;
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            // Only the first packet is the JOIN; what follows is the race itself.
            const bool first = join.empty();
            if (first) join.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
            if (!first) continue;
            for (const auto& frame : answer_) {
                ENetPacket* p = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
                enet_peer_send(peer_, 0, p);
            }
            enet_host_flush(host_);
        }
    }
    void send(std::vector<uint8_t> frame) {
        ENetPacket* p = enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, 0, p);
        enet_host_flush(host_);
    }
    std::vector<uint8_t> join;

private:
    std::vector<std::vector<uint8_t>> answer_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    uint16_t port_ = 0;
};

bool pollUntil(RaceRelay& relay, RaceService& race, FakeRelay& fake, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && !done()) {
        relay.poll();
        race.poll();
        fake.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

const std::string kTicket = "1.0123456789abcdef0123456789abcdef";

TEST(RaceRelay, JoinsWithTheTicketAndHandsTheRaceOverWhenBothAreThere) {
    Recorder game;
    RaceService race(game);
    RaceRelay relay(race);
    // JOINED as the joiner, then READY: the joiner greets the host at once.
    FakeRelay fake({{0x82, 2}, {0x83}});
    std::string error;
    // By name, looked up off the game's thread (localhost is this machine).
    ASSERT_TRUE(relay.connect("localhost", fake.port(), kTicket, &error)) << error;
    ASSERT_TRUE(pollUntil(relay, race, fake, [&] { return relay.state() == RaceRelay::State::HandedOver; }));
    EXPECT_EQ(fake.join, RaceRelay::joinFrame(kTicket));
    ASSERT_EQ(fake.join.size(), 4 + kTicket.size());
    EXPECT_EQ(fake.join[0], 0x81);
    EXPECT_EQ(fake.join[2], 1) << "relay version 1";
    EXPECT_TRUE(race.isRelayed());
    EXPECT_EQ(race.state(), RaceService::State::Joining);
    // The relay's word that the other player went: gone, not connected.
    fake.send({0x85});
    ASSERT_TRUE(pollUntil(relay, race, fake, [&] { return !race.isRelayed(); }));
    EXPECT_EQ(race.state(), RaceService::State::Idle);
}

TEST(RaceRelay, RefusalsAndOddAnswersEndTheAttemptWithTheirReason) {
    struct Case {
        std::vector<std::vector<uint8_t>> answer;
        const char* failure;
    };
    const Case cases[] = {{{{0x84, 1}}, "The pairing is no longer open"},
                          {{{0x82, 1}, {0x84, 5}}, "The other player did not come"},
                          {{{0x83}}, "The relay answered something else than a relay"},
                          {{{0x82, 9}}, "The relay answered something else than a relay"},
                          {{{0x82, 1, 0}}, "The relay answered something else than a relay"}};
    for (const Case& c : cases) {
        Recorder game;
        RaceService race(game);
        RaceRelay relay(race);
        FakeRelay fake(c.answer);
        ASSERT_TRUE(relay.connect("127.0.0.1", fake.port(), kTicket, nullptr));
        ASSERT_TRUE(pollUntil(relay, race, fake, [&] { return relay.state() == RaceRelay::State::Failed; }))
            << c.failure;
        EXPECT_EQ(relay.failure(), c.failure);
        EXPECT_FALSE(race.isRelayed());
    }
    Recorder game;
    RaceService race(game);
    RaceRelay relay(race);
    EXPECT_FALSE(relay.connect("127.0.0.1", 47811, "", nullptr)) << "no ticket";
    EXPECT_FALSE(relay.connect("127.0.0.1", 47811, std::string(65, 'a'), nullptr));
}

}  // namespace
