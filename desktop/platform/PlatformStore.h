// The desktop platform layer's own records, in its own SQLite database
// ("platform.db" in the writable directory), apart from the game's settings:
// the local games-service profile, unlocked achievements and achievement
// progress with their dates, leaderboard bests, the cloud record of online
// wins and losses, and local counts of notices and usage events (kept here
// only, never sent anywhere).
//
//   PlatformStore store;
//   store.open(dir + "platform.db");
//   bool first = store.unlockAchievement(30);   // false when already unlocked
//   store.submitScore(104, 61250, PlatformStore::Order::Lower);
//
// Every write is its own committed transaction. The database is opened under
// the game's one policy for its stores (engine/SqliteStore.h): a file proven
// damaged is moved aside with its log and index as
// platform.db.broken-<UTC time> and what can still be read of it is kept in
// the fresh one; one that cannot be written (or opened for the moment) is
// read as it stands, with no file made beside it, and writes do nothing.
// Without an open database every read gives its default.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/SqliteStore.h"

class PlatformStore {
public:
    enum class Order { Lower, Higher };  // which scores are better

    struct Achievement {
        int code = 0;
        bool unlocked = false;
        std::string unlockedAt;  // UTC, "2026-12-23T09:30:00Z"
        int progress = 0;
        std::string progressAt;
    };
    struct Score {
        int value = 0;
        std::string submittedAt;
    };
    struct Cloud {
        int wins = 0;
        int losses = 0;
        std::string savedAt;
    };

    PlatformStore() = default;
    PlatformStore(const PlatformStore&) = delete;
    PlatformStore& operator=(const PlatformStore&) = delete;
    ~PlatformStore();

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return store_.handle() != nullptr; }
    const std::string& path() const { return store_.path(); }
    // What the player should be told about the records (see SqliteStore.h).
    lv::SqliteStore::Notice notice() const { return store_.notice(); }
    const std::string& problem() const { return store_.problem(); }

    std::string getSetting(const std::string& key, const std::string& def = "");
    void setSetting(const std::string& key, const std::string& value);

    // Records the unlock with its date; true when it was not unlocked before
    // (a repeated unlock keeps the first date).
    bool unlockAchievement(int code);
    // Records the latest progress value and its date.
    void setAchievementProgress(int code, int progress);
    Achievement achievement(int code);

    // Keeps the better of the stored and the given score; true when the given
    // one became the best.
    bool submitScore(int board, int value, Order order);
    std::optional<Score> bestScore(int board);

    void saveCloud(int wins, int losses);
    std::optional<Cloud> cloud();

    // Counts one notice (code with no texts) or usage event (code 67 with
    // its three texts).
    void count(int code, const std::string& category = "", const std::string& action = "",
               const std::string& label = "");
    int countOf(int code, const std::string& category = "", const std::string& action = "",
                const std::string& label = "");

private:
    bool write(const std::string& sql, const std::function<void(lv::SqliteStatement&)>& bind);

    lv::SqliteStore store_;
};
