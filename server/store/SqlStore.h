// The Store on SQL: one implementation for SQLite and PostgreSQL, over a
// pool of connections. Transient failures (a busy file, a serialisation
// conflict, a PostgreSQL that restarted) are retried with a fresh connection
// for a few seconds before the operation gives up with StoreUnavailable.
//
// Submissions are committed in groups: the runs that threads record while a
// commit is under way wait for it and then go into the next transaction
// together, so that many share one commit (one sync of the log to disk)
// instead of taking one each. Each returns only once its group has
// committed, so an acknowledged submission is as durable as a lone one.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/SqlConnection.h"
#include "server/store/Store.h"

class SqlStore : public Store {
public:
    SqlStore(std::string url, int connections);
    ~SqlStore() override;

    NewPlayer createPlayer(const std::string& secretHash, const std::string& name, const std::string& country) override;
    std::optional<Player> player(int64_t id) override;
    void updatePlayer(int64_t id, const std::optional<std::string>& name,
                      const std::optional<std::string>& country) override;
    std::optional<StoredAnswer> submission(int64_t player, const std::string& submission) override;
    StoredAnswer recordRun(int64_t player, const std::string& submission, const std::string& replayHash,
                           const BoardRun& run, const std::string& replay,
                           const std::function<std::string(const RunOutcome&)>& render) override;
    StoredAnswer recordRefusal(int64_t player, const std::string& submission, const std::string& replayHash, int status,
                               const std::string& body) override;
    BoardView board(const BoardKey& board, int limit, int64_t me) override;
    std::optional<StoredRun> run(int64_t run) override;
    CloudRecord cloudRecord(int64_t player) override;
    CloudRecord mergeCloudRecord(int64_t player, const CloudRecord& record) override;
    MatchState quickMatch(int64_t player, bool dark, const RelayAddress& relay) override;
    MatchState matchState(int64_t player, const RelayAddress& relay) override;
    void leaveMatch(int64_t player) override;
    bool createInvite(int64_t player, const std::string& code, bool dark, int64_t lifeMs) override;
    std::optional<Pairing> joinInvite(const std::string& code, int64_t player, const RelayAddress& relay) override;
    int64_t queueLength() override;
    std::optional<Pairing> pairing(int64_t id) override;
    bool claimTicket(int64_t pairing, bool hostSide) override;
    void recordRaceResult(int64_t pairing, int64_t match, int64_t winner, int64_t loser) override;
    bool healthy() override;

private:
    class Lease;
    std::unique_ptr<SqlConnection> acquire();
    void release(std::unique_ptr<SqlConnection> c);
    // Runs `work` in one transaction, retried on transient failures; a
    // transaction that only reads does not wait for writers.
    template <typename F>
    auto transact(F&& work, bool write = true) -> decltype(work(std::declval<SqlConnection&>()));
    // Runs `work` in a transaction shared with the other writes waiting at
    // the same time (ordered by `key`, so that two groups take row locks in
    // the same order); returns once that transaction has committed.
    template <typename F>
    auto grouped(int64_t key, F&& work) -> decltype(work(std::declval<SqlConnection&>()));
    struct GroupedWrite;
    void commitGroup(std::vector<GroupedWrite*>& group);
    void migrate();

    std::string url_;
    int capacity_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    int open_ = 0;

    std::mutex groupMutex_;
    std::condition_variable groupCommitted_;
    std::deque<GroupedWrite*> waiting_;
    int committing_ = 0;
    int maxCommitting_ = 1;
};
