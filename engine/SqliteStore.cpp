#include "engine/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "engine/Files.h"

namespace lv {

// --- SqliteStatement -------------------------------------------------------

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) {
    if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::bind(int index, int value) {
    if (stmt_) sqlite3_bind_int(stmt_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, long long value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::string& value) {
    if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

bool SqliteStatement::run() {
    int rc = step();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

void SqliteStatement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnType(int col) const { return sqlite3_column_type(stmt_, col); }
int SqliteStatement::integer(int col) const { return sqlite3_column_int(stmt_, col); }
long long SqliteStatement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double SqliteStatement::real(int col) const { return sqlite3_column_double(stmt_, col); }
bool SqliteStatement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::string SqliteStatement::text(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
}

// --- SqliteStore -----------------------------------------------------------

namespace {

bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

bool writable(const std::string& p) { return !exists(p) || ::access(p.c_str(), W_OK) == 0; }

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Why `p` may not be opened at all, "" when it may: only an absent path, a
// regular file, or a link to a regular file in the same folder. A FIFO
// would block the open (and the game with it), a device or a folder is no
// database, and a link out of the folder is not the game's to write.
std::string refusal(const std::string& p, const std::string& dir) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "";
    if (S_ISREG(st.st_mode)) return "";
    if (!S_ISLNK(st.st_mode)) return p + " is not a regular file";
    struct stat target {};
    const std::string real = Files::realPath(p), folder = Files::realPath(dir);
    if (::stat(p.c_str(), &target) != 0 || !S_ISREG(target.st_mode) || real.empty() || folder.empty() ||
        folderOf(real) != folder)
        return p + " is a link to somewhere else";
    return "";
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

bool isDiskFull(sqlite3* db) {
    const int e = sqlite3_system_errno(db);
    return (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL || e == ENOSPC || e == EDQUOT;
}

bool isDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

// The log and index files that an earlier run made while the database could
// not be written have its read-only mode and would refuse every later write:
// they get the database's mode back.
void repairSideFiles(const std::string& path) {
    struct stat db {};
    if (::stat(path.c_str(), &db) != 0 || ::access(path.c_str(), W_OK) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = path + suffix;
        struct stat st {};
        if (::lstat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(side.c_str(), W_OK) != 0)
            ::chmod(side.c_str(), db.st_mode & 07777);
    }
}

// Opens `path` for reading as it stands: no lock, no log and no index are
// made beside it, and none that is there is read.
sqlite3* openImmutable(const std::string& path) {
    sqlite3* db = nullptr;
    std::string uri = "file:" + uriPath(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// True when the file's header says it is no SQLite database at all. SQLite
// removes the log and index of such a file as it closes it; looked at as it
// stands first, it goes aside with them.
bool isNoDatabase(const std::string& path) {
    sqlite3* db = openImmutable(path);
    if (!db) return false;
    int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) rc = sqlite3_errcode(db);
    sqlite3_close_v2(db);
    return (rc & 0xff) == SQLITE_NOTADB;
}

// A name beside `path` that no earlier copy holds, with room for the copy's
// log and index: two stores moved aside in the same second keep both.
std::string asideName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    for (int n = 2; exists(name) || exists(name + "-wal") || exists(name + "-shm"); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    mode_ = Mode::Closed;
}

bool SqliteStore::exec(sqlite3* db, const char* sql) {
    return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteStore::setProblem(Notice notice, const std::string& why) {
    notice_ = notice;
    problem_ = why;
}

SqliteStore::Mode SqliteStore::open(const std::string& path, const Schema& schema) {
    close();
    path_ = path;
    dir_ = folderOf(path);
    schema_ = schema;
    notice_ = Notice::None;
    problem_.clear();
    movedAside_.clear();
    salvaged_ = 0;
    created_ = false;

    if (std::string why = refusal(path, dir_); !why.empty()) {
        setProblem(Notice::ReadOnly, why);
        return mode_ = Mode::Unavailable;
    }
    const bool existed = exists(path);
    // A log or an index that is no file of ours is a state of the moment
    // (a folder where the log goes): the store is read as it stands.
    std::string sideRefusal;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (sideRefusal.empty()) sideRefusal = refusal(path + suffix, dir_);

    if (existed && writable(path)) repairSideFiles(path);
    const bool canWrite = writable(dir_) && writable(path) && writable(path + "-wal") && writable(path + "-shm");
    if (!canWrite || !sideRefusal.empty()) {
        setProblem(Notice::ReadOnly, !sideRefusal.empty() ? sideRefusal
                                                          : (writable(dir_) ? path
                                                             : dir_ == "/"  ? dir_
                                                                            : dir_ + "/") +
                                                                " cannot be written");
        if (existed) openAsItStands();
        return mode_ = Mode::ReadOnly;
    }

    Check check = existed && isNoDatabase(path) ? Check::Damaged : openWritable();
    if (check == Check::Damaged) {
        close();
        if (!moveAside()) {
            setProblem(Notice::ReadOnly, path + " is damaged and cannot be moved aside");
            return mode_ = Mode::ReadOnly;
        }
        check = openWritable();
        if (check == Check::Sound) {
            mode_ = Mode::Writable;
            salvageFrom(movedAside_);
            setProblem(Notice::Salvaged, "");
        }
    }
    if (check == Check::Sound) {
        created_ = created_ || !existed;
        return mode_ = Mode::Writable;
    }
    // Failing for the moment (a lock held elsewhere, too many open files, a
    // full disk): nothing is moved and nothing written; what can be read is
    // shown.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
    const bool full = db_ && isDiskFull(db_);
    close();
    if (full)
        setProblem(Notice::DiskFull, path + " cannot be opened now: the disk is full");
    else
        setProblem(Notice::ReadOnly, path + " cannot be opened now: " + why);
    if (exists(path)) openAsItStands();
    return mode_ = Mode::ReadOnly;
}

SqliteStore::Check SqliteStore::openWritable() {
    close();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return isDamageCode(rc) ? Check::Damaged : Check::Transient;
    sqlite3_busy_timeout(db_, 2000);
    auto failed = [this] { return isDamageCode(sqlite3_extended_errcode(db_)) ? Check::Damaged : Check::Transient; };
    // WAL with a full sync makes every commit durable with one sync of the
    // log; a crash before the checkpoint is recovered from the log on open.
    if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=FULL")) return failed();
    if (Check c = checkOpened(); c != Check::Sound) return c;
    if (schema_.layoutOk) {
        std::optional<bool> ok = schema_.layoutOk(db_);
        if (!ok) return failed();
        if (!*ok) return Check::Damaged;
    }
    if (!exec(db_, schema_.create.c_str())) return failed();
    return Check::Sound;
}

// Sound when the check answers one row "ok"; damage inside a page is told
// as rows of findings, not as an error of the statement.
SqliteStore::Check SqliteStore::checkOpened() {
    SqliteStatement s(db_, "PRAGMA integrity_check");
    if (!s) return isDamageCode(sqlite3_extended_errcode(db_)) ? Check::Damaged : Check::Transient;
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        if (s.text(0) != "ok") return Check::Damaged;
        return s.step() == SQLITE_DONE ? Check::Sound : Check::Damaged;
    }
    return isDamageCode(rc) || isDamageCode(sqlite3_extended_errcode(db_)) ? Check::Damaged : Check::Transient;
}

bool SqliteStore::openAsItStands() {
    close();
    db_ = openImmutable(path_);
    if (!db_) return false;
    // Only a sound database of this layout is read; anything else would give
    // values no game wrote.
    bool ok = checkOpened() == Check::Sound;
    if (ok && schema_.layoutOk) ok = schema_.layoutOk(db_).value_or(false);
    if (!ok) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    return ok;
}

bool SqliteStore::moveAside() {
    const std::string target = asideName(path_);
    // The log and index belong to the damaged database: they go first, so a
    // fresh database never picks up a log that is not its own.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string side = path_ + suffix;
        if (exists(side) && std::rename(side.c_str(), (target + suffix).c_str()) != 0) return false;
    }
    if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
    syncFolder(dir_);
    movedAside_ = target;
    return true;
}

void SqliteStore::salvageFrom(const std::string& copy) {
    sqlite3* from = openImmutable(copy);
    if (!from) return;
    int taken = 0;
    transaction([&] {
        if (schema_.salvage) {
            taken = schema_.salvage(from, db_);
        } else {
            std::vector<std::string> tables;
            SqliteStatement s(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
            while (s.row()) tables.push_back(s.text(0));
            for (const std::string& t : tables) taken += copyReadableRows(from, db_, t);
        }
        return true;
    });
    sqlite3_close_v2(from);
    salvaged_ = taken;
}

int SqliteStore::copyReadableRows(sqlite3* from, sqlite3* to, const std::string& table) {
    auto columnsOf = [&](sqlite3* db) {
        std::vector<std::string> cols;
        SqliteStatement s(db, "SELECT name FROM pragma_table_info(?1)");
        s.bind(1, table);
        while (s.row()) cols.push_back(s.text(0));
        return cols;
    };
    std::vector<std::string> ours = columnsOf(to), theirs = columnsOf(from), both;
    for (const std::string& c : ours)
        for (const std::string& t : theirs)
            if (c == t) both.push_back(c);
    if (both.empty()) return 0;
    std::string list, params;
    for (size_t i = 0; i < both.size(); ++i) {
        // Column names come from the databases' own schemas, quoted as
        // identifiers; no value ever becomes SQL.
        std::string quoted = "\"";
        for (char c : both[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        list += (i ? ", " : "") + quoted;
        params += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    std::string quotedTable = "\"";
    for (char c : table) quotedTable += c == '"' ? std::string("\"\"") : std::string(1, c);
    quotedTable += "\"";
    SqliteStatement read(from, "SELECT " + list + " FROM " + quotedTable + " LIMIT 100000");
    SqliteStatement write(to, "INSERT OR IGNORE INTO " + quotedTable + " (" + list + ") VALUES (" + params + ")");
    int copied = 0;
    // Rows are taken until the first one that does not read: what lies past
    // a damaged page is lost, what lies before it is kept.
    while (read.row()) {
        for (size_t i = 0; i < both.size(); ++i) {
            const int col = static_cast<int>(i), param = static_cast<int>(i + 1);
            switch (read.columnType(col)) {
            case SQLITE_INTEGER: write.bind(param, read.int64(col)); break;
            case SQLITE_FLOAT: write.bind(param, read.real(col)); break;
            case SQLITE_NULL: break;
            default: write.bind(param, read.text(col)); break;
            }
        }
        if (write.run() && sqlite3_changes(to) > 0) ++copied;
        write.reset();
    }
    return copied;
}

bool SqliteStore::transaction(const std::function<bool()>& body) {
    if (!canWrite() || !db_) return false;
    if (!exec(db_, "BEGIN IMMEDIATE")) {
        setProblem(Notice::ReadOnly, path_ + " cannot be written: " + sqlite3_errmsg(db_));
        return false;
    }
    bool ok = body();
    ok = ok && exec(db_, "COMMIT");
    if (!ok) {
        const int code = sqlite3_extended_errcode(db_) & 0xff;
        const std::string why = sqlite3_errmsg(db_);
        exec(db_, "ROLLBACK");
        if (code == SQLITE_FULL || isDiskFull(db_))
            setProblem(Notice::DiskFull, path_ + " cannot be written: the disk is full");
        else
            setProblem(Notice::ReadOnly, path_ + " cannot be written: " + why);
        return false;
    }
    // A commit after a full disk kept everything again.
    if (notice_ == Notice::DiskFull || (notice_ == Notice::ReadOnly && mode_ == Mode::Writable)) {
        notice_ = Notice::None;
        problem_.clear();
    }
    if (created_) {
        syncFolder(dir_);
        created_ = false;
    }
    return true;
}

}  // namespace lv
