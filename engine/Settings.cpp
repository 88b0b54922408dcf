#include "engine/Settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/Files.h"

namespace lv {

namespace {

constexpr const char* kFileName = "settings.db";

// Stored type tags; the value column keeps the matching SQLite type.
enum class Type : int { Bool = 0, Int = 1, Float = 2, String = 3 };

struct Value {
    Type type = Type::Int;
    long long i = 0;
    double f = 0.0;
    std::string s;

    bool operator==(const Value& o) const {
        if (type != o.type) return false;
        switch (type) {
            case Type::Bool:
            case Type::Int: return i == o.i;
            // Bitwise, so that 0.0 and -0.0 (or two NaNs) are told apart
            // as the store would keep them.
            case Type::Float: return std::memcmp(&f, &o.f, sizeof f) == 0;
            case Type::String: return s == o.s;
        }
        return false;
    }
};

// Stored numbers that an int or a float cannot hold (rows written by another
// program, or a float read as an int) become the nearest value it can.
int toInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> toInt(double v) {
    if (std::isnan(v)) return std::nullopt;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

float toFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::infinity();
    if (v < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

bool fileExists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// No value the game stores comes near this; a longer one is not read.
constexpr int kMaxValueBytes = 1 << 20;
// Rows taken over from a table of another layout, at most.
constexpr int kMaxSalvagedRows = 10000;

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

// The value of the current row's column `col` as the store keeps it.
std::optional<Value> columnValue(sqlite3_stmt* st, int col, int type) {
    Value v;
    switch (type) {
        case static_cast<int>(Type::Bool):
        case static_cast<int>(Type::Int):
            v.type = static_cast<Type>(type);
            v.i = sqlite3_column_int64(st, col);
            return v;
        case static_cast<int>(Type::Float):
            v.type = Type::Float;
            v.f = sqlite3_column_double(st, col);
            return v;
        case static_cast<int>(Type::String): {
            v.type = Type::String;
            const unsigned char* t = sqlite3_column_text(st, col);
            if (t) v.s.assign(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, col));
            return v;
        }
        default:
            return std::nullopt;  // a type this build does not know
    }
}

// The layout of the settings table: absent, ours (key, type, value with the
// key as primary key), or another one.
enum class Layout { Absent, Ours, Other };

struct Columns {
    bool key = false, type = false, value = false, keyIsPrimary = false, others = false;
};

std::optional<Columns> settingsColumns(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    Columns c;
    bool any = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        any = true;
        const unsigned char* n = sqlite3_column_text(st, 1);
        std::string name = n ? reinterpret_cast<const char*>(n) : "";
        int pk = sqlite3_column_int(st, 5);
        if (name == "key") {
            c.key = true;
            c.keyIsPrimary = pk == 1;
        } else if (name == "type") {
            c.type = true;
        } else if (name == "value") {
            c.value = true;
        } else {
            c.others = true;
        }
        if (pk != 0 && name != "key") c.others = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    if (!any) return Columns{};
    return c;
}

Layout layoutOf(const Columns& c) {
    if (!c.key && !c.type && !c.value && !c.others) return Layout::Absent;
    return c.key && c.type && c.value && c.keyIsPrimary && !c.others ? Layout::Ours : Layout::Other;
}

// The values of a settings table of another layout that can still be read:
// rows with a text key and a value, typed by their type column where it
// holds a known type, else by the value's own SQLite type.
std::unordered_map<std::string, Value> salvage(sqlite3* db, const Columns& c) {
    std::unordered_map<std::string, Value> out;
    if (!c.key || !c.value) return out;
    std::string sql = std::string("SELECT key, value, ") + (c.type ? "type" : "NULL") +
                      " FROM settings WHERE typeof(key) = 'text' AND length(value) <= " +
                      std::to_string(kMaxValueBytes) + " LIMIT " + std::to_string(kMaxSalvagedRows);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(st, 0);
            if (!k) continue;
            int type = -1;
            if (sqlite3_column_type(st, 2) == SQLITE_INTEGER) type = sqlite3_column_int(st, 2);
            if (type < 0 || type > static_cast<int>(Type::String)) {
                switch (sqlite3_column_type(st, 1)) {
                    case SQLITE_INTEGER: type = static_cast<int>(Type::Int); break;
                    case SQLITE_FLOAT: type = static_cast<int>(Type::Float); break;
                    case SQLITE_TEXT: type = static_cast<int>(Type::String); break;
                    default: continue;
                }
            }
            if (auto v = columnValue(st, 1, type)) out[reinterpret_cast<const char*>(k)] = std::move(*v);
        }
    }
    sqlite3_finalize(st);
    return out;
}

// What opening the database came to.
enum class OpenResult { Ok, Broken, Unavailable };

// Errors that say the file itself is bad, as opposed to the moment (a lock
// held by another process, a full disk, no memory).
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN: return true;
        default: return false;
    }
}

// Broken unless the integrity check answers "ok".
OpenResult checkIntegrity(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    OpenResult result;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        result = text && std::string(reinterpret_cast<const char*>(text)) == "ok" ? OpenResult::Ok
                                                                                   : OpenResult::Broken;
    } else {
        result = isDamage(rc) ? OpenResult::Broken : OpenResult::Unavailable;
    }
    sqlite3_finalize(st);
    return result;
}

}  // namespace

struct Settings::Impl {
    sqlite3* db = nullptr;
    bool opened = false;  // open() ran (db may still be null when the folder is unusable)
    bool syncDirOnFlush = false;
    // The database existed but could not be read when first opened, or a
    // value could not be read later: what this run would write may rest on
    // defaults instead of the player's values, so it writes nothing.
    bool unreadAtOpen = false;
    // The database is read as it stands and never written (the file or its
    // folder refuses writes).
    bool readOnly = false;
    std::string problem;
    std::string dir;
    std::string file;
    // Values set in this run or read so far; keys looked up and not stored.
    // Only the keys asked for are read, however large the database is.
    std::unordered_map<std::string, Value> values;
    std::set<std::string> absent;
    std::set<std::string> dirty;
    // Values of a table of another layout, waiting for the fresh store.
    std::unordered_map<std::string, Value> salvaged;

    void open();
    void closeDb();
    OpenResult tryOpen();
    bool openReadOnly();
    std::optional<Value> lookup(const std::string& key, bool& failed);
    void moveAside();
    bool flush();

    const Value* find(const std::string& key) {
        open();
        auto it = values.find(key);
        if (it != values.end()) return &it->second;
        if (!db || absent.count(key)) return nullptr;
        bool failed = false;
        std::optional<Value> v = lookup(key, failed);
        if (failed) {
            // Unknown for now, so nothing of this run may be written over it.
            unreadAtOpen = true;
            return nullptr;
        }
        if (!v) {
            absent.insert(key);
            return nullptr;
        }
        return &(values[key] = std::move(*v));
    }

    void set(const std::string& key, Value v) {
        open();
        auto it = values.find(key);
        // Rewriting a key with the value it holds changes nothing on disk;
        // the player record rewrites every key at each setter.
        if (it != values.end() && it->second == v) return;
        values[key] = std::move(v);
        absent.erase(key);
        dirty.insert(key);
    }
};

OpenResult Settings::Impl::tryOpen() {
    bool existed = fileExists(file);
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        closeDb();
        return isDamage(rc) ? OpenResult::Broken : OpenResult::Unavailable;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL with a full sync makes every commit durable with one fsync of the
    // log; a crash before the checkpoint is recovered from the log on open.
    auto fail = [this](OpenResult r) {
        closeDb();
        return r;
    };
    auto failOnError = [&] {
        return fail(isDamage(sqlite3_errcode(db)) ? OpenResult::Broken : OpenResult::Unavailable);
    };
    if (!exec(db, "PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA synchronous=FULL")) return failOnError();
    if (OpenResult r = checkIntegrity(db); r != OpenResult::Ok) return fail(r);
    std::optional<Columns> columns = settingsColumns(db);
    if (!columns) return failOnError();
    switch (layoutOf(*columns)) {
        case Layout::Ours: break;
        case Layout::Absent:
            if (!exec(db,
                      "CREATE TABLE settings ("
                      " key TEXT PRIMARY KEY NOT NULL,"
                      " type INTEGER NOT NULL,"
                      " value)")) {
                return failOnError();
            }
            break;
        case Layout::Other:
            // Written by something else: the game could neither read nor
            // save through it. It goes aside like a damaged one, and what
            // can still be read of it moves to the fresh store.
            salvaged = salvage(db, *columns);
            return fail(OpenResult::Broken);
    }
    syncDirOnFlush = !existed;
    return OpenResult::Ok;
}

// Opens the database for reading only, as it stands: no lock, no log and no
// index file are made beside it, so a store that cannot be written gets no
// side files that would still refuse writes once it can be written again.
bool Settings::Impl::openReadOnly() {
    std::string uri = "file:" + uriPath(file) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK ||
        checkIntegrity(db) != OpenResult::Ok) {
        closeDb();
        return false;
    }
    std::optional<Columns> columns = settingsColumns(db);
    if (!columns || layoutOf(*columns) != Layout::Ours) {
        closeDb();
        return false;
    }
    return true;
}

std::optional<Value> Settings::Impl::lookup(const std::string& key, bool& failed) {
    sqlite3_stmt* st = nullptr;
    std::string sql = "SELECT type, value FROM settings WHERE key = ?1 AND length(value) <= " +
                      std::to_string(kMaxValueBytes);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        failed = true;
        return std::nullopt;
    }
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> v;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        v = columnValue(st, 1, sqlite3_column_int(st, 0));
    } else if (rc != SQLITE_DONE) {
        failed = true;
    }
    sqlite3_finalize(st);
    return v;
}

void Settings::Impl::moveAside() {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    std::string target = file + ".broken-" + stamp;
    for (int n = 2; fileExists(target); ++n) {
        target = file + ".broken-" + stamp + "-" + std::to_string(n);
    }
    // The log and index belong to the broken database; keep them beside it
    // so a fresh database never picks them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = file + suffix;
        if (fileExists(side)) std::rename(side.c_str(), (target + suffix).c_str());
    }
    std::rename(file.c_str(), target.c_str());
    syncDirectory(dir);
}

// Side files an earlier run made while the database could not be written
// have its read-only mode, and would refuse every write even once the
// database itself can be written again: they are given its mode back.
void repairSideFiles(const std::string& file) {
    struct stat db {};
    if (::stat(file.c_str(), &db) != 0) return;
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = file + suffix;
        if (fileExists(side) && ::access(side.c_str(), W_OK) != 0) ::chmod(side.c_str(), db.st_mode & 07777);
    }
}

// True when the file's header says it is no SQLite database at all.
bool isNoDatabase(const std::string& file) {
    sqlite3* db = nullptr;
    std::string uri = "file:" + uriPath(file) + "?immutable=1";
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) rc = sqlite3_errcode(db);
    sqlite3_close_v2(db);
    return (rc & 0xff) == SQLITE_NOTADB;
}

bool writable(const std::string& path) {
    return ::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0;
}

void Settings::Impl::open() {
    if (opened) return;
    opened = true;
    dir = Files::instance().writableDir();
    file = dir + kFileName;
    bool existed = fileExists(file);
    if (existed && writable(file)) repairSideFiles(file);
    bool canWrite = writable(dir) && writable(file) && writable(file + "-wal") && writable(file + "-shm");
    if (!canWrite) {
        readOnly = true;
        problem = (writable(dir) ? file : dir) + " cannot be written";
        if (existed) openReadOnly();
        return;
    }
    // SQLite removes the log and index of a file it finds is no database as
    // it closes it; looked at as it stands first, such a file goes aside
    // with them.
    OpenResult r = existed && isNoDatabase(file) ? OpenResult::Broken : tryOpen();
    if (r == OpenResult::Broken && fileExists(file)) {
        moveAside();
        tryOpen();
        if (db && !salvaged.empty()) {
            for (auto& [key, v] : salvaged) {
                if (values.count(key)) continue;
                values[key] = std::move(v);
                dirty.insert(key);
            }
            flush();
        }
        salvaged.clear();
    } else if (r == OpenResult::Unavailable && existed) {
        // Held elsewhere or failing for the moment: the run goes on from the
        // defaults, so what it writes would replace the player's stored
        // values with them. It keeps its values in memory instead, and the
        // next start reads the database again.
        unreadAtOpen = true;
    }
    // Without a database (an unwritable folder) the values live in memory and
    // each flush tries to create it again.
}

void Settings::Impl::closeDb() {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

bool Settings::Impl::flush() {
    if (!opened || dirty.empty()) return true;
    if (unreadAtOpen || readOnly) return false;
    if (!db && tryOpen() != OpenResult::Ok) return false;
    if (!exec(db, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
                                 " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                 -1, &st, nullptr) == SQLITE_OK;
    for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
        const Value& v = values[*it];
        sqlite3_bind_text(st, 1, it->c_str(), static_cast<int>(it->size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, static_cast<int>(v.type));
        switch (v.type) {
            case Type::Bool:
            case Type::Int: sqlite3_bind_int64(st, 3, v.i); break;
            case Type::Float: sqlite3_bind_double(st, 3, v.f); break;
            case Type::String:
                sqlite3_bind_text(st, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
                break;
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && exec(db, "COMMIT");
    if (!ok) {
        if (problem.empty()) problem = file + " cannot be written: " + sqlite3_errmsg(db);
        // Keep the changes pending: memory stays authoritative and the next
        // flush tries them again.
        exec(db, "ROLLBACK");
        return false;
    }
    dirty.clear();
    if (syncDirOnFlush) {
        syncDirectory(dir);
        syncDirOnFlush = false;
    }
    return true;
}

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) {}

Settings::~Settings() { close(); }

bool Settings::getBool(const std::string& key, bool def) {
    const Value* v = impl_->find(key);
    if (!v) return def;
    switch (v->type) {
        case Type::Bool:
        case Type::Int: return v->i != 0;
        case Type::Float: return v->f != 0.0;
        case Type::String: return def;
    }
    return def;
}

int Settings::getInt(const std::string& key, int def) {
    const Value* v = impl_->find(key);
    if (!v) return def;
    switch (v->type) {
        case Type::Bool:
        case Type::Int: return toInt(v->i);
        case Type::Float: return toInt(v->f).value_or(def);
        case Type::String: return def;
    }
    return def;
}

float Settings::getFloat(const std::string& key, float def) {
    const Value* v = impl_->find(key);
    if (!v) return def;
    switch (v->type) {
        case Type::Bool:
        case Type::Int: return static_cast<float>(v->i);
        case Type::Float: return toFloat(v->f);
        case Type::String: return def;
    }
    return def;
}

std::string Settings::getString(const std::string& key, const std::string& def) {
    const Value* v = impl_->find(key);
    if (!v || v->type != Type::String) return def;
    return v->s;
}

void Settings::setBool(const std::string& key, bool value) {
    Value v;
    v.type = Type::Bool;
    v.i = value ? 1 : 0;
    impl_->set(key, std::move(v));
}

void Settings::setInt(const std::string& key, int value) {
    Value v;
    v.type = Type::Int;
    v.i = value;
    impl_->set(key, std::move(v));
}

void Settings::setFloat(const std::string& key, float value) {
    Value v;
    v.type = Type::Float;
    v.f = value;
    impl_->set(key, std::move(v));
}

void Settings::setString(const std::string& key, const std::string& value) {
    Value v;
    v.type = Type::String;
    v.s = value;
    impl_->set(key, std::move(v));
}

bool Settings::hasKey(const std::string& key) { return impl_->find(key) != nullptr; }

void Settings::flush() {
    impl_->open();
    impl_->flush();
}

void Settings::close() {
    if (!impl_->opened) return;
    impl_->flush();
    impl_->closeDb();
    *impl_ = Impl{};
}

std::string Settings::path() {
    impl_->open();
    return impl_->file;
}

std::string Settings::writeProblem() {
    impl_->open();
    return impl_->problem;
}

}  // namespace lv
