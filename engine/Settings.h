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
// process killed right after flush() returns loses nothing. A database that
// cannot be opened or read is moved aside as settings.db.broken-<time> (kept
// for inspection) and a fresh one is created; it is never overwritten. One
// that exists but cannot be read right now (locked by another program, an
// I/O error) is left alone for the whole run: values live in memory only.
#pragma once

#include <memory>
#include <string>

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
    void flush();

    // Closes the database; the next use opens the one in the current
    // writable directory (tests switch data folders this way).
    void close();
    // Path of the database file in use (opens it when needed).
    std::string path();

private:
    Settings();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lv
