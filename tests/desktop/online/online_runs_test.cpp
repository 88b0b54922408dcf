// Runs sent to the games service with their replays, the world boards as
// the page shows them, and matchmaking.
#include <fstream>

#include "desktop/online/Matchmaker.h"
#include "desktop/online/OnlineAccount.h"
#include "desktop/online/OnlineBoards.h"
#include "desktop/online/ReplayScanner.h"
#include "desktop/online/RunOutbox.h"
#include "tests/desktop/online/OnlineFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class RunsTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(client_.setServer(service_.url()));
        OnlineAccount account(client_, store_);
        account.load();
        bool done = false;
        account.signIn("Mina", "", [&](OnlineAccount::Result) { done = true; });
        ASSERT_TRUE(pollUntil([&] { return done; }));
        ASSERT_TRUE(client_.hasCredentials());
    }
    OnlineClient client_;
    Clock::time_point now_ = Clock::now();
};

TEST_F(RunsTest, ARunWaitsOnDiskThroughAServiceDownAndARestartAndIsCountedOnce) {
    const std::vector<uint8_t> replay = {'L', 'V', 'R', 'P', 1, 2, 3};
    std::string id;
    service_.down = true;
    {
        RunOutbox outbox(client_, dir_ + "outbox/");
        outbox.setClock([&] { return now_; });
        id = outbox.add(replay);
        ASSERT_EQ(id.size(), 32u);
        ASSERT_TRUE(pollUntil([&] { return service_.count("POST /v1/runs") == 1 && !outbox.isSending(); },
                              [&] { outbox.poll(); }));
        EXPECT_EQ(outbox.size(), 1u);
        EXPECT_GE(outbox.secondsToWait(), 1.9);
        outbox.poll();
        EXPECT_EQ(service_.count("POST /v1/runs"), 1) << "it waits before the next try";
    }
    // The next start finds it on disk. The service takes it but its answer
    // is lost: sent again under the same id, the run counts once.
    service_.down = false;
    service_.loseRunAnswers = 1;
    RunOutbox outbox(client_, dir_ + "outbox/");
    outbox.setClock([&] { return now_; });
    std::vector<RunOutbox::Verdict> verdicts;
    outbox.setOnVerdict([&](const RunOutbox::Verdict& v) { verdicts.push_back(v); });
    ASSERT_EQ(outbox.size(), 1u);
    ASSERT_TRUE(pollUntil([&] { return service_.runPosts(id) == 1 && !outbox.isSending(); }, [&] { outbox.poll(); }));
    EXPECT_TRUE(verdicts.empty());
    now_ += std::chrono::seconds(3);
    ASSERT_TRUE(pollUntil([&] { return verdicts.size() == 1; }, [&] { outbox.poll(); }));
    EXPECT_TRUE(verdicts[0].accepted);
    EXPECT_EQ(verdicts[0].submission, id);
    EXPECT_TRUE(verdicts[0].answer["repeat"].asBool());
    EXPECT_EQ(verdicts[0].answer["run"].asString(), "88");
    EXPECT_EQ(service_.runPosts(id), 2);
    EXPECT_EQ(service_.runsCounted(), 1);
    EXPECT_EQ(service_.lastReplay(), "TFZSUAECAw==");
    EXPECT_EQ(outbox.size(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "outbox/"));
}

TEST_F(RunsTest, RefusedRunsGoWithTheirReasonAndTheServicesWaitIsKept) {
    RunOutbox outbox(client_, dir_ + "outbox/");
    outbox.setClock([&] { return now_; });
    std::vector<RunOutbox::Verdict> verdicts;
    outbox.setOnVerdict([&](const RunOutbox::Verdict& v) { verdicts.push_back(v); });
    service_.rateLimitNext = 1;
    const std::string first = outbox.add({1, 2, 3});
    ASSERT_TRUE(
        pollUntil([&] { return service_.count("POST /v1/runs") == 1 && !outbox.isSending(); }, [&] { outbox.poll(); }));
    EXPECT_NEAR(outbox.secondsToWait(), 3, 0.01) << "the service's Retry-After";
    now_ += std::chrono::seconds(3);
    service_.refuseReplays = true;
    ASSERT_TRUE(pollUntil([&] { return verdicts.size() == 1; }, [&] { outbox.poll(); }));
    EXPECT_FALSE(verdicts[0].accepted);
    EXPECT_EQ(verdicts[0].reason, "the run leaves the maze at move 41");
    EXPECT_EQ(outbox.size(), 0u);

    // Too large for the service, or an outbox that is full: not queued.
    EXPECT_EQ(outbox.add(std::vector<uint8_t>(RunOutbox::kMaxReplayBytes + 1, 7)), "");
    EXPECT_EQ(outbox.add({}), "");
}

TEST_F(RunsTest, AnAccountRefusedWaitsUntilItIsGoodAgain) {
    RunOutbox outbox(client_, dir_ + "outbox/");
    const std::string id = outbox.add({9, 9});
    client_.setCredentials(client_.playerId(), std::string(64, 'e'));
    ASSERT_TRUE(pollUntil([&] { return outbox.isWaitingForAccount(); }, [&] { outbox.poll(); }));
    outbox.poll();
    EXPECT_EQ(service_.count("POST /v1/runs"), 1);
    EXPECT_EQ(outbox.size(), 1u);
    EXPECT_FALSE(id.empty());
}

TEST_F(RunsTest, TheScannerHandsOnEachNewBestOnce) {
    const std::string folder = dir_ + "replays/";
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& bytes) { std::ofstream(folder + name) << bytes; };
    write("stage-0007.lvr", "seven");
    write("dark-012.lvr", "twelve");
    write("time-attack.lvr", "best");
    write("time-attack-0742.lvr", "one maze");
    write("last.lvr", "last");
    write("stage-7.lvr", "badly named");
    ReplayScanner scanner(store_, folder, "sent:");
    auto names = [](const std::vector<ReplayScanner::Run>& runs) {
        std::vector<std::string> out;
        for (const auto& r : runs) out.push_back(r.file);
        return out;
    };
    auto runs = scanner.changed();
    EXPECT_EQ(names(runs), (std::vector<std::string>{"dark-012.lvr", "stage-0007.lvr", "time-attack.lvr"}));
    for (const auto& r : runs) scanner.markSent(r);
    EXPECT_TRUE(scanner.changed().empty());
    // A better run replaces the file.
    write("stage-0007.lvr", "seven, quicker");
    runs = scanner.changed();
    ASSERT_EQ(names(runs), (std::vector<std::string>{"stage-0007.lvr"}));
    EXPECT_EQ(std::string(runs[0].bytes.begin(), runs[0].bytes.end()), "seven, quicker");
}

TEST(OnlineBoardsParse, RowsAreCheckedAndThePlayerFound) {
    Json::Value a;
    Json::CharReaderBuilder b;
    std::string errors;
    const std::string text = R"({"board":"time-attack","players":5120,
      "top":[{"rank":1,"player":"5","name":"Ana","country":"br","value":48210,"run":"88"},
             {"rank":2,"player":"17","name":"Mina","country":"KR!","value":49000,"run":null},
             {"rank":"3","player":"6","name":"bad rank","value":1},
             {"rank":4,"player":"7","name":"Bo\u202eb","country":"de","value":50000},
             {"rank":5,"player":"8","name":"neg","value":-1}],
      "me":{"rank":2,"player":"17","name":"Mina","value":49000},
      "around":[{"rank":1,"player":"5","name":"Ana","value":48210}]})";
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &a, &errors));
    std::string best;
    auto v = OnlineBoards::parse(a, "17", &best);
    EXPECT_EQ(v.players, 5120);
    EXPECT_EQ(v.myRank, 2);
    EXPECT_EQ(best, "88");
    ASSERT_EQ(v.top.size(), 3u) << "a rank that is no number, or a value below zero, is no row";
    EXPECT_EQ(v.top[0].country, "br");
    EXPECT_TRUE(v.top[1].me);
    EXPECT_EQ(v.top[1].country, "") << "no country rather than a wrong one";
    EXPECT_EQ(v.top[2].name, "?") << "a name that would turn the text round is not shown";
    EXPECT_TRUE(v.around.empty()) << "the player is in the top: nothing around";
}

TEST_F(RunsTest, ABoardIsLoadingThenReadyOrOfflineWithTheLocalBest) {
    OnlineBoards boards(client_);
    using Board = OnlineBoards::Board;
    OnlineBoards::View local;
    local.hasMyBest = true;
    local.myBest = 61250;
    service_.setBoard("stage-7", R"({"players":1,"top":[{"rank":1,"player":"17","name":"Mina","value":15230,"run":"3"}],
                                     "me":{"rank":1,"player":"17","name":"Mina","value":15230},"around":[]})");
    const Board seven{Board::Kind::Stage, 7};
    EXPECT_EQ(boards.view(seven, local).state, OnlineBoards::View::State::Loading);
    bool reached = false;
    boards.fetch(seven, [&](bool r) { reached = r; });
    ASSERT_TRUE(pollUntil([&] { return boards.view(seven, local).state == OnlineBoards::View::State::Ready; }));
    EXPECT_TRUE(reached);
    const auto ready = boards.view(seven, local);
    ASSERT_EQ(ready.top.size(), 1u);
    EXPECT_TRUE(ready.top[0].me);
    EXPECT_TRUE(ready.ghost) << "a stored best run can be raced";
    EXPECT_EQ(boards.bestRun(seven), "3");

    service_.down = true;
    const Board wins{Board::Kind::RaceWins};
    boards.fetch(wins);
    ASSERT_TRUE(pollUntil([&] { return boards.view(wins, local).state == OnlineBoards::View::State::Offline; }));
    EXPECT_EQ(boards.view(wins, local).myBest, 61250);
    EXPECT_FALSE(boards.view(wins, local).ghost);
}

class MatchTest : public OnlineTest {
protected:
    struct Side {
        explicit Side(MatchTest& t) : match(client) {
            EXPECT_TRUE(client.setServer(t.service_.url()));
            OnlineAccount account(client, t.store_);
            bool done = false;
            account.signIn("P", "", [&](OnlineAccount::Result) { done = true; });
            t.pollUntil([&] { return done; });
            match.setOnPaired([this](const Matchmaker::Pairing& p) { paired = p; });
        }
        OnlineClient client;
        Matchmaker match;
        std::optional<Matchmaker::Pairing> paired;
    };
};

TEST_F(MatchTest, QuickMatchPairsTwoOfTheSameWishAndAnInvitationItsFriend) {
    // Each side has an account of its own (the store key is per service; the
    // second sign-in below makes another player since the first is moved).
    Side a(*this);
    store_.setSetting("online_account:" + service_.url(), "");
    Side b(*this);
    store_.setSetting("online_account:" + service_.url(), "");
    Side c(*this);
    a.match.quickMatch(false);
    ASSERT_TRUE(pollUntil([&] { return a.match.state() == Matchmaker::State::Waiting; }, [&] { a.match.poll(); }));
    c.match.quickMatch(true);  // a dark wish waits for another dark one
    ASSERT_TRUE(pollUntil([&] { return c.match.state() == Matchmaker::State::Waiting; }, [&] { c.match.poll(); }));
    b.match.quickMatch(false);
    ASSERT_TRUE(pollUntil([&] { return a.paired && b.paired; },
                          [&] {
                              a.match.poll();
                              b.match.poll();
                          }));
    EXPECT_TRUE(a.paired->host);
    EXPECT_FALSE(b.paired->host);
    EXPECT_EQ(a.paired->relayPort, service_.relayPort);
    EXPECT_EQ(c.match.state(), Matchmaker::State::Waiting);
    c.match.cancel();
    ASSERT_TRUE(pollUntil([&] { return service_.count("DELETE /v1/match") == 1; }));

    // An invitation: a code for the friend, who types it in small letters.
    a.paired.reset();
    a.match.invite(false);
    ASSERT_TRUE(pollUntil([&] { return a.match.state() == Matchmaker::State::Inviting; }, [&] { a.match.poll(); }));
    const std::string code = a.match.code();
    EXPECT_EQ(code.size(), 6u);
    c.match.join("zzzzzz");
    ASSERT_TRUE(pollUntil([&] { return c.match.failure() == Matchmaker::Failure::UnknownCode; }));
    std::string typed = code;
    for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    c.match.join(typed);
    ASSERT_TRUE(pollUntil([&] { return a.paired && c.paired; },
                          [&] {
                              a.match.poll();
                              c.match.poll();
                          }));
    EXPECT_TRUE(a.paired->host);
    EXPECT_FALSE(c.paired->host);
}

TEST(MatchmakerReads, CodesAndPairingsFromOutside) {
    EXPECT_EQ(Matchmaker::readCode("k7m2qx").value_or(""), "K7M2QX");
    EXPECT_EQ(Matchmaker::readCode("K7M-2QX").value_or(""), "K7M2QX");
    for (const char* bad : {"K7M2Q", "K7M2QXX", "K7M2Q0", "K7M2QI", "K7M2Q!", ""})
        EXPECT_FALSE(Matchmaker::readCode(bad).has_value()) << bad;

    auto pairing = [](const std::string& change) {
        Json::Value p;
        p["state"] = "paired";
        p["pairing"] = "41";
        p["role"] = "host";
        p["relay"]["host"] = "127.0.0.1";
        p["relay"]["port"] = 47811;
        p["ticket"] = std::string(32, 'a');
        p["opponent"]["name"] = "Jo";
        if (change == "port") p["relay"]["port"] = 70000;
        if (change == "ticket") p["ticket"] = std::string(65, 'a');
        if (change == "ticket sign") p["ticket"] = "1.ab cd";
        if (change == "role") p["role"] = "boss";
        if (change == "host") p["relay"]["host"] = "evil host/../";
        if (change == "state") p["state"] = "waiting";
        return Matchmaker::readPairing(p);
    };
    ASSERT_TRUE(pairing("").has_value());
    EXPECT_EQ(pairing("")->relayPort, 47811);
    for (const char* change : {"port", "ticket", "ticket sign", "role", "host", "state"})
        EXPECT_FALSE(pairing(change).has_value()) << change;
}

}  // namespace
