// The stored key/value settings of the game (bool, integer, float, string),
// kept in a SQLite database in the writable directory ("settings.db").
//
//   auto& s = lv::Settings::instance();
//   s.setInt("clearLevel", 7);
//   s.flush();                      // durable once this returns
//   int level = s.getInt("clearLevel", 0);
//
// Setters change the value at once for later getters; flush() commits every
// change since the last flush as one transaction and syncs it to disk, so a
// process killed right after flush() returns true loses nothing, and a flush
// that fails (a full disk) keeps every change for the next one.
//
// The database is opened under the policy of SqliteStore.h: a store proven
// damaged (or whose table has another layout) is moved aside as
// settings.db.broken-<UTC time> and every value that can still be read of it
// goes into the fresh one (notice() says Salvaged); one that cannot be
// written, or cannot be opened for the moment, is read as it stands and
// nothing is written in that run (notice() says ReadOnly); writeProblem()
// says why, for the player. Only the keys asked for are read, so a huge
// database costs no memory.
#pragma once

#include <memory>
#include <string>

#include "engine/SqliteStore.h"

namespace lv {

class Settings {
public:
    static Settings& instance();
    ~Settings();

    bool getBool(const std::string& key, bool def = false);
    int getInt(const std::string& key, int def = 0);
    float getFloat(const std::string& key, float def = 0.0f);
    std::string getString(const std::string& key, const std::string& def = "");

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void remove(const std::string& key);
    // False when the changes could not be committed (they stay pending).
    bool flush();

    // Closes the database; the next use opens the one in the current
    // writable directory (tests switch data folders this way).
    void close();
    // Path of the database file in use (opens it when needed).
    std::string path();
    // Why what the game saves is not kept ("/home/p/.local/share/lumivale/
    // settings.db cannot be written"), or "" while saving works.
    std::string writeProblem();
    // What the player should be told about the store (see SqliteStore.h).
    SqliteStore::Notice notice();
    // The copy a damaged store was moved to, "" when none was.
    std::string movedAsideTo();

private:
    Settings();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lv
