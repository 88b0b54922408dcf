#include "server/store/SqlStore.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <type_traits>

#include "server/store/Migrations.h"

namespace {

using Dialect = SqlConnection::Dialect;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Row locks that PostgreSQL takes and SQLite does not need: there a writing
// transaction holds the whole file.
std::string lockRow(const SqlConnection& c) { return c.dialect() == Dialect::Postgres ? " FOR UPDATE" : ""; }
std::string lockFreeRow(const SqlConnection& c) {
    return c.dialect() == Dialect::Postgres ? " FOR UPDATE SKIP LOCKED" : "";
}

constexpr int kTries = 12;

Pairing readPairing(const SqlRow& r) {
    Pairing p;
    p.id = r.integer(0);
    p.host = r.integer(1);
    p.join = r.integer(2);
    p.dark = r.integer(3) != 0;
    p.relayHost = r.text(4);
    p.relayPort = static_cast<int>(r.integer(5));
    p.createdMs = r.integer(6);
    p.hostUsed = r.integer(7) != 0;
    p.joinUsed = r.integer(8) != 0;
    return p;
}

const char* kPairingColumns = "id, host_id, join_id, dark, relay_host, relay_port, created_ms, host_used, join_used";

// The pairing a player was given and has not used yet, if it is still fresh.
std::optional<Pairing> freshPairing(SqlConnection& c, int64_t player, int64_t now) {
    SqlResult r = c.exec(std::string("SELECT ") + kPairingColumns +
                             " FROM pairings WHERE created_ms > $2 AND "
                             "((host_id = $1 AND host_used = 0) OR (join_id = $1 AND join_used = 0)) "
                             "ORDER BY created_ms DESC LIMIT 1",
                         {player, now - Store::kTicketLifeMs});
    if (r.empty()) return std::nullopt;
    return readPairing(r.at(0));
}

Pairing makePairing(SqlConnection& c, int64_t host, int64_t join, bool dark, const RelayAddress& relay, int64_t now) {
    c.exec("DELETE FROM match_queue WHERE player_id = $1 OR player_id = $2", {host, join});
    c.exec("DELETE FROM invites WHERE player_id = $1 OR player_id = $2", {host, join});
    SqlResult r = c.exec(std::string("INSERT INTO pairings (host_id, join_id, dark, relay_host, relay_port, "
                                     "created_ms) VALUES ($1, $2, $3, $4, $5, $6) RETURNING ") +
                             kPairingColumns,
                         {host, join, dark, relay.host, relay.port, now});
    return readPairing(r.at(0));
}

// Pairs a waiting player with the one who has waited longest for the same
// kind of race; the one who waited hosts.
std::optional<Pairing> pairFromQueue(SqlConnection& c, int64_t player, bool dark, const RelayAddress& relay,
                                     int64_t now) {
    SqlResult other = c.exec(
        "SELECT player_id FROM match_queue WHERE dark = $1 AND player_id <> $2 AND "
        "seen_ms > $3 ORDER BY joined_ms, player_id LIMIT 1" +
            lockFreeRow(c),
        {dark, player, now - Store::kQueueStaleMs});
    if (other.empty()) return std::nullopt;
    return makePairing(c, other.at(0).integer(0), player, dark, relay, now);
}

// Every board is kept in one order, the best first: a lower key is better.
int64_t sortKeyOf(const BoardKey& board, int64_t value) { return board.ascending ? value : -value; }

void putScore(SqlConnection& c, const BoardKey& board, int64_t player, int64_t value, std::optional<int64_t> run,
              int64_t now) {
    const int64_t sortKey = sortKeyOf(board, value);
    c.exec(
        "INSERT INTO scores (board, player_id, value, sort_key, reached_ms, run_id) "
        "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (board, player_id) DO UPDATE SET "
        "value = excluded.value, sort_key = excluded.sort_key, reached_ms = excluded.reached_ms, "
        "run_id = excluded.run_id",
        {board.name, player, value, sortKey, now, run ? SqlParam(*run) : SqlParam()});
}

int64_t rankOf(SqlConnection& c, const std::string& board, int64_t sortKey) {
    SqlResult r = c.exec("SELECT COUNT(*) FROM scores WHERE board = $1 AND sort_key < $2", {board, sortKey});
    return r.at(0).integer(0) + 1;
}

StoredAnswer storedAnswer(SqlConnection& c, int64_t player, const std::string& submission) {
    SqlResult r = c.exec("SELECT status, answer, replay_hash FROM submissions WHERE player_id = $1 AND submission = $2",
                         {player, submission});
    return StoredAnswer{static_cast<int>(r.at(0).integer(0)), r.at(0).text(1), r.at(0).text(2)};
}

const char* kEntryColumns = "s.player_id, p.name, p.country, s.value, s.run_id, s.sort_key";

BoardEntry readEntry(const SqlRow& r) {
    BoardEntry e;
    e.player = r.integer(0);
    e.name = r.text(1);
    e.country = r.text(2);
    e.value = r.integer(3);
    if (!r.isNull(4)) e.run = r.integer(4);
    return e;
}

// Competition ranks down a contiguous stretch of a board whose first entry
// has rank `first`.
void rankStretch(std::vector<BoardEntry>& entries, const std::vector<int64_t>& keys, int64_t first) {
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].rank = i > 0 && keys[i] == keys[i - 1] ? entries[i - 1].rank : first + static_cast<int64_t>(i);
}

}  // namespace

std::unique_ptr<Store> openStore(const std::string& url, int connections) {
    return std::make_unique<SqlStore>(url, connections);
}

SqlStore::SqlStore(std::string url, int connections) : url_(std::move(url)), capacity_(std::max(1, connections)) {
    // The first connection is opened now, so that a wrong location fails at
    // start rather than at the first request.
    auto first = acquire();
    // SQLite writes one transaction at a time whatever the number of
    // connections: one group commits while the next gathers. PostgreSQL
    // commits several groups at once, on a share of the connections that
    // leaves the rest to the reads.
    maxCommitting_ = first->dialect() == Dialect::Sqlite ? 1 : std::max(1, capacity_ / 4);
    release(std::move(first));
    migrate();
}

SqlStore::~SqlStore() = default;

std::unique_ptr<SqlConnection> SqlStore::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < capacity_; });
    if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    ++open_;
    lock.unlock();
    try {
        return openSqlConnection(url_);
    } catch (...) {
        lock.lock();
        --open_;
        available_.notify_one();
        throw;
    }
}

void SqlStore::release(std::unique_ptr<SqlConnection> c) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (c && c->usable())
        idle_.push_back(std::move(c));
    else
        --open_;
    available_.notify_one();
}

template <typename F>
auto SqlStore::transact(F&& work, bool write) -> decltype(work(std::declval<SqlConnection&>())) {
    using Result = decltype(work(std::declval<SqlConnection&>()));
    auto pause = std::chrono::milliseconds(25);
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<SqlConnection> c;
        try {
            c = acquire();
            c->begin(write);
            if constexpr (std::is_void_v<Result>) {
                work(*c);
                c->commit();
                release(std::move(c));
                return;
            } else {
                Result result = work(*c);
                c->commit();
                release(std::move(c));
                return result;
            }
        } catch (const SqlError& e) {
            if (c) {
                c->rollback();
                release(std::move(c));
            }
            if (!e.transient()) throw;
            if (attempt >= kTries) throw StoreUnavailable(e.what());
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(500));
        } catch (...) {
            if (c) {
                c->rollback();
                release(std::move(c));
            }
            throw;
        }
    }
}

struct SqlStore::GroupedWrite {
    int64_t key = 0;
    std::function<void(SqlConnection&)> run;
    std::exception_ptr error;
    bool done = false;
};

namespace {
// Enough to share a commit among every thread of a busy process; few enough
// that one group's locks are not held for long.
constexpr size_t kGroupMax = 64;
}  // namespace

template <typename F>
auto SqlStore::grouped(int64_t key, F&& work) -> decltype(work(std::declval<SqlConnection&>())) {
    using Result = decltype(work(std::declval<SqlConnection&>()));
    std::optional<Result> result;
    GroupedWrite write;
    write.key = key;
    write.run = [&](SqlConnection& c) { result = work(c); };
    std::unique_lock<std::mutex> lock(groupMutex_);
    waiting_.push_back(&write);
    while (!write.done) {
        if (committing_ >= maxCommitting_ || waiting_.empty()) {
            groupCommitted_.wait(lock);
            continue;
        }
        // No commit slot is busy for this write: this thread commits the
        // group of all that wait, its own among them or in a later round.
        ++committing_;
        std::vector<GroupedWrite*> group;
        while (!waiting_.empty() && group.size() < kGroupMax) {
            group.push_back(waiting_.front());
            waiting_.pop_front();
        }
        lock.unlock();
        commitGroup(group);
        lock.lock();
        for (GroupedWrite* w : group) w->done = true;
        --committing_;
        groupCommitted_.notify_all();
    }
    if (write.error) std::rethrow_exception(write.error);
    return std::move(*result);
}

void SqlStore::commitGroup(std::vector<GroupedWrite*>& group) {
    std::stable_sort(group.begin(), group.end(), [](auto* a, auto* b) { return a->key < b->key; });
    try {
        transact([&](SqlConnection& c) {
            for (GroupedWrite* w : group) w->run(c);
        });
    } catch (const StoreUnavailable&) {
        // The database is away: each would wait as long again alone.
        for (GroupedWrite* w : group) w->error = std::current_exception();
    } catch (...) {
        // One write that fails for itself must not fail the others: each
        // goes again in a transaction of its own.
        if (group.size() == 1) {
            group.front()->error = std::current_exception();
            return;
        }
        for (GroupedWrite* w : group) {
            try {
                transact([&](SqlConnection& c) { w->run(c); });
            } catch (...) {
                w->error = std::current_exception();
            }
        }
    }
}

void SqlStore::migrate() {
    transact([&](SqlConnection& c) { applyMigrations(c); });
}

NewPlayer SqlStore::createPlayer(const std::string& secretHash, const std::string& name, const std::string& country) {
    return transact([&](SqlConnection& c) {
        SqlResult r = c.exec(
            "INSERT INTO players (secret_hash, name, country, created_ms) VALUES ($1, $2, $3, $4) "
            "RETURNING id",
            {secretHash, name, country, nowMs()});
        NewPlayer p;
        p.id = r.at(0).integer(0);
        p.name = name;
        if (p.name.empty()) {
            p.name = "Player " + std::to_string(p.id);
            c.exec("UPDATE players SET name = $1 WHERE id = $2", {p.name, p.id});
        }
        return p;
    });
}

std::optional<Player> SqlStore::player(int64_t id) {
    return transact(
        [&](SqlConnection& c) -> std::optional<Player> {
            SqlResult r = c.exec(
                "SELECT id, secret_hash, name, country, race_wins, race_losses FROM players "
                "WHERE id = $1",
                {id});
            if (r.empty()) return std::nullopt;
            const SqlRow& row = r.at(0);
            return Player{row.integer(0), row.text(1), row.text(2), row.text(3), row.integer(4), row.integer(5)};
        },
        false);
}

void SqlStore::updatePlayer(int64_t id, const std::optional<std::string>& name,
                            const std::optional<std::string>& country) {
    transact([&](SqlConnection& c) {
        if (name) c.exec("UPDATE players SET name = $1 WHERE id = $2", {*name, id});
        if (country) c.exec("UPDATE players SET country = $1 WHERE id = $2", {*country, id});
    });
}

std::optional<StoredAnswer> SqlStore::submission(int64_t player, const std::string& submission) {
    return transact(
        [&](SqlConnection& c) -> std::optional<StoredAnswer> {
            SqlResult r = c.exec(
                "SELECT status, answer, replay_hash FROM submissions WHERE player_id = $1 AND "
                "submission = $2 AND status > 0",
                {player, submission});
            if (r.empty()) return std::nullopt;
            return StoredAnswer{static_cast<int>(r.at(0).integer(0)), r.at(0).text(1), r.at(0).text(2)};
        },
        false);
}

namespace {
// Thrown inside a write whose submission another transaction stored first
// (a repeat sent while the first was still being recorded): the write is
// undone, and the stored answer is the one to give.
struct RepeatedSubmission {};
}  // namespace

StoredAnswer SqlStore::recordRun(int64_t player, const std::string& submission, const std::string& replayHash,
                                 const BoardRun& run, const std::string& replay,
                                 const std::function<std::string(const RunOutcome&)>& render) {
    try {
        return grouped(player, [&](SqlConnection& c) -> StoredAnswer {
            const int64_t now = nowMs();
            std::optional<BoardKey> board;
            if (run.cleared && run.mode == RunMode::Stage) board = stageBoard(run.level);
            if (run.cleared && run.mode == RunMode::TimeAttack) board = timeAttackBoard();
            if (run.cleared && run.mode == RunMode::Dark) board = darkBoard();

            RunOutcome outcome;
            outcome.run = c.exec(
                               "INSERT INTO runs (player_id, mode, level, value, cleared, created_ms) "
                               "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                               {player, runModeName(run.mode), run.level, run.value, run.cleared, now})
                              .at(0)
                              .integer(0);
            if (board) {
                bool best = false;
                if (run.mode != RunMode::Dark) {
                    // Only a better run moves the place, and its replay goes
                    // with it: the database decides, so two runs of one player
                    // at once cannot both think they improved it.
                    best = c.exec(
                                "INSERT INTO scores (board, player_id, value, sort_key, reached_ms, run_id, replay) "
                                "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (board, player_id) DO UPDATE SET "
                                "value = excluded.value, sort_key = excluded.sort_key, "
                                "reached_ms = excluded.reached_ms, run_id = excluded.run_id, "
                                "replay = excluded.replay WHERE excluded.sort_key < scores.sort_key",
                                {board->name, player, run.value, sortKeyOf(*board, run.value), now, outcome.run,
                                 SqlBlob{replay}})
                               .affected == 1;
                } else {
                    // The dark board: the sum of each dark stage's best points.
                    best = c.exec(
                                "INSERT INTO dark_best (player_id, stage, points) VALUES ($1, $2, $3) "
                                "ON CONFLICT (player_id, stage) DO UPDATE SET points = excluded.points "
                                "WHERE excluded.points > dark_best.points",
                                {player, run.level, run.value})
                               .affected == 1;
                    if (best) {
                        const int64_t sum =
                            c.exec("SELECT COALESCE(SUM(points), 0) FROM dark_best WHERE player_id = $1", {player})
                                .at(0)
                                .integer(0);
                        putScore(c, *board, player, sum, std::nullopt, now);
                    }
                }
                // The place now held, and how many are strictly ahead of it.
                SqlResult place = c.exec(
                    "SELECT s.value, (SELECT COUNT(*) FROM scores o WHERE o.board = s.board AND o.sort_key < "
                    "s.sort_key) FROM scores s WHERE s.board = $1 AND s.player_id = $2",
                    {board->name, player});
                outcome.places.push_back({board->name, place.at(0).integer(0), best, place.at(0).integer(1) + 1});
            }

            StoredAnswer answer{200, render(outcome), replayHash};
            SqlResult stored = c.exec(
                "INSERT INTO submissions (player_id, submission, replay_hash, status, answer, run_id) "
                "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (player_id, submission) DO NOTHING",
                {player, submission, replayHash, answer.status, answer.body, outcome.run});
            if (stored.affected == 0) throw RepeatedSubmission{};
            return answer;
        });
    } catch (const RepeatedSubmission&) {
        return transact([&](SqlConnection& c) { return storedAnswer(c, player, submission); }, false);
    }
}

StoredAnswer SqlStore::recordRefusal(int64_t player, const std::string& submission, const std::string& replayHash,
                                     int status, const std::string& body) {
    return grouped(player, [&](SqlConnection& c) -> StoredAnswer {
        SqlResult r = c.exec(
            "INSERT INTO submissions (player_id, submission, replay_hash, status, answer) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (player_id, submission) DO NOTHING",
            {player, submission, replayHash, status, body});
        if (r.affected == 1) return StoredAnswer{status, body, replayHash};
        return storedAnswer(c, player, submission);
    });
}

BoardView SqlStore::board(const BoardKey& board, int limit, int64_t me) {
    return transact(
        [&](SqlConnection& c) {
            BoardView view;
            view.players = c.exec("SELECT COUNT(*) FROM scores WHERE board = $1", {board.name}).at(0).integer(0);
            const std::string from = std::string("SELECT ") + kEntryColumns +
                                     " FROM scores s JOIN players p ON p.id = s.player_id WHERE s.board = $1";
            SqlResult top =
                c.exec(from + " ORDER BY s.sort_key, s.reached_ms, s.player_id LIMIT $2", {board.name, limit});
            std::vector<int64_t> keys;
            for (const SqlRow& r : top.rows) {
                view.top.push_back(readEntry(r));
                keys.push_back(r.integer(5));
            }
            if (!view.top.empty()) rankStretch(view.top, keys, 1);

            SqlResult mine =
                c.exec("SELECT sort_key, reached_ms FROM scores WHERE board = $1 AND player_id = $2", {board.name, me});
            if (!mine.empty()) {
                const int64_t key = mine.at(0).integer(0), reached = mine.at(0).integer(1);
                // Ahead of this player: a better key, or the same reached earlier.
                SqlResult above = c.exec(from +
                                             " AND (s.sort_key < $2 OR (s.sort_key = $2 AND (s.reached_ms < $3 OR "
                                             "(s.reached_ms = $3 AND s.player_id < $4)))) "
                                             "ORDER BY s.sort_key DESC, s.reached_ms DESC, s.player_id DESC LIMIT 5",
                                         {board.name, key, reached, me});
                SqlResult below = c.exec(from +
                                             " AND (s.sort_key > $2 OR (s.sort_key = $2 AND (s.reached_ms > $3 OR "
                                             "(s.reached_ms = $3 AND s.player_id >= $4)))) "
                                             "ORDER BY s.sort_key, s.reached_ms, s.player_id LIMIT 6",
                                         {board.name, key, reached, me});
                std::vector<const SqlRow*> rows;
                for (auto it = above.rows.rbegin(); it != above.rows.rend(); ++it) rows.push_back(&*it);
                for (const SqlRow& r : below.rows) rows.push_back(&r);
                std::vector<int64_t> stretchKeys;
                for (const SqlRow* r : rows) {
                    view.around.push_back(readEntry(*r));
                    stretchKeys.push_back(r->integer(5));
                }
                rankStretch(view.around, stretchKeys, rankOf(c, board.name, stretchKeys.front()));
                for (const BoardEntry& e : view.around)
                    if (e.player == me) view.me = e;
            }
            if (!board.keepsRuns) {
                for (auto& e : view.top) e.run.reset();
                for (auto& e : view.around) e.run.reset();
                if (view.me) view.me->run.reset();
            }
            return view;
        },
        false);
}

std::optional<StoredRun> SqlStore::run(int64_t id) {
    return transact(
        [&](SqlConnection& c) -> std::optional<StoredRun> {
            SqlResult r = c.exec(
                "SELECT r.id, r.player_id, p.name, r.mode, r.level, r.value, s.replay FROM scores s "
                "JOIN runs r ON r.id = s.run_id JOIN players p ON p.id = r.player_id "
                "WHERE s.run_id = $1 AND s.replay IS NOT NULL",
                {id});
            if (r.empty()) return std::nullopt;
            const SqlRow& row = r.at(0);
            StoredRun s;
            s.run = row.integer(0);
            s.player = row.integer(1);
            s.name = row.text(2);
            s.mode = runModeFromName(row.text(3)).value_or(RunMode::Stage);
            s.level = static_cast<int>(row.integer(4));
            s.value = row.integer(5);
            s.replay = row.text(6);
            return s;
        },
        false);
}

CloudRecord SqlStore::cloudRecord(int64_t player) {
    return transact(
        [&](SqlConnection& c) {
            SqlResult r = c.exec("SELECT cloud_wins, cloud_losses, achievements FROM players WHERE id = $1", {player});
            if (r.empty()) return CloudRecord{};
            return CloudRecord{r.at(0).integer(0), r.at(0).integer(1), static_cast<uint32_t>(r.at(0).integer(2))};
        },
        false);
}

CloudRecord SqlStore::mergeCloudRecord(int64_t player, const CloudRecord& record) {
    return transact([&](SqlConnection& c) {
        SqlResult r =
            c.exec("SELECT cloud_wins, cloud_losses, achievements FROM players WHERE id = $1" + lockRow(c), {player});
        if (r.empty()) return CloudRecord{};
        CloudRecord merged{std::max(r.at(0).integer(0), record.wins), std::max(r.at(0).integer(1), record.losses),
                           static_cast<uint32_t>(r.at(0).integer(2)) | record.achievements};
        c.exec("UPDATE players SET cloud_wins = $1, cloud_losses = $2, achievements = $3 WHERE id = $4",
               {merged.wins, merged.losses, static_cast<int64_t>(merged.achievements), player});
        return merged;
    });
}

MatchState SqlStore::quickMatch(int64_t player, bool dark, const RelayAddress& relay) {
    return transact([&](SqlConnection& c) {
        const int64_t now = nowMs();
        MatchState state;
        if (auto p = freshPairing(c, player, now)) {
            state.kind = MatchState::Kind::Paired;
            state.pairing = *p;
            return state;
        }
        c.exec("DELETE FROM invites WHERE player_id = $1", {player});
        // This player's own row first: a concurrent search skips it rather
        // than waiting on it, so two searches never take each other's rows.
        c.exec("SELECT player_id FROM match_queue WHERE player_id = $1" + lockRow(c), {player});
        if (auto p = pairFromQueue(c, player, dark, relay, now)) {
            state.kind = MatchState::Kind::Paired;
            state.pairing = *p;
            return state;
        }
        c.exec(
            "INSERT INTO match_queue (player_id, dark, joined_ms, seen_ms) VALUES ($1, $2, $3, $3) "
            "ON CONFLICT (player_id) DO UPDATE SET dark = excluded.dark, seen_ms = excluded.seen_ms",
            {player, dark, now});
        state.kind = MatchState::Kind::Waiting;
        return state;
    });
}

MatchState SqlStore::matchState(int64_t player, const RelayAddress& relay) {
    return transact([&](SqlConnection& c) {
        const int64_t now = nowMs();
        MatchState state;
        if (auto p = freshPairing(c, player, now)) {
            state.kind = MatchState::Kind::Paired;
            state.pairing = *p;
            return state;
        }
        SqlResult invite = c.exec("SELECT code FROM invites WHERE player_id = $1 AND expires_ms > $2", {player, now});
        if (!invite.empty()) {
            state.kind = MatchState::Kind::Inviting;
            state.code = invite.at(0).text(0);
            return state;
        }
        SqlResult waiting = c.exec("SELECT dark FROM match_queue WHERE player_id = $1" + lockRow(c), {player});
        if (waiting.empty()) return state;
        const bool dark = waiting.at(0).integer(0) != 0;
        c.exec("UPDATE match_queue SET seen_ms = $1 WHERE player_id = $2", {now, player});
        if (auto p = pairFromQueue(c, player, dark, relay, now)) {
            state.kind = MatchState::Kind::Paired;
            state.pairing = *p;
            return state;
        }
        state.kind = MatchState::Kind::Waiting;
        return state;
    });
}

void SqlStore::leaveMatch(int64_t player) {
    transact([&](SqlConnection& c) {
        c.exec("DELETE FROM match_queue WHERE player_id = $1", {player});
        c.exec("DELETE FROM invites WHERE player_id = $1", {player});
    });
}

bool SqlStore::createInvite(int64_t player, const std::string& code, bool dark, int64_t lifeMs) {
    return transact([&](SqlConnection& c) {
        const int64_t now = nowMs();
        c.exec("DELETE FROM invites WHERE player_id = $1 OR expires_ms <= $2", {player, now});
        c.exec("DELETE FROM match_queue WHERE player_id = $1", {player});
        SqlResult r = c.exec(
            "INSERT INTO invites (code, player_id, dark, expires_ms) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (code) DO NOTHING",
            {code, player, dark, now + lifeMs});
        return r.affected == 1;
    });
}

std::optional<Pairing> SqlStore::joinInvite(const std::string& code, int64_t player, const RelayAddress& relay) {
    return transact([&](SqlConnection& c) -> std::optional<Pairing> {
        const int64_t now = nowMs();
        SqlResult r =
            c.exec("SELECT player_id, dark FROM invites WHERE code = $1 AND expires_ms > $2" + lockRow(c), {code, now});
        if (r.empty() || r.at(0).integer(0) == player) return std::nullopt;
        return makePairing(c, r.at(0).integer(0), player, r.at(0).integer(1) != 0, relay, now);
    });
}

int64_t SqlStore::queueLength() {
    return transact(
        [&](SqlConnection& c) {
            return c.exec("SELECT COUNT(*) FROM match_queue WHERE seen_ms > $1", {nowMs() - kQueueStaleMs})
                .at(0)
                .integer(0);
        },
        false);
}

std::optional<Pairing> SqlStore::pairing(int64_t id) {
    return transact(
        [&](SqlConnection& c) -> std::optional<Pairing> {
            SqlResult r = c.exec(std::string("SELECT ") + kPairingColumns + " FROM pairings WHERE id = $1", {id});
            if (r.empty()) return std::nullopt;
            return readPairing(r.at(0));
        },
        false);
}

bool SqlStore::claimTicket(int64_t pairing, bool hostSide) {
    return transact([&](SqlConnection& c) {
        const std::string column = hostSide ? "host_used" : "join_used";
        SqlResult r =
            c.exec("UPDATE pairings SET " + column + " = 1 WHERE id = $1 AND " + column + " = 0 AND created_ms > $2",
                   {pairing, nowMs() - kTicketLifeMs});
        return r.affected == 1;
    });
}

void SqlStore::recordRaceResult(int64_t pairing, int64_t match, int64_t winner, int64_t loser) {
    transact([&](SqlConnection& c) {
        SqlResult r = c.exec(
            "INSERT INTO race_results (pairing_id, match_no, winner_id, loser_id, finished_ms) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (pairing_id, match_no) DO NOTHING",
            {pairing, match, winner, loser, nowMs()});
        if (r.affected != 1) return;
        c.exec("UPDATE players SET race_losses = race_losses + 1 WHERE id = $1", {loser});
        SqlResult wins =
            c.exec("UPDATE players SET race_wins = race_wins + 1 WHERE id = $1 RETURNING race_wins", {winner});
        if (!wins.empty()) putScore(c, raceWinsBoard(), winner, wins.at(0).integer(0), std::nullopt, nowMs());
    });
}

bool SqlStore::healthy() {
    try {
        transact([&](SqlConnection& c) { c.exec("SELECT 1", {}); }, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
