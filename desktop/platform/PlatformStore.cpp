#include "desktop/platform/PlatformStore.h"

namespace {

constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%SZ','now')";

// The records' tables; what a damaged copy still holds of them is copied
// into the fresh database row by row (the store's own salvage).
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS setting (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievement (code INTEGER PRIMARY KEY,"
    " unlocked_at TEXT, progress INTEGER NOT NULL DEFAULT 0, progress_at TEXT);"
    "CREATE TABLE IF NOT EXISTS score (board INTEGER PRIMARY KEY,"
    " value INTEGER NOT NULL, submitted_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS cloud (id INTEGER PRIMARY KEY CHECK (id = 1),"
    " wins INTEGER NOT NULL, losses INTEGER NOT NULL, saved_at TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS tally (code INTEGER NOT NULL, category TEXT NOT NULL,"
    " action TEXT NOT NULL, label TEXT NOT NULL, count INTEGER NOT NULL,"
    " first_at TEXT NOT NULL, last_at TEXT NOT NULL,"
    " PRIMARY KEY (code, category, action, label));";

}  // namespace

PlatformStore::~PlatformStore() { close(); }

bool PlatformStore::open(const std::string& path) {
    static const lv::SqliteStore::Schema schema{kTables, {}, {}};
    store_.open(path, schema);
    return isOpen();
}

void PlatformStore::close() { store_.close(); }

bool PlatformStore::write(const std::string& sql, const std::function<void(lv::SqliteStatement&)>& bind) {
    return store_.transaction([&] {
        lv::SqliteStatement s(store_.handle(), sql);
        bind(s);
        return s.run();
    });
}

std::string PlatformStore::getSetting(const std::string& key, const std::string& def) {
    lv::SqliteStatement s(store_.handle(), "SELECT value FROM setting WHERE key = ?1;");
    s.bind(1, key);
    return s.row() ? s.text(0) : def;
}

void PlatformStore::setSetting(const std::string& key, const std::string& value) {
    write("INSERT INTO setting (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value;",
          [&](lv::SqliteStatement& s) { s.bind(1, key).bind(2, value); });
}

bool PlatformStore::unlockAchievement(int code) {
    if (achievement(code).unlocked) return false;
    return write(std::string("INSERT INTO achievement (code, unlocked_at) VALUES (?1, ") + kNow +
                     ") ON CONFLICT (code) DO UPDATE SET unlocked_at = excluded.unlocked_at;",
                 [&](lv::SqliteStatement& s) { s.bind(1, code); });
}

void PlatformStore::setAchievementProgress(int code, int progress) {
    write(std::string("INSERT INTO achievement (code, progress, progress_at) VALUES (?1, ?2, ") + kNow +
              ") ON CONFLICT (code) DO UPDATE SET progress = excluded.progress, progress_at = excluded.progress_at;",
          [&](lv::SqliteStatement& s) { s.bind(1, code).bind(2, progress); });
}

PlatformStore::Achievement PlatformStore::achievement(int code) {
    Achievement a;
    a.code = code;
    lv::SqliteStatement s(store_.handle(),
                          "SELECT unlocked_at, progress, progress_at FROM achievement WHERE code = ?1;");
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
    return write(
        std::string("INSERT INTO score (board, value, submitted_at) VALUES (?1, ?2, ") + kNow +
            ") ON CONFLICT (board) DO UPDATE SET value = excluded.value, submitted_at = excluded.submitted_at;",
        [&](lv::SqliteStatement& s) { s.bind(1, board).bind(2, value); });
}

std::optional<PlatformStore::Score> PlatformStore::bestScore(int board) {
    lv::SqliteStatement s(store_.handle(), "SELECT value, submitted_at FROM score WHERE board = ?1;");
    s.bind(1, board);
    if (!s.row()) return std::nullopt;
    return Score{s.integer(0), s.text(1)};
}

void PlatformStore::saveCloud(int wins, int losses) {
    write(std::string("INSERT INTO cloud (id, wins, losses, saved_at) VALUES (1, ?1, ?2, ") + kNow +
              ") ON CONFLICT (id) DO UPDATE SET wins = excluded.wins, losses = excluded.losses,"
              " saved_at = excluded.saved_at;",
          [&](lv::SqliteStatement& s) { s.bind(1, wins).bind(2, losses); });
}

std::optional<PlatformStore::Cloud> PlatformStore::cloud() {
    lv::SqliteStatement s(store_.handle(), "SELECT wins, losses, saved_at FROM cloud WHERE id = 1;");
    if (!s.row()) return std::nullopt;
    return Cloud{s.integer(0), s.integer(1), s.text(2)};
}

void PlatformStore::count(int code, const std::string& category, const std::string& action, const std::string& label) {
    write(std::string("INSERT INTO tally (code, category, action, label, count, first_at, last_at)"
                      " VALUES (?1, ?2, ?3, ?4, 1, ") +
              kNow + ", " + kNow +
              ") ON CONFLICT (code, category, action, label) DO UPDATE SET count = count + 1,"
              " last_at = excluded.last_at;",
          [&](lv::SqliteStatement& s) { s.bind(1, code).bind(2, category).bind(3, action).bind(4, label); });
}

int PlatformStore::countOf(int code, const std::string& category, const std::string& action, const std::string& label) {
    lv::SqliteStatement s(store_.handle(),
                          "SELECT count FROM tally WHERE code = ?1 AND category = ?2 AND action = ?3"
                          " AND label = ?4;");
    s.bind(1, code).bind(2, category).bind(3, action).bind(4, label);
    return s.row() ? s.integer(0) : 0;
}
