// One SQLite database that the game owns (the settings store, the desktop
// layer's platform records), opened under one policy for the player's data:
//
//   lv::SqliteStore db;
//   lv::SqliteStore::Schema schema;
//   schema.create = "CREATE TABLE IF NOT EXISTS setting (key TEXT PRIMARY KEY, value TEXT)";
//   db.open(dir + "platform.db", schema);
//   lv::SqliteStatement s(db.handle(), "SELECT value FROM setting WHERE key = ?1");
//   s.bind(1, "profile_name");
//   if (s.row()) name = s.text(0);
//   db.transaction([&] { return lv::SqliteStatement(db.handle(), "...").run(); });
//
// What opening decides, and what the run may then do (mode()):
// - Writable: the file is a sound database of this layout (or new). Every
//   transaction is committed to the write-ahead log with a full sync, so it
//   is durable once transaction() returns true.
// - Damaged and repaired: only a file proven damaged (it opened, was read,
//   and the check or the layout found it invalid) is moved aside, with its
//   log and index, as "<file>.broken-<UTC time>" (-2, -3... when taken); a
//   fresh database takes its place, every value that can still be read of
//   the copy is salvaged into it, and notice() says Salvaged.
// - ReadOnly: the file, its log, its index or the folder refuses writes, or
//   opening failed for the moment (too many open files, a lock held, a log
//   that is a folder, no memory). The files are left exactly as they are,
//   what can be read is read as it stands (no side file is made), nothing
//   is written, and notice() says ReadOnly.
// - Unavailable: not even that: the path is no regular file (a FIFO, a
//   device, a folder: refused before any open that could block), or a
//   symbolic link out of its folder. Reads give nothing, writes do nothing,
//   notice() says ReadOnly as well.
// A transaction that fails (a full disk) is rolled back whole: the last
// committed state stays, and notice() says DiskFull when the disk is full.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace lv {

// One prepared statement, finalized when it goes out of scope. Without a
// database, or with SQL that does not prepare, every step fails.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    SqliteStatement& bind(int index, int value);
    SqliteStatement& bind(int index, long long value);
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, const std::string& value);
    // The SQLite result of one step (SQLITE_ROW, SQLITE_DONE or an error).
    int step();
    bool row() { return step() == 100 /* SQLITE_ROW */; }
    // True when the statement ran to its end (or gave a row).
    bool run();
    void reset();

    int columnType(int col) const;
    int integer(int col) const;
    long long int64(int col) const;
    double real(int col) const;
    std::string text(int col) const;
    bool isNull(int col) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore {
public:
    enum class Mode { Closed, Writable, ReadOnly, Unavailable };
    // What the player should be told about this store.
    enum class Notice { None, Salvaged, ReadOnly, DiskFull };

    struct Schema {
        // Makes the tables of a fresh or sound database (IF NOT EXISTS).
        std::string create;
        // False when an existing database's tables have another layout: it
        // is moved aside like a damaged one; nothing when they could not be
        // read now. Absent: every layout is taken.
        std::function<std::optional<bool>(sqlite3*)> layoutOk;
        // Copies what can be read of a moved-aside copy (`from`, opened as
        // it stands) into the fresh database; returns how many values it
        // took. Absent: the rows of every table of `create` that the copy
        // has, column by column.
        std::function<int(sqlite3* from, sqlite3* to)> salvage;
    };

    SqliteStore() = default;
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Mode open(const std::string& path, const Schema& schema);
    void close();

    Mode mode() const { return mode_; }
    bool canWrite() const { return mode_ == Mode::Writable; }
    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    Notice notice() const { return notice_; }
    // Why saving does not work ("/home/p/.local/share/lumivale/settings.db
    // cannot be written"), "" while it does.
    const std::string& problem() const { return problem_; }
    // The copy a damaged database was moved to, "" when none was.
    const std::string& movedAsideTo() const { return movedAside_; }
    int salvagedValues() const { return salvaged_; }

    // Runs `body` in one immediate transaction and commits it; false (rolled
    // back, the problem noted) when the store is not writable, `body` says
    // false or the commit fails.
    bool transaction(const std::function<bool()>& body);

    // Helpers shared with the stores' own checks.
    static bool exec(sqlite3* db, const char* sql);
    // Every row of `table` of `from` that reads, for the columns both
    // databases' tables have, inserted into `to` unless its key is taken.
    static int copyReadableRows(sqlite3* from, sqlite3* to, const std::string& table);

private:
    enum class Check { Sound, Damaged, Transient };
    Check openWritable();
    Check checkOpened();
    bool openAsItStands();
    bool moveAside();
    void salvageFrom(const std::string& copy);
    void setProblem(Notice notice, const std::string& why);

    sqlite3* db_ = nullptr;
    Mode mode_ = Mode::Closed;
    Notice notice_ = Notice::None;
    std::string path_;
    std::string dir_;
    std::string problem_;
    std::string movedAside_;
    int salvaged_ = 0;
    Schema schema_;
    bool created_ = false;  // the file is new: its folder is synced at the first commit
};

}  // namespace lv
