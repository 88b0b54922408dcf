#include "desktop/platform/PlatformStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// True when the file is absent or can be written.
bool writable(const std::string& path) { return !exists(path) || ::access(path.c_str(), W_OK) == 0; }

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A file name as the path of an SQLite URI.
std::string uriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// The log and index files that an earlier run made while the database could
// not be written have its read-only mode and would refuse every later write:
// they get the database's mode back.
void repairSideFiles(const std::string& path) {
    struct stat db {};
    if (::stat(path.c_str(), &db) != 0 || ::access(path.c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = path + suffix;
        if (exists(side) && ::access(side.c_str(), W_OK) != 0) ::chmod(side.c_str(), db.st_mode & 07777);
    }
}

// A name beside `path` that no earlier copy holds, with room for the copy's
// log and index: two stores moved aside in the same second keep both.
std::string asideName(const std::string& path) {
    std::string base = path + ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    for (int n = 2; exists(name) || exists(name + "-wal") || exists(name + "-shm"); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%SZ','now')";

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& bind(int i, int v) {
        if (stmt_) sqlite3_bind_int(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        if (stmt_) sqlite3_bind_text(stmt_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    bool run() {
        if (!stmt_) return false;
        int rc = sqlite3_step(stmt_);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    int integer(int col) { return sqlite3_column_int(stmt_, col); }
    std::string text(int col) {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

PlatformStore::~PlatformStore() { close(); }

bool PlatformStore::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool PlatformStore::createSchema() {
    return exec("PRAGMA journal_mode=WAL;") && exec("PRAGMA synchronous=FULL;") &&
           exec("CREATE TABLE IF NOT EXISTS setting (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                "CREATE TABLE IF NOT EXISTS achievement (code INTEGER PRIMARY KEY,"
                " unlocked_at TEXT, progress INTEGER NOT NULL DEFAULT 0, progress_at TEXT);"
                "CREATE TABLE IF NOT EXISTS score (board INTEGER PRIMARY KEY,"
                " value INTEGER NOT NULL, submitted_at TEXT NOT NULL);"
                "CREATE TABLE IF NOT EXISTS cloud (id INTEGER PRIMARY KEY CHECK (id = 1),"
                " wins INTEGER NOT NULL, losses INTEGER NOT NULL, saved_at TEXT NOT NULL);"
                "CREATE TABLE IF NOT EXISTS tally (code INTEGER NOT NULL, category TEXT NOT NULL,"
                " action TEXT NOT NULL, label TEXT NOT NULL, count INTEGER NOT NULL,"
                " first_at TEXT NOT NULL, last_at TEXT NOT NULL,"
                " PRIMARY KEY (code, category, action, label));");
}

// The check answers one row "ok" for a sound file; damage inside a page is
// reported as rows of findings, not as an error of the statement.
bool PlatformStore::isSound() {
    Statement s(db_, "PRAGMA quick_check;");
    return s.row() && s.text(0) == "ok" && !s.row();
}

bool PlatformStore::openAsItStands(const std::string& path) {
    std::string uri = "file:" + uriPath(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) return true;
    close();
    return false;
}

void PlatformStore::moveAside(const std::string& path) {
    std::string aside = asideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) return;
    // Its log and index belong to it: kept beside the copy, and never
    // picked up by the fresh database.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = path + suffix;
        if (exists(side) && std::rename(side.c_str(), (aside + suffix).c_str()) != 0) std::remove(side.c_str());
    }
}

bool PlatformStore::open(const std::string& path) {
    close();
    path_ = path;
    repairSideFiles(path);
    const bool canWrite =
        writable(folderOf(path)) && writable(path) && writable(path + "-wal") && writable(path + "-shm");
    if (!canWrite) {
        // Read as it stands: an ordinary read-only open would make log and
        // index files beside it that keep its read-only mode. Writes fail.
        if (exists(path) && openAsItStands(path) && isSound()) return true;
        close();
        return false;
    }
    // SQLite removes the log and index of a file it finds is no database as
    // it closes it: such a file is found as it stands and goes aside first,
    // with them.
    if (exists(path) && openAsItStands(path)) {
        bool noDatabase = !exec("SELECT count(*) FROM sqlite_master;") &&
                          (sqlite3_errcode(db_) & 0xff) == SQLITE_NOTADB;
        close();
        if (noDatabase) moveAside(path);
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool opened = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                      nullptr) == SQLITE_OK;
        bool sound = opened && isSound();
        if (sound && createSchema()) return true;
        int code = db_ ? sqlite3_errcode(db_) : SQLITE_CANTOPEN;
        if (opened && !sound && code == SQLITE_OK) code = SQLITE_CORRUPT;
        close();
        // Only a file that is not a usable database is moved aside; one that
        // cannot be opened at all (a missing folder, no permission) is left.
        if (attempt > 0 || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) break;
        moveAside(path);
    }
    return false;
}

void PlatformStore::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

std::string PlatformStore::getSetting(const std::string& key, const std::string& def) {
    Statement s(db_, "SELECT value FROM setting WHERE key = ?1;");
    s.bind(1, key);
    return s.row() ? s.text(0) : def;
}

void PlatformStore::setSetting(const std::string& key, const std::string& value) {
    Statement s(db_, "INSERT INTO setting (key, value) VALUES (?1, ?2)"
                     " ON CONFLICT (key) DO UPDATE SET value = excluded.value;");
    s.bind(1, key).bind(2, value).run();
}

bool PlatformStore::unlockAchievement(int code) {
    if (achievement(code).unlocked) return false;
    Statement s(db_, std::string("INSERT INTO achievement (code, unlocked_at) VALUES (?1, ") + kNow +
                         ") ON CONFLICT (code) DO UPDATE SET unlocked_at = excluded.unlocked_at;");
    return s.bind(1, code).run();
}

void PlatformStore::setAchievementProgress(int code, int progress) {
    Statement s(db_, std::string("INSERT INTO achievement (code, progress, progress_at) VALUES (?1, ?2, ") +
                         kNow +
                         ") ON CONFLICT (code) DO UPDATE SET progress = excluded.progress,"
                         " progress_at = excluded.progress_at;");
    s.bind(1, code).bind(2, progress).run();
}

PlatformStore::Achievement PlatformStore::achievement(int code) {
    Achievement a;
    a.code = code;
    Statement s(db_, "SELECT unlocked_at, progress, progress_at FROM achievement WHERE code = ?1;");
    s.bind(1, code);
    if (s.row()) {
        a.unlockedAt = s.text(0);
        a.unlocked = !a.unlockedAt.empty();
        a.progress = s.integer(1);
        a.progressAt = s.text(2);
    }
    return a;
}

bool PlatformStore::submitScore(int board, int value, Order order) {
    std::optional<Score> best = bestScore(board);
    if (best && (order == Order::Lower ? value >= best->value : value <= best->value)) return false;
    Statement s(db_, std::string("INSERT INTO score (board, value, submitted_at) VALUES (?1, ?2, ") + kNow +
                         ") ON CONFLICT (board) DO UPDATE SET value = excluded.value,"
                         " submitted_at = excluded.submitted_at;");
    return s.bind(1, board).bind(2, value).run();
}

std::optional<PlatformStore::Score> PlatformStore::bestScore(int board) {
    Statement s(db_, "SELECT value, submitted_at FROM score WHERE board = ?1;");
    s.bind(1, board);
    if (!s.row()) return std::nullopt;
    return Score{s.integer(0), s.text(1)};
}

void PlatformStore::saveCloud(int wins, int losses) {
    Statement s(db_, std::string("INSERT INTO cloud (id, wins, losses, saved_at) VALUES (1, ?1, ?2, ") + kNow +
                         ") ON CONFLICT (id) DO UPDATE SET wins = excluded.wins,"
                         " losses = excluded.losses, saved_at = excluded.saved_at;");
    s.bind(1, wins).bind(2, losses).run();
}

std::optional<PlatformStore::Cloud> PlatformStore::cloud() {
    Statement s(db_, "SELECT wins, losses, saved_at FROM cloud WHERE id = 1;");
    if (!s.row()) return std::nullopt;
    return Cloud{s.integer(0), s.integer(1), s.text(2)};
}

void PlatformStore::count(int code, const std::string& category, const std::string& action,
                          const std::string& label) {
    Statement s(db_, std::string("INSERT INTO tally (code, category, action, label, count, first_at, last_at)"
                                 " VALUES (?1, ?2, ?3, ?4, 1, ") +
                         kNow + ", " + kNow +
                         ") ON CONFLICT (code, category, action, label) DO UPDATE SET"
                         " count = count + 1, last_at = excluded.last_at;");
    s.bind(1, code).bind(2, category).bind(3, action).bind(4, label).run();
}

int PlatformStore::countOf(int code, const std::string& category, const std::string& action,
                           const std::string& label) {
    Statement s(db_, "SELECT count FROM tally WHERE code = ?1 AND category = ?2 AND action = ?3"
                     " AND label = ?4;");
    s.bind(1, code).bind(2, category).bind(3, action).bind(4, label);
    return s.row() ? s.integer(0) : 0;
}
