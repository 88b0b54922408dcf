#include "server/store/Migrations.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Written once for both databases: {ID} is an auto-numbered key, {INT} a
// 64-bit integer, {BLOB} bytes.
const std::vector<std::vector<const char*>> kMigrations = {
    // 1: players, runs, boards, the cloud record, matchmaking, race results.
    {
        "CREATE TABLE players (id {ID}, secret_hash TEXT NOT NULL, name TEXT NOT NULL, "
        "country TEXT NOT NULL DEFAULT '', created_ms {INT} NOT NULL, race_wins {INT} NOT NULL DEFAULT 0, "
        "race_losses {INT} NOT NULL DEFAULT 0, cloud_wins {INT} NOT NULL DEFAULT 0, "
        "cloud_losses {INT} NOT NULL DEFAULT 0, achievements {INT} NOT NULL DEFAULT 0)",
        "CREATE TABLE runs (id {ID}, player_id {INT} NOT NULL REFERENCES players (id), mode TEXT NOT NULL, "
        "level {INT} NOT NULL, value {INT} NOT NULL, cleared {INT} NOT NULL, created_ms {INT} NOT NULL, "
        "replay {BLOB})",
        "CREATE TABLE submissions (player_id {INT} NOT NULL REFERENCES players (id), submission TEXT NOT NULL, "
        "replay_hash TEXT NOT NULL, status {INT} NOT NULL, answer TEXT NOT NULL, run_id {INT}, "
        "PRIMARY KEY (player_id, submission))",
        "CREATE TABLE scores (board TEXT NOT NULL, player_id {INT} NOT NULL REFERENCES players (id), "
        "value {INT} NOT NULL, sort_key {INT} NOT NULL, reached_ms {INT} NOT NULL, run_id {INT}, "
        "PRIMARY KEY (board, player_id))",
        "CREATE INDEX scores_order ON scores (board, sort_key, reached_ms, player_id)",
        "CREATE TABLE dark_best (player_id {INT} NOT NULL REFERENCES players (id), stage {INT} NOT NULL, "
        "points {INT} NOT NULL, PRIMARY KEY (player_id, stage))",
        "CREATE TABLE match_queue (player_id {INT} PRIMARY KEY REFERENCES players (id), dark {INT} NOT NULL, "
        "joined_ms {INT} NOT NULL, seen_ms {INT} NOT NULL)",
        "CREATE INDEX match_queue_order ON match_queue (dark, joined_ms)",
        "CREATE TABLE invites (code TEXT PRIMARY KEY, player_id {INT} NOT NULL UNIQUE REFERENCES players (id), "
        "dark {INT} NOT NULL, expires_ms {INT} NOT NULL)",
        "CREATE TABLE pairings (id {ID}, host_id {INT} NOT NULL REFERENCES players (id), "
        "join_id {INT} NOT NULL REFERENCES players (id), dark {INT} NOT NULL, relay_host TEXT NOT NULL, "
        "relay_port {INT} NOT NULL, created_ms {INT} NOT NULL, host_used {INT} NOT NULL DEFAULT 0, "
        "join_used {INT} NOT NULL DEFAULT 0)",
        "CREATE INDEX pairings_host ON pairings (host_id, created_ms)",
        "CREATE INDEX pairings_join ON pairings (join_id, created_ms)",
        "CREATE TABLE race_results (pairing_id {INT} NOT NULL REFERENCES pairings (id), match_no {INT} NOT NULL, "
        "winner_id {INT} NOT NULL, loser_id {INT} NOT NULL, finished_ms {INT} NOT NULL, "
        "PRIMARY KEY (pairing_id, match_no))",
    },
    // 2: a kept replay lives in the place on a board that its run holds, so
    // that a better run replaces it in the one statement that moves the
    // place (rather than a read of the old place and a write to its run).
    {
        "ALTER TABLE scores ADD COLUMN replay {BLOB}",
        "UPDATE scores SET replay = (SELECT replay FROM runs WHERE runs.id = scores.run_id) "
        "WHERE run_id IS NOT NULL",
        "ALTER TABLE runs DROP COLUMN replay",
        "CREATE INDEX scores_run ON scores (run_id)",
    },
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

std::string inDialect(const char* sql, SqlConnection::Dialect d) {
    const bool pg = d == SqlConnection::Dialect::Postgres;
    std::string s = sql;
    s = replaceAll(s, "{ID}", pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    s = replaceAll(s, "{INT}", pg ? "BIGINT" : "INTEGER");
    s = replaceAll(s, "{BLOB}", pg ? "BYTEA" : "BLOB");
    return s;
}

}  // namespace

int latestSchemaVersion() { return static_cast<int>(kMigrations.size()); }

void applyMigrations(SqlConnection& c, int version) {
    // Two servers starting at once on one PostgreSQL: the second waits here
    // until the first has migrated.
    if (c.dialect() == SqlConnection::Dialect::Postgres) c.exec("SELECT pg_advisory_xact_lock(7405120)", {});
    c.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_ms BIGINT NOT NULL)",
           {});
    SqlResult r = c.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
    const int have = static_cast<int>(r.at(0).integer(0));
    if (have > latestSchemaVersion())
        throw SqlError("the database has schema version " + std::to_string(have) + ", newer than this server's " +
                           std::to_string(latestSchemaVersion()),
                       false);
    for (int v = have + 1; v <= std::min(version, latestSchemaVersion()); ++v) {
        for (const char* statement : kMigrations[static_cast<size_t>(v - 1)])
            c.exec(inDialect(statement, c.dialect()), {});
        c.exec("INSERT INTO schema_migrations (version, applied_ms) VALUES ($1, $2)",
               {v, static_cast<int64_t>(std::time(nullptr)) * 1000});
    }
}
