#include "engine/Settings.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/Files.h"
#include "engine/SqliteStore.h"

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
        case Type::Float: return std::bit_cast<std::uint64_t>(f) == std::bit_cast<std::uint64_t>(o.f);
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

// No value the game stores comes near this; a longer one is not read.
constexpr int kMaxValueBytes = 1 << 20;
// Rows taken over from a table of another layout, at most.
constexpr int kMaxSalvagedRows = 10000;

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

// The rows of a settings table that can still be read (of a damaged store,
// or of one of another layout): text keys with a value, typed by their type
// column where it holds a known type, else by the value's own SQLite type.
// The table is read in its own order and then along the key index, which
// reaches rows past a damaged page of the table that the scan stops at.
std::unordered_map<std::string, Value> readableRows(sqlite3* db, const Columns& c) {
    std::unordered_map<std::string, Value> out;
    if (!c.key || !c.value) return out;
    const std::string select = std::string("SELECT key, value, ") + (c.type ? "type" : "NULL") + " FROM settings ";
    const std::string filter = " WHERE typeof(key) = 'text' AND length(value) <= " + std::to_string(kMaxValueBytes) +
                               " LIMIT " + std::to_string(kMaxSalvagedRows);
    for (const std::string& order : {std::string(), std::string("INDEXED BY sqlite_autoindex_settings_1")}) {
        lv::SqliteStatement st(db, std::string(select).append(order).append(filter));
        while (st.row() && out.size() < static_cast<size_t>(kMaxSalvagedRows)) {
            if (st.columnType(0) != SQLITE_TEXT) continue;
            int type = st.columnType(2) == SQLITE_INTEGER ? st.integer(2) : -1;
            if (type < 0 || type > static_cast<int>(Type::String)) {
                switch (st.columnType(1)) {
                case SQLITE_INTEGER: type = static_cast<int>(Type::Int); break;
                case SQLITE_FLOAT: type = static_cast<int>(Type::Float); break;
                case SQLITE_TEXT: type = static_cast<int>(Type::String); break;
                default: continue;
                }
            }
            Value v;
            v.type = static_cast<Type>(type);
            switch (v.type) {
            case Type::Bool:
            case Type::Int: v.i = st.int64(1); break;
            case Type::Float: v.f = st.real(1); break;
            case Type::String: v.s = st.text(1); break;
            }
            out.emplace(st.text(0), std::move(v));
        }
    }
    return out;
}

void bindValue(lv::SqliteStatement& st, int index, const Value& v) {
    switch (v.type) {
    case Type::Bool:
    case Type::Int: st.bind(index, v.i); break;
    case Type::Float: st.bind(index, v.f); break;
    case Type::String: st.bind(index, v.s); break;
    }
}

constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

const lv::SqliteStore::Schema& settingsSchema() {
    static const lv::SqliteStore::Schema schema = [] {
        lv::SqliteStore::Schema s;
        s.create =
            "CREATE TABLE IF NOT EXISTS settings ("
            " key TEXT PRIMARY KEY NOT NULL,"
            " type INTEGER NOT NULL,"
            " value)";
        // A table written by something else: the game could neither read nor
        // save through it, so it goes aside like a damaged one.
        s.layoutOk = [](sqlite3* db) -> std::optional<bool> {
            std::optional<Columns> c = settingsColumns(db);
            if (!c) return std::nullopt;
            return layoutOf(*c) != Layout::Other;
        };
        s.salvage = [](sqlite3* from, sqlite3* to) {
            std::optional<Columns> c = settingsColumns(from);
            if (!c) return 0;
            int taken = 0;
            lv::SqliteStatement put(to, kUpsert);
            for (const auto& [key, v] : readableRows(from, *c)) {
                put.bind(1, key).bind(2, static_cast<int>(v.type));
                bindValue(put, 3, v);
                taken += put.run();
                put.reset();
            }
            return taken;
        };
        return s;
    }();
    return schema;
}

}  // namespace

struct Settings::Impl {
    lv::SqliteStore store;
    bool opened = false;
    // A value could not be read after the store opened: what this run would
    // write may rest on defaults instead of the player's values, so it
    // writes nothing more.
    bool unreadLater = false;
    std::string file;
    // Values set in this run or read so far; keys looked up and not stored.
    // Only the keys asked for are read, however large the database is.
    std::unordered_map<std::string, Value> values;
    std::set<std::string> absent;
    std::set<std::string> dirty;

    void open() {
        if (opened) return;
        opened = true;
        file = Files::instance().writableDir() + kFileName;
        store.open(file, settingsSchema());
    }

    std::optional<Value> lookup(const std::string& key, bool& failed) {
        lv::SqliteStatement st(store.handle(), "SELECT type, value FROM settings WHERE key = ?1 AND length(value) <= " +
                                                   std::to_string(kMaxValueBytes));
        if (!st) {
            failed = true;
            return std::nullopt;
        }
        st.bind(1, key);
        int rc = st.step();
        if (rc == SQLITE_ROW) {
            Value v;
            v.type = static_cast<Type>(std::clamp(st.integer(0), 0, static_cast<int>(Type::String)));
            if (st.integer(0) != static_cast<int>(v.type)) return std::nullopt;  // a type this build does not know
            switch (v.type) {
            case Type::Bool:
            case Type::Int: v.i = st.int64(1); break;
            case Type::Float: v.f = st.real(1); break;
            case Type::String: v.s = st.text(1); break;
            }
            return v;
        }
        if (rc != SQLITE_DONE) failed = true;
        return std::nullopt;
    }

    const Value* find(const std::string& key) {
        open();
        auto it = values.find(key);
        if (it != values.end()) return &it->second;
        if (!store.handle() || absent.count(key)) return nullptr;
        bool failed = false;
        std::optional<Value> v = lookup(key, failed);
        if (failed) {
            // Unknown for now, so nothing of this run may be written over it.
            unreadLater = true;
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

    void erase(const std::string& key) {
        open();
        if (!values.count(key) && absent.count(key)) return;
        values.erase(key);
        absent.insert(key);
        dirty.insert(key);
    }

    bool flush() {
        if (!opened || dirty.empty()) return true;
        if (unreadLater) return false;
        // Every change since the last flush, or none of them: a failed
        // commit keeps them all pending, memory stays authoritative, and the
        // next flush tries them again.
        bool ok = store.transaction([&] {
            lv::SqliteStatement put(store.handle(), kUpsert);
            lv::SqliteStatement del(store.handle(), "DELETE FROM settings WHERE key = ?1");
            for (const std::string& key : dirty) {
                auto it = values.find(key);
                lv::SqliteStatement& st = it == values.end() ? del : put;
                st.bind(1, key);
                if (it != values.end()) {
                    st.bind(2, static_cast<int>(it->second.type));
                    bindValue(st, 3, it->second);
                }
                if (st.step() != SQLITE_DONE) return false;
                st.reset();
            }
            return true;
        });
        if (ok) dirty.clear();
        return ok;
    }
};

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

bool Settings::flush() {
    impl_->open();
    return impl_->flush();
}

void Settings::remove(const std::string& key) { impl_->erase(key); }

void Settings::close() {
    if (!impl_->opened) return;
    impl_->flush();
    impl_->store.close();
    impl_ = std::make_unique<Impl>();
}

std::string Settings::path() {
    impl_->open();
    return impl_->file;
}

std::string Settings::writeProblem() {
    impl_->open();
    if (impl_->unreadLater && impl_->store.problem().empty()) return impl_->file + " could not be read";
    return impl_->store.problem();
}

SqliteStore::Notice Settings::notice() {
    impl_->open();
    return impl_->store.notice();
}

std::string Settings::movedAsideTo() {
    impl_->open();
    return impl_->store.movedAsideTo();
}

}  // namespace lv
