// The server's one store: players, verified runs and the boards they feed,
// the cloud record, matchmaking and invitations, race results. Everything a
// second server process would need lives here, so any number of processes
// can share one database. Each operation is one transaction: it happened
// completely or not at all, and once it returned it is on disk.
//
//   std::unique_ptr<Store> store = openStore("sqlite:/tmp/server.db");
//   NewPlayer p = store->createPlayer(hash, "Mina", "kr");
//
// Operations throw StoreUnavailable when the database cannot be reached even
// after a few tries (the API answers 503 and the client tries again).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/core/Boards.h"

class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Player {
    int64_t id = 0;
    std::string secretHash;  // hex SHA-256 of the secret
    std::string name;
    std::string country;
    int64_t raceWins = 0;
    int64_t raceLosses = 0;
};

struct NewPlayer {
    int64_t id = 0;
    std::string name;
};

// What the server remembers of a submission, to answer a repeat alike.
struct StoredAnswer {
    int status = 0;
    std::string body;        // the JSON answered
    std::string replayHash;  // hex SHA-256 of the replay submitted
};

// A place on a board after a run.
struct BoardPlace {
    std::string board;
    int64_t value = 0;
    bool best = false;
    int64_t rank = 0;
};

struct RunOutcome {
    int64_t run = 0;
    std::vector<BoardPlace> places;
};

struct BoardEntry {
    int64_t rank = 0;
    int64_t player = 0;
    std::string name;
    std::string country;
    int64_t value = 0;
    std::optional<int64_t> run;
};

struct BoardView {
    int64_t players = 0;
    std::vector<BoardEntry> top;
    std::optional<BoardEntry> me;
    std::vector<BoardEntry> around;
};

struct StoredRun {
    int64_t run = 0;
    int64_t player = 0;
    std::string name;
    RunMode mode = RunMode::Stage;
    int level = 0;
    int64_t value = 0;
    std::string replay;
};

struct CloudRecord {
    int64_t wins = 0;
    int64_t losses = 0;
    uint32_t achievements = 0;  // see achievementBit
};

struct Pairing {
    int64_t id = 0;
    int64_t host = 0;
    int64_t join = 0;
    bool dark = false;
    std::string relayHost;
    int relayPort = 0;
    int64_t createdMs = 0;
    bool hostUsed = false;
    bool joinUsed = false;
};

struct MatchState {
    enum class Kind { None, Waiting, Inviting, Paired };
    Kind kind = Kind::None;
    std::string code;  // Inviting
    Pairing pairing;   // Paired
};

// Where this process's relay is reached: pairings made here name it.
struct RelayAddress {
    std::string host;
    int port = 0;
};

class Store {
public:
    // A waiting player who has not asked for 15 s is no longer paired; a
    // pairing's tickets are good for 60 s.
    static constexpr int64_t kQueueStaleMs = 15000;
    static constexpr int64_t kTicketLifeMs = 60000;

    virtual ~Store() = default;

    virtual NewPlayer createPlayer(const std::string& secretHash, const std::string& name,
                                   const std::string& country) = 0;
    virtual std::optional<Player> player(int64_t id) = 0;
    // Either may be absent; a name is already validated.
    virtual void updatePlayer(int64_t id, const std::optional<std::string>& name,
                              const std::optional<std::string>& country) = 0;

    virtual std::optional<StoredAnswer> submission(int64_t player, const std::string& submission) = 0;
    // Stores a verified run, moves the boards it improves and stores the
    // answer that `render` makes of the outcome; a submission already there
    // (a concurrent repeat) is returned as it stands instead.
    virtual StoredAnswer recordRun(int64_t player, const std::string& submission, const std::string& replayHash,
                                   const BoardRun& run, const std::string& replay,
                                   const std::function<std::string(const RunOutcome&)>& render) = 0;
    // Remembers a refused submission with its answer; returns the stored one.
    virtual StoredAnswer recordRefusal(int64_t player, const std::string& submission, const std::string& replayHash,
                                       int status, const std::string& body) = 0;

    virtual BoardView board(const BoardKey& board, int limit, int64_t me) = 0;
    virtual std::optional<StoredRun> run(int64_t run) = 0;

    virtual CloudRecord cloudRecord(int64_t player) = 0;
    // Raises each count to the given one if lower, adds the achievements.
    virtual CloudRecord mergeCloudRecord(int64_t player, const CloudRecord& record) = 0;

    virtual MatchState quickMatch(int64_t player, bool dark, const RelayAddress& relay) = 0;
    // A poll: keeps a waiting player in the queue and tries to pair them.
    virtual MatchState matchState(int64_t player, const RelayAddress& relay) = 0;
    virtual void leaveMatch(int64_t player) = 0;
    // False when the code is taken (the caller draws another).
    virtual bool createInvite(int64_t player, const std::string& code, bool dark, int64_t lifeMs) = 0;
    virtual std::optional<Pairing> joinInvite(const std::string& code, int64_t player, const RelayAddress& relay) = 0;
    virtual int64_t queueLength() = 0;

    virtual std::optional<Pairing> pairing(int64_t id) = 0;
    // Marks one side's ticket used; false when it was used or has expired.
    virtual bool claimTicket(int64_t pairing, bool hostSide) = 0;
    // Once per (pairing, match): later calls change nothing.
    virtual void recordRaceResult(int64_t pairing, int64_t match, int64_t winner, int64_t loser) = 0;

    virtual bool healthy() = 0;
};

// Opens the database named by `url` (see SqlConnection) and applies the
// migrations it lacks. `connections` is how many may be open at once.
std::unique_ptr<Store> openStore(const std::string& url, int connections = 8);
