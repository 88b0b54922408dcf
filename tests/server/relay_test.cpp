// The race relay: who is let in, what is forwarded to whom, what ends a
// connection, and the results it records, with real ENet clients on
// loopback.
#include <algorithm>
#include <atomic>
#include <thread>

#include "server/ServerApp.h"
#include "server/core/Log.h"
#include "server/core/RaceRoutes.h"
#include "server/relay/RelayClient.h"
#include "server/relay/RelayFrame.h"
#include "tests/server/ServerTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes withMatch(uint8_t type, uint32_t match, std::initializer_list<uint8_t> tail = {}) {
    Bytes b{type, uint8_t(match >> 24), uint8_t(match >> 16), uint8_t(match >> 8), uint8_t(match)};
    b.insert(b.end(), tail);
    return b;
}
Bytes startMsg(uint32_t match, int level = 60) { return withMatch(5, match, {uint8_t(level >> 8), uint8_t(level), 0}); }
Bytes finishMsg(uint32_t match) { return withMatch(9, match); }
Bytes pingMsg(uint32_t match, uint8_t seq) { return withMatch(7, match, {0, 0, 0, seq}); }
Bytes positionMsg(uint32_t match) { return withMatch(6, match, {0, 3, 0, 7, 4}); }
Bytes helloMsg() { return {1, 0, 1, 4, 'M', 'i', 'n', 'a', 2, 'k', 'r', 0, 0, 0, 1, 0, 0, 0, 2}; }

TEST(RelayFrame, RaceMessagesPassOnlyInTheirOwnLayout) {
    struct Case {
        Bytes bytes;
        uint8_t type;
    } cases[] = {
        {helloMsg(), 1},
        {Bytes{1, 0, 1, 4, 'M', 'i', 'n', 'a', 2, 'k', 'r', 0, 0, 0, 1, 0, 0, 0}, 0},  // cut short
        {Bytes{1, 0, 1, 200, 'M'}, 0},                                                 // name past the end
        {Bytes{3, 1, 0, 1}, 3},
        {Bytes{3, 4, 0, 1}, 0},  // unknown refusal
        {withMatch(4, 1, {1, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0}), 4},
        {withMatch(4, 1, {2, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0}), 0},  // dark is 0 or 1
        {startMsg(1), 5},
        {withMatch(5, 1, {0x03, 0xE9, 0}), 0},  // level 1001
        {positionMsg(1), 6},
        {withMatch(6, 1, {0, 3, 0, 7, 5}), 0},  // direction 5
        {pingMsg(1, 1), 7},
        {finishMsg(2), 9},
        {withMatch(10, 2), 10},
        {Bytes{11}, 11},
        {Bytes{11, 0}, 0},
        {Bytes{12}, 0},
        {Bytes{0x81, 0, 1, 1, 'x'}, 0},  // a relay frame is no race message
        {Bytes{}, 0},
        {Bytes(600, 7), 0},
    };
    for (const Case& k : cases) EXPECT_EQ(inspectRaceMessage(k.bytes.data(), k.bytes.size()).type, k.type);
    EXPECT_EQ(inspectRaceMessage(finishMsg(0x01020304).data(), 5).match, 0x01020304u);

    Bytes join = encodeRelayJoin(kRelayVersion, "12.00112233445566778899aabbccddeeff");
    auto decoded = decodeRelayJoin(join.data(), join.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ticket, "12.00112233445566778899aabbccddeeff");
    Bytes spaced = encodeRelayJoin(kRelayVersion, "12 34");
    EXPECT_FALSE(decodeRelayJoin(spaced.data(), spaced.size()));
    Bytes longer = join;
    longer.push_back('x');
    EXPECT_FALSE(decodeRelayJoin(longer.data(), longer.size()));
    Bytes tooLong = encodeRelayJoin(kRelayVersion, std::string(65, 'a'));
    EXPECT_FALSE(decodeRelayJoin(tooLong.data(), tooLong.size()));
}

struct Pair {
    std::unique_ptr<ApiClient> host, join;
    std::string hostTicket, joinTicket;
    int64_t hostId = 0, joinId = 0;
};

class RelayTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        LV_REQUIRE_BACKEND(GetParam());
        setLogQuiet(true);
        db = std::make_unique<TestDatabase>(GetParam());
        start("");
    }
    void start(const std::string& levelFolder, std::function<std::chrono::steady_clock::time_point()> clock = {}) {
        app.reset();
        ServerOptions o;
        o.relay.levelFolder = levelFolder;
        o.relay.clock = std::move(clock);
        o.database = db->url();
        o.listenPort = 0;
        o.relay.port = 0;
        o.api.addressRate = o.api.addressBurst = o.api.createRate = o.api.createBurst = 1000;
        app = std::make_unique<ServerApp>(o, nullptr);
        std::string error;
        ASSERT_TRUE(app->start(&error)) << error;
    }

    Pair pair() {
        Pair p;
        p.host = std::make_unique<ApiClient>(app->apiPort());
        p.join = std::make_unique<ApiClient>(app->apiPort());
        p.hostId = std::stoll(p.host->createPlayer()["id"].asString());
        p.joinId = std::stoll(p.join->createPlayer()["id"].asString());
        p.host->post("/v1/match/quick", "{}");
        p.joinTicket = p.join->post("/v1/match/quick", "{}").body["ticket"].asString();
        p.hostTicket = p.host->get("/v1/match").body["ticket"].asString();
        return p;
    }

    // Connects and sends Join; returns the relay's first answer.
    std::optional<Bytes> joinRelay(RelayClient& c, const std::string& ticket) {
        if (!c.connect("127.0.0.1", app->relayPort(), 3000)) return std::nullopt;
        c.send(encodeRelayJoin(kRelayVersion, ticket));
        return c.receive(5000);
    }

    void meet(const Pair& p, RelayClient& host, RelayClient& join) {
        EXPECT_EQ(joinRelay(host, p.hostTicket), encodeRelayJoined(true));
        EXPECT_EQ(joinRelay(join, p.joinTicket), encodeRelayJoined(false));
        EXPECT_EQ(host.receive(3000), encodeRelayReady());
        EXPECT_EQ(join.receive(3000), encodeRelayReady());
    }

    // The player's wins once the relay's worker has stored at least `atLeast`.
    int64_t raceWins(int64_t player, int64_t atLeast = 1) {
        int64_t wins = 0;
        eventually([&] {
            auto p = app->store().player(player);
            wins = p ? p->raceWins : 0;
            return wins >= atLeast;
        });
        return wins;
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ServerApp> app;
};

TEST_P(RelayTest, PairedPlayersHearEachOtherAndNoOneElse) {
    Pair p = pair(), q = pair();
    RelayClient a, b, c, d;
    meet(p, a, b);
    meet(q, c, d);
    b.send(helloMsg());
    EXPECT_EQ(a.receive(3000), helloMsg());
    a.send(pingMsg(0, 9));
    EXPECT_EQ(b.receive(3000), pingMsg(0, 9));
    EXPECT_FALSE(c.receive(200));
    EXPECT_FALSE(d.receive(10));
    EXPECT_EQ(app->metrics().relaySessions, 2);

    // A ticket that was used, or made up, lets no one in.
    RelayClient again, forged;
    EXPECT_EQ(joinRelay(again, p.hostTicket), encodeRelayRefused(RelayRefusal::Ticket));
    std::string made = p.joinTicket;
    made.back() = made.back() == '0' ? '1' : '0';
    EXPECT_EQ(joinRelay(forged, made), encodeRelayRefused(RelayRefusal::Ticket));
    RelayClient otherVersion;
    ASSERT_TRUE(otherVersion.connect("127.0.0.1", app->relayPort(), 3000));
    otherVersion.send(encodeRelayJoin(kRelayVersion + 1, q.hostTicket));
    EXPECT_EQ(otherVersion.receive(3000), encodeRelayRefused(RelayRefusal::Version));
}

TEST_P(RelayTest, ResultsOfMatchesReachTheRaceWinsBoard) {
    Pair p = pair();
    RelayClient host, join;
    meet(p, host, join);
    join.send(finishMsg(1));  // before any Start: no match, no result
    EXPECT_EQ(host.receive(3000), finishMsg(1));
    host.send(startMsg(1));
    EXPECT_EQ(join.receive(3000), startMsg(1));
    join.send(finishMsg(1));
    EXPECT_EQ(host.receive(3000), finishMsg(1));
    EXPECT_EQ(raceWins(p.joinId), 1);
    // A player who leaves during a match loses it; the other hears GONE.
    host.send(startMsg(2));
    EXPECT_EQ(join.receive(3000), startMsg(2));
    host.close();
    EXPECT_EQ(join.receive(3000), encodeRelayGone());
    EXPECT_EQ(raceWins(p.joinId, 2), 2);
    EXPECT_EQ(app->store().player(p.hostId)->raceLosses, 2);
    BoardView board = app->store().board(raceWinsBoard(), 10, p.joinId);
    ASSERT_TRUE(board.me);
    EXPECT_EQ(board.me->value, 2);
}

TEST_P(RelayTest, AFinishSoonerThanTheMazeCanBeRunWinsNothing) {
    const std::string levels = LUMIVALE_TEST_SOURCE_DIR "/assets/leveldata";
    // The relay's clock moves only when the test moves it (it reads the
    // clock on its own thread, hence the atomic): how long a match took is
    // what the test says, however slow the machine.
    std::atomic<int64_t> clockMs{0};
    start(levels, [&clockMs] {
        return std::chrono::steady_clock::time_point(std::chrono::hours(1) + std::chrono::milliseconds(clockMs.load()));
    });
    const int level = 60;
    const int64_t shortest = RaceRoutes(levels).shortestRunMs(level).value();
    ASSERT_GT(shortest, 500);
    const int64_t earliest = shortest * 9 / 10 + 1;  // the tenth of slack for the players' delays

    Pair p = pair();
    RelayClient host, join;
    meet(p, host, join);
    host.send(startMsg(1, level));
    EXPECT_EQ(join.receive(3000), startMsg(1, level));
    clockMs += earliest - 50;
    join.send(finishMsg(1));
    EXPECT_EQ(host.receive(3000), finishMsg(1));  // still told, but not counted
    EXPECT_TRUE(eventually([&] { return app->metrics().racesRefused == 1; }));
    EXPECT_EQ(app->metrics().racesRecorded, 0);

    host.send(startMsg(2, level));
    EXPECT_EQ(join.receive(3000), startMsg(2, level));
    clockMs += earliest;
    join.send(finishMsg(2));
    EXPECT_EQ(host.receive(3000), finishMsg(2));
    EXPECT_EQ(raceWins(p.joinId), 1);
    EXPECT_EQ(app->metrics().racesRefused, 1);
}

TEST_P(RelayTest, GarbageEndsTheSendersConnection) {
    Pair p = pair();
    RelayClient host, join;
    meet(p, host, join);
    for (int i = 0; i < 20; ++i) join.send(Bytes{0xEE, uint8_t(i)});
    EXPECT_EQ(join.receive(3000), encodeRelayRefused(RelayRefusal::Malformed));
    EXPECT_EQ(host.receive(3000), encodeRelayGone());
    EXPECT_GE(app->metrics().relayDropped, 20);
}

TEST_P(RelayTest, ASilentPeerEndsTheRaceForTheOther) {
    Pair p = pair();
    RelayClient host, join;
    meet(p, host, join);
    host.send(startMsg(1));
    EXPECT_EQ(join.receive(3000), startMsg(1));
    host.abandon();  // gone without a word, as a killed game
    EXPECT_EQ(join.receive(8000), encodeRelayGone());
    EXPECT_EQ(raceWins(p.joinId), 1);
}

TEST_P(RelayTest, AFloodNeverSlowsAnotherRace) {
    Pair flood = pair(), calm = pair();
    RelayClient f1, f2, c1, c2;
    meet(flood, f1, f2);
    meet(calm, c1, c2);
    std::atomic<bool> done{false}, stopEcho{false};
    std::thread flooder([&] {
        for (int i = 0; i < 5000 && !f1.disconnected(); ++i) {
            f1.send(positionMsg(0));
            if (i % 64 == 0) f1.pump();
        }
        done = true;
    });
    std::thread echo([&] {
        while (!stopEcho)
            if (auto m = c2.receive(5)) c2.send(*m);
    });
    std::vector<double> trips;
    for (uint8_t seq = 0; seq < 40; ++seq) {
        const auto sent = std::chrono::steady_clock::now();
        c1.send(pingMsg(0, seq));
        auto back = c1.receive(3000);
        EXPECT_EQ(back, pingMsg(0, seq));
        if (back != pingMsg(0, seq)) break;
        trips.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
    }
    stopEcho = true;
    flooder.join();
    echo.join();
    ASSERT_EQ(trips.size(), 40u);
    std::sort(trips.begin(), trips.end());
    // Generous for a sanitized build on a busy machine: the point is that the
    // calm race is served while the flood goes on, not how fast.
    EXPECT_LT(trips[trips.size() * 9 / 10], 250.0);
    // The flooder was cut off; its partner heard that it went.
    bool refused = false;
    while (auto m = f1.receive(500))
        if (*m == encodeRelayRefused(RelayRefusal::TooFast)) refused = true;
    EXPECT_TRUE(refused);
}

TEST_P(RelayTest, AStoppedServerDisconnectsEveryone) {
    Pair p = pair();
    RelayClient host, join;
    meet(p, host, join);
    app->stop();
    EXPECT_FALSE(host.receive(6000));
    EXPECT_TRUE(host.disconnected());
    EXPECT_FALSE(join.receive(6000));
    EXPECT_TRUE(join.disconnected());
}

INSTANTIATE_TEST_SUITE_P(Backends, RelayTest, LV_BOTH_BACKENDS);

}  // namespace
