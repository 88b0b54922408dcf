#include "desktop/race/RaceService.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include "desktop/race/RaceFinder.h"
#include "game/platform/JNICodes.h"
#include "tests/desktop/race/RaceFixture.h"

namespace {

using Strings = std::vector<std::string>;
using State = RaceService::State;

// The deliveries from the first start-sequence code on.
Strings startSequence(const RecordingRaceLink& link, size_t from = 0) {
    // Collecting begins at a c29= event and takes whatever follows, up to and including i9=.
    // Without a c29= the result is empty; a sequence that was cut short comes back without its
    // i9=, so the comparison fails.
    Strings out;
    for (size_t i = from; i < link.events.size(); ++i) {
        const std::string& e = link.events[i];
        if (e.rfind("c29=", 0) == 0 || !out.empty()) out.push_back(e);
        if (e.rfind("i9=", 0) == 0 && !out.empty()) break;
    }
    return out;
}

TEST(RaceService, DeliversTheWholeStartSequenceInOrderThroughALossyRelay) {
    struct Case {
        bool darkA, darkB;
        bool dark;
    };
    // A match is dark only when both sides ask for it: true with false gives one without r119.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        RacePair pair(0.2, seed++);
        ASSERT_TRUE(pair.connect());
        // The invitation first, with the other's name, and nothing else yet.
        EXPECT_EQ(pair.a.link.events, (Strings{"c76=Bob"}));
        EXPECT_EQ(pair.b.link.events, (Strings{"c76=Alice"}));
        ASSERT_TRUE(pair.start(c.darkA, c.darkB));

        // The host's level (120, not the joiner's 77) for both; the host at
        // the start gate, the joiner at the finish gate.
        Strings hostSide{"c29=Bob", "c73=kr", "c74=de", "i27=7", "i28=8", "r20"};
        Strings joinSide{"c29=Alice", "c73=de", "c74=kr", "i27=5", "i28=6", "r19"};
        if (c.dark) {
            hostSide.push_back("r119");
            joinSide.push_back("r119");
        }
        hostSide.push_back("i9=120");
        joinSide.push_back("i9=120");
        EXPECT_EQ(startSequence(pair.a.link), hostSide);
        EXPECT_EQ(startSequence(pair.b.link), joinSide);
        // Guards the test itself: unless the relay dropped something, the run says nothing about
        // loss.
        EXPECT_GT(pair.relay->dropped, 0);
    }
}

TEST(RaceService, HoldsPositionsUntilTheSceneIsUpAndHandsOnOnePerFrameInOrder) {
    RacePair pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(pair.start());
    // B's scene is up and B runs 60 cells before A's scene is built.
    pair.b.request(JNIType::NOTICE_ONLINE_GAME);
    Strings sent;
    for (int i = 0; i < 60; ++i) {
        int x = i % 15, y = i / 15, d = i % 5;
        pair.b.position(x, y, d);
        sent.push_back("p" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(d));
        pair.turn();
    }
    pair.run(300);
    EXPECT_TRUE(pair.a.link.positions().empty());

    pair.a.request(JNIType::NOTICE_ONLINE_GAME);
    ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.positions().size() >= sent.size(); }));
    pair.run(50);
    EXPECT_EQ(pair.a.link.positions(), sent);
    EXPECT_EQ(pair.a.link.mostPositionsInOnePoll, 1);
}

TEST(RaceService, TheOtherSidesLastCellsComeBeforeItsArrival) {
    RacePair pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(pair.start());
    pair.a.request(JNIType::NOTICE_ONLINE_GAME);
    pair.b.request(JNIType::NOTICE_ONLINE_GAME);
    const size_t from = pair.a.link.events.size();
    // The last cells and the arrival leave in one frame.
    for (int x = 0; x < 5; ++x) pair.b.position(x, 7, 4);
    pair.b.request(JNIType::MATCH_FINISHED);
    ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.has("r14"); }));
    pair.run(50);
    Strings got(pair.a.link.events.begin() + long(from), pair.a.link.events.end());
    EXPECT_EQ(got, (Strings{"p0,7,4", "p1,7,4", "p2,7,4", "p3,7,4", "p4,7,4", "r14"}));
    EXPECT_EQ(pair.a.link.mostPositionsInOnePoll, 1);
}

TEST(RaceService, DropsPositionsOutsideTheMazeBadPacketsAndPacketsOfAnEarlierMatch) {
    RacePair pair(0.0);
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(pair.start());
    pair.a.request(JNIType::NOTICE_ONLINE_GAME);
    const uint32_t match = pair.b.service.match();
    // Level 120 has a 22 x 29 maze.
    const std::vector<std::vector<uint8_t>> bad = {
        encodeRaceMessage(RaceMessage::position(match, 22, 0, 1)),
        encodeRaceMessage(RaceMessage::position(match, 0, 29, 1)),
        encodeRaceMessage(RaceMessage::position(match - 1, 1, 1, 1)),
        encodeRaceMessage(RaceMessage::position(match + 1, 1, 1, 1)),
        encodeRaceMessage(RaceMessage::finish(match + 5)),
        encodeRaceMessage(RaceMessage::giveUp(0)),
        encodeRaceMessage(RaceMessage::start(match + 1, 100, false)),  // only the host starts
        encodeRaceMessage(RaceMessage::hello({"Eve", "kr", 0, 0})),
        {6, 0, 0, 0, 1, 0, 1, 0, 1, 9},  // direction 9
        {99, 1, 2, 3},                   // unknown type
        {},
    };
    for (const auto& bytes : bad) pair.b.service.sendRawForTest(bytes);
    pair.b.position(21, 28, 4);
    ASSERT_TRUE(pair.runUntil([&] { return !pair.a.link.positions().empty(); }));
    pair.run(100);
    EXPECT_EQ(pair.a.link.positions(), (Strings{"p21,28,4"}));
    EXPECT_EQ(pair.a.service.droppedPackets(), int(bad.size()));
    EXPECT_EQ(pair.a.service.state(), State::Playing);
}

TEST(RaceService, AnswersPingsItselfAndOnlyForTheRunningMatch) {
    RacePair pair;
    ASSERT_TRUE(pair.connect());
    pair.a.request(JNIType::PING);  // no match yet: nothing goes out
    ASSERT_TRUE(pair.start());
    for (int i = 0; i < 5; ++i) {
        pair.a.request(JNIType::PING);
        ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.count("r79") == i + 1; }));
    }
    pair.run(200);
    EXPECT_EQ(pair.a.link.count("r79"), 5);
    // The other game never hears of the pings.
    EXPECT_EQ(pair.b.link.count("r79"), 0);
}

// What each way of ending a match tells both games.
TEST(RaceService, MapsEveryEndOfAMatchToTheCodesTheGameHandles) {
    struct Case {
        const char* what;
        std::function<void(RacePair&)> act;
        const char* atA;  // "" for nothing
        const char* atB;
        State stateB;
    };
    const Case cases[] = {
        {"A reached its goal", [](RacePair& p) { p.a.request(JNIType::MATCH_FINISHED); }, "", "r14", State::Connected},
        {"A gave up", [](RacePair& p) { p.a.request(JNIType::GIVE_UP); }, "", "r24", State::Connected},
        {"A's window was minimised", [](RacePair& p) { p.a.link.shown = false; }, "r16", "r24", State::Connected},
        {"A left", [](RacePair& p) { p.a.request(JNIType::LEAVE_MATCH); }, "", "r13", State::Idle},
        {"A's process vanished", [](RacePair& p) { p.a.service.abandon(); }, "", "r13", State::Idle},
    };
    unsigned seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RacePair pair(0.2, seed++);
        ASSERT_TRUE(pair.connect());
        ASSERT_TRUE(pair.start());
        pair.a.request(JNIType::NOTICE_ONLINE_GAME);
        pair.b.request(JNIType::NOTICE_ONLINE_GAME);
        const size_t before = pair.a.link.events.size();
        c.act(pair);
        // The transport's time-out is at most 6 s here.
        ASSERT_TRUE(pair.runUntil([&] { return pair.b.link.has(c.atB); }, 20));
        pair.run(100);
        EXPECT_EQ(pair.b.link.events.back(), c.atB);
        EXPECT_EQ(pair.b.service.state(), c.stateB);
        Strings atA(pair.a.link.events.begin() + long(before), pair.a.link.events.end());
        EXPECT_EQ(atA, *c.atA ? Strings{c.atA} : Strings{});
    }
}

TEST(RaceService, ARetryInvitesTheOtherAndStartsTheNextMatch) {
    RacePair pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(pair.start());
    pair.b.request(JNIType::MATCH_FINISHED);  // B wins match 1
    ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.has("r14"); }));

    // B presses retry: A is invited (once) and accepts.
    pair.b.link.level = 200;
    pair.b.request(JNIType::REMATCH);
    ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.count("c76=Bob") == 2; }));
    // A late position of match 1 is no part of match 2.
    pair.b.service.sendRawForTest(encodeRaceMessage(RaceMessage::position(1, 2, 2, 1)));
    const size_t from = pair.a.link.events.size();
    pair.a.link.level = 140;
    pair.a.request(JNIType::MATCH_PLAIN);
    pair.a.request(JNIType::ACCEPT_INVITATION);
    ASSERT_TRUE(pair.runUntil([&] { return pair.b.service.match() == 2 && pair.b.link.has("i9=140"); }));
    EXPECT_EQ(startSequence(pair.a.link, from),
              (Strings{"c29=Bob", "c73=kr", "c74=de", "i27=7", "i28=8", "r20", "i9=140"}));
    EXPECT_EQ(pair.a.link.count("c76=Bob"), 2);
    pair.a.request(JNIType::NOTICE_ONLINE_GAME);
    pair.run(200);
    EXPECT_TRUE(pair.a.link.positions().empty());
}

TEST(RaceService, TellsAThirdPlayerTheRaceIsFull) {
    RacePair pair(0.0);
    ASSERT_TRUE(pair.connect());
    RaceSide c("Carol", "fr", 0, 0, quickOptions());
    std::string error;
    ASSERT_TRUE(c.service.join("127.0.0.1", pair.a.service.port(), &error)) << error;
    // The pair turns only its own two sides, so Carol has to be polled from inside the condition.
    ASSERT_TRUE(pair.runUntil([&] {
        c.poll();
        return c.service.state() == State::Idle;
    }));
    EXPECT_EQ(c.service.status(), "The race is full");
    EXPECT_TRUE(c.link.events.empty());
    EXPECT_EQ(pair.a.link.events, (Strings{"c76=Bob"}));
    EXPECT_EQ(pair.a.service.state(), State::Connected);
}

TEST(RaceService, AJoinThatNoHostAnswersEndsQuietly) {
    RaceSide lonely("Dan", "se", 0, 0, quickOptions());
    std::string error;
    // Nobody listens on the port of a socket that was just closed.
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t n = sizeof addr;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&addr), &n), 0);
    ::close(s);
    ASSERT_TRUE(lonely.service.join("127.0.0.1", ntohs(addr.sin_port), &error));
    lonely.pollUntil([&] { return lonely.service.state() != State::Joining; }, 20);
    EXPECT_EQ(lonely.service.state(), State::Idle);
    EXPECT_EQ(lonely.service.status(), "Could not reach the race");
    // Nothing was ever started, so the game hears nothing.
    EXPECT_TRUE(lonely.link.events.empty());
}

// A flood of pings from the other player is answered once a frame: it once
// stalled frames for up to 0.75 s with an answer for every one.
TEST(RaceService, AFloodOfPingsIsAnsweredAtMostOnceAFrame) {
    RacePair pair;
    ASSERT_TRUE(pair.connect());
    ASSERT_TRUE(pair.start());
    for (uint32_t i = 1; i <= 2000; ++i)
        pair.b.service.sendRawForTest(encodeRaceMessage(RaceMessage::ping(pair.b.service.match(), i)));
    const int frames = 60;
    pair.run(frames);
    const int answers = pair.b.link.count("r79");
    EXPECT_GE(answers, 1);
    EXPECT_LE(answers, frames) << "one answer a frame of the host at most";
    EXPECT_EQ(pair.a.service.state(), State::Playing);
}

// A host that takes the connection and never says Welcome is given up on
// within the same time-out a host gives a silent joiner.
TEST(RaceService, AJoinerGivesUpOnAHostThatNeverGreets) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    ENetHost* silent = enet_host_create(&address, 2, 1, 0, 0);
    ASSERT_NE(silent, nullptr);
    ENetAddress bound{};
    ASSERT_EQ(enet_socket_get_address(silent->socket, &bound), 0);
    RaceServiceOptions o = quickOptions();
    o.helloTimeoutMs = 500;
    RaceSide joiner("Eve", "fi", 0, 0, o);
    std::string error;
    ASSERT_TRUE(joiner.service.join("127.0.0.1", bound.port, &error)) << error;
    bool connected = false;
    joiner.pollUntil(
        [&] {
            ENetEvent e;
            while (enet_host_service(silent, &e, 0) > 0) {
                connected = connected || e.type == ENET_EVENT_TYPE_CONNECT;
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            }
            return joiner.service.state() != State::Joining;
        },
        20);
    enet_host_destroy(silent);
    EXPECT_TRUE(connected);
    EXPECT_EQ(joiner.service.state(), State::Idle);
    EXPECT_EQ(joiner.service.status(), "The race did not answer");
    EXPECT_TRUE(joiner.link.events.empty());
}

// A joiner starts only the race it accepted: a level outside the races'
// range or the dark when it asked for the light is refused, the race is
// left and the game hears that the opponent is gone.
TEST(RaceService, AJoinerRefusesAStartItDidNotAccept) {
    struct Case {
        const char* name;
        int level;
        bool dark;
    };
    const Case cases[] = {{"a level past the races' range", 900, false},
                          {"a level below it", 7, false},
                          {"the dark, asked for the light", 120, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RacePair pair;
        ASSERT_TRUE(pair.connect());
        pair.b.request(118);
        pair.b.request(77);
        ASSERT_TRUE(pair.runUntil([&] { return pair.a.link.count("c76=Bob") == 1; }));
        pair.a.service.sendRawForTest(encodeRaceMessage(RaceMessage::accept(1, c.dark, c.level, 5, 6)));
        pair.a.service.sendRawForTest(encodeRaceMessage(RaceMessage::start(1, c.level, c.dark)));
        ASSERT_TRUE(pair.runUntil([&] { return pair.b.service.state() == State::Idle; }));
        EXPECT_TRUE(pair.b.link.has("r13"));
        for (const std::string& e : pair.b.link.events) EXPECT_NE(e.rfind("i9=", 0), 0u) << e;
        EXPECT_EQ(pair.b.service.status(), "The other player started a race this game did not accept");
    }
}

// The race's clock is the test's in the transport too: a host serviced by
// the library has the time the test set, however long the machine took.
TEST(RaceService, TheTransportRunsOnTheTestsClock) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetHost* host = enet_host_create(&address, 1, 1, 0, 0);
    ASSERT_NE(host, nullptr);
    advanceRaceClock(123457);
    ENetEvent e;
    EXPECT_EQ(enet_host_service(host, &e, 0), 0);
    EXPECT_EQ(host->serviceTime, raceNow());
    enet_host_destroy(host);
}

// A finder answered at once sends no second query until a second is over,
// and a race it stops hearing of is taken off its list.
TEST(RaceService, AFinderListsTheHostOnLoopbackOnlyWhileRunning) {
    RaceSide host("Alice", "kr", 0, 0, quickOptions());
    std::string error;
    ASSERT_TRUE(host.service.host(0, &error)) << error;
    RaceFinder finder;
    ASSERT_TRUE(finder.start("127.0.0.1", host.service.port()));
    host.pollUntil([&] {
        finder.poll();
        return !finder.races().empty();
    });
    ASSERT_EQ(finder.races().size(), 1u);
    EXPECT_EQ(finder.races()[0].name, "Alice");
    EXPECT_EQ(finder.races()[0].address, "127.0.0.1");
    EXPECT_EQ(finder.races()[0].port, host.service.port());
    EXPECT_TRUE(finder.races()[0].open);
    // One query a second at most: the first one was answered.
    EXPECT_EQ(finder.queriesSent(), 1);
    // Still listed while it is hosted and answers; taken off once it is not.
    host.pollUntil(
        [&] {
            finder.poll();
            return false;
        },
        3);
    EXPECT_EQ(finder.races().size(), 1u);
    EXPECT_LE(finder.queriesSent(), 5);
    // The query never reached the game as a packet.
    EXPECT_EQ(host.service.droppedPackets(), 0);
    host.service.stop();
    host.pollUntil(
        [&] {
            finder.poll();
            return finder.races().empty();
        },
        10);
    EXPECT_TRUE(finder.races().empty());
    finder.stop();
    finder.poll();
    EXPECT_FALSE(finder.isRunning());
    EXPECT_TRUE(finder.races().empty());
    EXPECT_FALSE(finder.start("not an address", 47810));
}

}  // namespace
