// SqlConnection on an SQLite file: write-ahead log, full sync on commit (an
// acknowledged write survives a power cut), a busy time-out so that several
// connections of one process, or several processes, share the file.
// Statements are prepared once per connection and reused.
#pragma once

#include <map>
#include <string>

#include "server/store/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Dialect dialect() const override { return Dialect::Sqlite; }
    SqlResult exec(const std::string& sql, const std::vector<SqlParam>& params) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool usable() const override { return db_ != nullptr; }

private:
    sqlite3_stmt* prepare(const std::string& sql);
    [[noreturn]] void fail(const std::string& what, int code);

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};
