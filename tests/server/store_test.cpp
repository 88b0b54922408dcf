// The store, on SQLite and on a real PostgreSQL alike: migrations, players,
// boards and their ranks, idempotent submissions, the cloud record,
// matchmaking under concurrency, invitations, race results.
#include <atomic>
#include <set>
#include <thread>

#include "server/core/Secrets.h"
#include "server/store/Migrations.h"
#include "server/store/SqlConnection.h"
#include "tests/server/ServerTestSupport.h"

namespace {

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        LV_REQUIRE_BACKEND(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        store = openStore(db->url(), 8);
    }
    int64_t newPlayer(const std::string& name = "") {
        return store->createPlayer(sha256Hex(randomHex(32)), name, "kr").id;
    }
    StoredAnswer run(int64_t player, RunMode mode, int level, int64_t value, bool cleared = true,
                     const std::string& submission = newSubmissionId()) {
        return store->recordRun(player, submission, sha256Hex(submission), {mode, level, value, cleared}, "bytes",
                                [](const RunOutcome& o) {
                                    std::string out = std::to_string(o.run);
                                    for (const auto& p : o.places)
                                        out += " " + p.board + ":" + std::to_string(p.value) + ":" +
                                               (p.best ? "best" : "kept") + ":" + std::to_string(p.rank);
                                    return out;
                                });
    }
    const RelayAddress relay{"127.0.0.1", 47811};
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<Store> store;
};

TEST_P(StoreTest, MigrationsApplyOnceAndANewerSchemaIsRefused) {
    int64_t p = newPlayer("Mina");
    store.reset();
    store = openStore(db->url(), 2);  // opening again migrates nothing away
    ASSERT_TRUE(store->player(p));
    auto c = openSqlConnection(db->url());
    EXPECT_EQ(c->exec("SELECT COUNT(*), MAX(version) FROM schema_migrations", {}).at(0).integer(1),
              latestSchemaVersion());
    EXPECT_EQ(c->exec("SELECT COUNT(*) FROM schema_migrations", {}).at(0).integer(0), latestSchemaVersion());
    c->exec("INSERT INTO schema_migrations (version, applied_ms) VALUES ($1, 0)", {latestSchemaVersion() + 1});
    EXPECT_THROW(openStore(db->url(), 1), SqlError);
}

TEST_P(StoreTest, PlayersKeepTheirNamesAsGivenAndGetADefault) {
    const std::string tricky = "Rob'); DROP TABLE players;--";
    int64_t a = newPlayer(tricky), b = newPlayer();
    EXPECT_EQ(store->player(a)->name, tricky);
    EXPECT_EQ(store->player(b)->name, "Player " + std::to_string(b));
    store->updatePlayer(b, std::string("Jo"), std::nullopt);
    EXPECT_EQ(store->player(b)->name, "Jo");
    EXPECT_EQ(store->player(b)->country, "kr");
    EXPECT_FALSE(store->player(b + 1000));
}

TEST_P(StoreTest, BoardsRankBestRunsAndKeepOnlyBestReplays) {
    int64_t a = newPlayer("A"), b = newPlayer("B"), c = newPlayer("C");
    EXPECT_NE(run(a, RunMode::Stage, 7, 20000).body.find("stage-7:20000:best:1"), std::string::npos);
    EXPECT_NE(run(b, RunMode::Stage, 7, 15000).body.find("stage-7:15000:best:1"), std::string::npos);
    // A slower run keeps the better value and its replay.
    EXPECT_NE(run(b, RunMode::Stage, 7, 30000).body.find("stage-7:15000:kept:1"), std::string::npos);
    EXPECT_NE(run(c, RunMode::Stage, 7, 20000).body.find("stage-7:20000:best:2"), std::string::npos);  // tie with A
    run(a, RunMode::Stage, 8, 1000);
    run(a, RunMode::Stage, 7, 9, false);  // a lost game is on no board

    BoardView v = store->board(stageBoard(7), 100, c);
    ASSERT_EQ(v.top.size(), 3u);
    EXPECT_EQ(v.players, 3);
    EXPECT_EQ(v.top[0].player, b);
    EXPECT_EQ(v.top[1].player, a);  // equal values: the earlier first, same rank
    EXPECT_EQ(v.top[1].rank, 2);
    EXPECT_EQ(v.top[2].rank, 2);
    ASSERT_TRUE(v.me);
    EXPECT_EQ(v.me->rank, 2);
    EXPECT_EQ(v.me->player, c);

    // Only the best run's replay is kept.
    ASSERT_TRUE(v.top[0].run);
    EXPECT_TRUE(store->run(*v.top[0].run));
    int64_t bFirst = *v.top[0].run;
    run(b, RunMode::Stage, 7, 14000);
    EXPECT_FALSE(store->run(bFirst));
    auto best = store->board(stageBoard(7), 1, b).top.at(0);
    ASSERT_TRUE(best.run);
    auto stored = store->run(*best.run);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->replay, "bytes");
    EXPECT_EQ(stored->value, 14000);
}

TEST_P(StoreTest, TheDarkBoardSumsEachStagesBest) {
    int64_t a = newPlayer(), b = newPlayer();
    run(a, RunMode::Dark, 1, 300);
    run(a, RunMode::Dark, 2, 500);
    run(a, RunMode::Dark, 1, 200);  // lower than the stage's best: no change
    EXPECT_NE(run(b, RunMode::Dark, 9, 900).body.find("dark:900:best:1"), std::string::npos);
    run(a, RunMode::Dark, 1, 450);
    BoardView v = store->board(darkBoard(), 100, a);
    ASSERT_EQ(v.top.size(), 2u);
    EXPECT_EQ(v.top[0].player, a);
    EXPECT_EQ(v.top[0].value, 950);
    EXPECT_FALSE(v.top[0].run);
    EXPECT_EQ(v.top[1].value, 900);
}

TEST_P(StoreTest, TheWindowAroundAPlayerHoldsFiveEitherSide) {
    std::vector<int64_t> players;
    for (int i = 0; i < 20; ++i) {
        players.push_back(newPlayer());
        run(players.back(), RunMode::TimeAttack, 600, 1000 + i * 10);
    }
    BoardView mid = store->board(timeAttackBoard(), 3, players[10]);
    EXPECT_EQ(mid.top.size(), 3u);
    ASSERT_EQ(mid.around.size(), 11u);
    EXPECT_EQ(mid.around.front().rank, 6);
    EXPECT_EQ(mid.around.back().rank, 16);
    EXPECT_EQ(mid.me->rank, 11);
    BoardView first = store->board(timeAttackBoard(), 100, players[0]);
    ASSERT_EQ(first.around.size(), 6u);
    EXPECT_EQ(first.around.front().player, players[0]);
    BoardView none = store->board(timeAttackBoard(), 100, newPlayer());
    EXPECT_FALSE(none.me);
    EXPECT_TRUE(none.around.empty());
}

TEST_P(StoreTest, ASubmissionIsStoredOnce) {
    int64_t a = newPlayer();
    const std::string id = newSubmissionId();
    StoredAnswer first = run(a, RunMode::Stage, 3, 5000, true, id);
    StoredAnswer again = run(a, RunMode::Stage, 3, 4000, true, id);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(store->board(stageBoard(3), 10, a).me->value, 5000);
    auto kept = store->submission(a, id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, first.body);
    // Another player's submission of the same id is theirs alone.
    EXPECT_FALSE(store->submission(newPlayer(), id));
    StoredAnswer refused = store->recordRefusal(a, "r" + id.substr(1), "h", 422, "{\"error\":\"replay-refused\"}");
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(store->recordRefusal(a, "r" + id.substr(1), "h", 422, "other").body, refused.body);
}

TEST_P(StoreTest, RepeatsSentAtOnceStoreOneRunAndGetOneAnswer) {
    int64_t a = newPlayer();
    const std::string id = newSubmissionId();
    constexpr int kRepeats = 8;
    std::vector<std::string> answers(kRepeats);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRepeats; ++i)
        threads.emplace_back(
            [&, i] { answers[static_cast<size_t>(i)] = run(a, RunMode::Stage, 5, 7000, true, id).body; });
    for (auto& t : threads) t.join();
    for (const std::string& answer : answers) EXPECT_EQ(answer, answers.front());
    auto c = openSqlConnection(db->url());
    EXPECT_EQ(c->exec("SELECT COUNT(*) FROM runs WHERE player_id = $1", {a}).at(0).integer(0), 1);
    EXPECT_EQ(store->board(stageBoard(5), 10, a).players, 1);
}

TEST_P(StoreTest, AWriteThatFailsFailsAloneInItsGroup) {
    // Runs recorded at once share transactions; one that cannot be stored (its
    // player does not exist) must not take the others down with it.
    constexpr int kPlayers = 12;
    std::vector<int64_t> players;
    for (int i = 0; i < kPlayers; ++i) players.push_back(newPlayer());
    const int64_t nobody = players.back() + 1000;
    std::atomic<int> stored{0}, refused{0};
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i <= kPlayers; ++i) {
            threads.emplace_back([&, i] {
                try {
                    run(i < kPlayers ? players[static_cast<size_t>(i)] : nobody, RunMode::Stage, 9, 9000 - round);
                    ++stored;
                } catch (const std::exception&) {
                    ++refused;
                }
            });
        }
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(stored, 5 * kPlayers);
    EXPECT_EQ(refused, 5);
    BoardView v = store->board(stageBoard(9), 100, players.front());
    EXPECT_EQ(v.players, kPlayers);
    EXPECT_EQ(v.me->value, 9000 - 4);
}

TEST_P(StoreTest, AKeptReplayOfTheFirstSchemaIsStillServed) {
    // A database written by a server of schema 1 kept best replays in its runs.
    TestDatabase first(GetParam());
    auto c = openSqlConnection(first.url());
    c->begin(true);
    applyMigrations(*c, 1);
    c->commit();
    const int64_t p =
        c->exec("INSERT INTO players (secret_hash, name, created_ms) VALUES ('h', 'Old', 0) RETURNING id", {})
            .at(0)
            .integer(0);
    const int64_t r = c->exec(
                           "INSERT INTO runs (player_id, mode, level, value, cleared, created_ms, replay) "
                           "VALUES ($1, 'time-attack', 700, 61000, 1, 0, $2) RETURNING id",
                           {p, SqlBlob{std::string("old\0bytes", 9)}})
                          .at(0)
                          .integer(0);
    c->exec(
        "INSERT INTO scores (board, player_id, value, sort_key, reached_ms, run_id) "
        "VALUES ('time-attack', $1, 61000, 61000, 0, $2)",
        {p, r});
    c.reset();
    store = openStore(first.url(), 2);
    auto kept = store->run(r);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->replay, std::string("old\0bytes", 9));
    EXPECT_EQ(kept->name, "Old");
    // A better run takes the place and the replay with it.
    run(p, RunMode::TimeAttack, 700, 60000);
    EXPECT_FALSE(store->run(r));
    EXPECT_EQ(store->board(timeAttackBoard(), 1, p).top.at(0).value, 60000);
}

TEST_P(StoreTest, TheCloudRecordOnlyGrows) {
    int64_t a = newPlayer();
    EXPECT_EQ(store->mergeCloudRecord(a, {5, 2, 0b101}).wins, 5);
    CloudRecord r = store->mergeCloudRecord(a, {3, 4, 0b010});
    EXPECT_EQ(r.wins, 5);
    EXPECT_EQ(r.losses, 4);
    EXPECT_EQ(r.achievements, 0b111u);
    EXPECT_EQ(store->cloudRecord(a).achievements, 0b111u);
}

TEST_P(StoreTest, QuickMatchPairsTheLongestWaitingOfTheSameKind) {
    int64_t a = newPlayer(), b = newPlayer(), d = newPlayer(), e = newPlayer();
    EXPECT_EQ(store->quickMatch(a, false, relay).kind, MatchState::Kind::Waiting);
    EXPECT_EQ(store->quickMatch(d, true, relay).kind, MatchState::Kind::Waiting);
    EXPECT_EQ(store->queueLength(), 2);
    MatchState paired = store->quickMatch(b, false, relay);  // not with the dark one
    ASSERT_EQ(paired.kind, MatchState::Kind::Paired);
    EXPECT_EQ(paired.pairing.host, a);
    EXPECT_EQ(paired.pairing.join, b);
    EXPECT_FALSE(paired.pairing.dark);
    EXPECT_EQ(paired.pairing.relayPort, 47811);
    // The waiting one learns of it on its poll, until its ticket is used.
    MatchState polled = store->matchState(a, relay);
    ASSERT_EQ(polled.kind, MatchState::Kind::Paired);
    EXPECT_EQ(polled.pairing.id, paired.pairing.id);
    EXPECT_TRUE(store->claimTicket(paired.pairing.id, true));
    EXPECT_FALSE(store->claimTicket(paired.pairing.id, true));
    EXPECT_EQ(store->matchState(a, relay).kind, MatchState::Kind::None);
    EXPECT_EQ(store->matchState(b, relay).kind, MatchState::Kind::Paired);

    MatchState dark = store->quickMatch(e, true, relay);
    ASSERT_EQ(dark.kind, MatchState::Kind::Paired);
    EXPECT_TRUE(dark.pairing.dark);
    store->leaveMatch(e);
    EXPECT_EQ(store->queueLength(), 0);
}

TEST_P(StoreTest, AWaitingPlayerWhoStopsAskingIsNotPaired) {
    int64_t a = newPlayer(), b = newPlayer();
    store->quickMatch(a, false, relay);
    auto c = openSqlConnection(db->url());
    c->exec("UPDATE match_queue SET seen_ms = seen_ms - $1", {Store::kQueueStaleMs + 1000});
    EXPECT_EQ(store->quickMatch(b, false, relay).kind, MatchState::Kind::Waiting);
    // A's next poll brings it back and pairs it.
    MatchState back = store->matchState(a, relay);
    ASSERT_EQ(back.kind, MatchState::Kind::Paired);
    EXPECT_EQ(back.pairing.host, b);
}

TEST_P(StoreTest, ConcurrentSearchesPairEveryoneOnce) {
    constexpr int kPlayers = 24;
    std::vector<int64_t> players;
    players.reserve(kPlayers);
    for (int i = 0; i < kPlayers; ++i) players.push_back(newPlayer());
    std::vector<std::thread> threads;
    threads.reserve(kPlayers);
    std::mutex m;
    std::map<int64_t, std::set<int64_t>> seats;  // pairing -> players
    std::atomic<int> failures{0};
    for (int64_t p : players) {
        threads.emplace_back([&, p] {
            try {
                MatchState s = store->quickMatch(p, false, relay);
                // Polls as a waiting client does, until paired.
                eventually([&] {
                    if (s.kind != MatchState::Kind::Paired) s = store->matchState(p, relay);
                    return s.kind == MatchState::Kind::Paired;
                });
                std::lock_guard<std::mutex> lock(m);
                if (s.kind == MatchState::Kind::Paired) seats[s.pairing.id].insert(p);
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(seats.size(), kPlayers / 2u);
    std::set<int64_t> everyone;
    for (auto& [id, members] : seats) {
        EXPECT_EQ(members.size(), 2u);
        everyone.insert(members.begin(), members.end());
    }
    EXPECT_EQ(everyone.size(), static_cast<size_t>(kPlayers));
}

TEST_P(StoreTest, InvitationsPairWithTheFriendOnly) {
    int64_t a = newPlayer(), b = newPlayer(), c = newPlayer();
    ASSERT_TRUE(store->createInvite(a, "ABCDEF", true, 60000));
    EXPECT_FALSE(store->createInvite(c, "ABCDEF", false, 60000));  // taken
    EXPECT_EQ(store->matchState(a, relay).code, "ABCDEF");
    EXPECT_FALSE(store->joinInvite("ABCDEF", a, relay));  // one's own
    EXPECT_FALSE(store->joinInvite("ZZZZZZ", b, relay));
    auto p = store->joinInvite("ABCDEF", b, relay);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, a);
    EXPECT_TRUE(p->dark);
    EXPECT_FALSE(store->joinInvite("ABCDEF", c, relay));  // used
    ASSERT_TRUE(store->createInvite(c, "GHJKLM", false, -1));
    EXPECT_FALSE(store->joinInvite("GHJKLM", a, relay));  // expired
}

TEST_P(StoreTest, ARaceResultCountsOnce) {
    int64_t a = newPlayer(), b = newPlayer();
    MatchState s = store->quickMatch(a, false, relay);
    s = store->quickMatch(b, false, relay);
    ASSERT_EQ(s.kind, MatchState::Kind::Paired);
    store->recordRaceResult(s.pairing.id, 1, b, a);
    store->recordRaceResult(s.pairing.id, 1, b, a);
    store->recordRaceResult(s.pairing.id, 2, b, a);
    EXPECT_EQ(store->player(b)->raceWins, 2);
    EXPECT_EQ(store->player(a)->raceLosses, 2);
    BoardView v = store->board(raceWinsBoard(), 10, b);
    ASSERT_EQ(v.top.size(), 1u);
    EXPECT_EQ(v.top[0].value, 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, LV_BOTH_BACKENDS);

TEST(DatabaseName, APasswordNeverReachesTheLogs) {
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"sqlite:/var/lib/lumivale-server/server.db", "sqlite:/var/lib/lumivale-server/server.db"},
        {"postgresql://lumivale:s3cret@db.example.org/lumivale", "postgresql://lumivale:***@db.example.org/lumivale"},
        {"postgresql://lumivale@db.example.org/lumivale", "postgresql://lumivale@db.example.org/lumivale"},
        {"postgresql:///lumivale?host=/run/pg&password=s3cret", "postgresql:///lumivale?***"},
    };
    for (const Case& c : cases) EXPECT_EQ(describeDatabase(c.url), c.shown) << c.url;
}

}  // namespace
