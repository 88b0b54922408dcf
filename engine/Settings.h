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
// A database whose table has another layout (written by another program) is
// moved aside the same way, and the values that can still be read of it go
// into the fresh one.
//
// Only the keys asked for are read, so a huge database costs no memory. A
// store that cannot be written (the file, its log or its folder refuses
// writes) is read as it stands, without making any file beside it, and
// nothing is written in that run; writeProblem() says why, for the player.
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
    // Why what the game saves is not kept ("/home/p/.local/share/lumivale/
    // settings.db cannot be written"), or "" while saving works.
    std::string writeProblem();

private:
    Settings();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lv
