// One connection to the server's database, SQLite or PostgreSQL, as the
// store sees it: statements with bound parameters, rows of text, explicit
// transactions. Statements are written once for both, with $1, $2, ... as
// placeholders; a value never becomes part of a statement's text.
//
//   auto c = openSqlConnection("sqlite:/var/lib/lumivale-server/server.db");
//   c->begin();
//   SqlResult r = c->exec("SELECT name FROM players WHERE id = $1", {playerId});
//   c->commit();
//
// A failure throws SqlError; `transient` says whether the same work may
// succeed when tried again (a lost connection, a serialisation conflict, a
// busy database), so that the store can retry it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct SqlBlob {
    std::string bytes;
};

// A bound value: null, an integer, a text or bytes.
struct SqlParam {
    enum class Kind { Null, Int, Text, Blob };
    Kind kind = Kind::Null;
    int64_t i = 0;
    std::string s;

    SqlParam() = default;
    SqlParam(int v) : kind(Kind::Int), i(v) {}
    SqlParam(int64_t v) : kind(Kind::Int), i(v) {}
    SqlParam(bool v) : kind(Kind::Int), i(v ? 1 : 0) {}
    SqlParam(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    SqlParam(const char* v) : kind(Kind::Text), s(v) {}
    SqlParam(SqlBlob b) : kind(Kind::Blob), s(std::move(b.bytes)) {}
};

// Every column comes back as text (blobs as their bytes), null as nullopt.
struct SqlRow {
    std::vector<std::optional<std::string>> cols;
    bool isNull(size_t c) const { return !cols.at(c); }
    const std::string& text(size_t c) const;
    int64_t integer(size_t c) const;
};

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t affected = 0;
    bool empty() const { return rows.empty(); }
    const SqlRow& at(size_t r) const { return rows.at(r); }
};

class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& what, bool transient) : std::runtime_error(what), transient_(transient) {}
    bool transient() const { return transient_; }

private:
    bool transient_;
};

class SqlConnection {
public:
    enum class Dialect { Sqlite, Postgres };
    virtual ~SqlConnection() = default;
    virtual Dialect dialect() const = 0;
    virtual SqlResult exec(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
    // A transaction that will write takes SQLite's write lock at once, so
    // that two writers never both hold a read snapshot they cannot upgrade.
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Whether the connection can still be used (a PostgreSQL connection
    // breaks when the server restarts; the pool then opens a new one).
    virtual bool usable() const = 0;
};

// "sqlite:PATH" or "postgresql://..." (or "postgres://..."); throws
// SqlError for anything else or a database that cannot be opened.
std::unique_ptr<SqlConnection> openSqlConnection(const std::string& url);
// The location without any password, for logs.
std::string describeDatabase(const std::string& url);
