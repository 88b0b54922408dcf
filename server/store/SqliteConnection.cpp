#include "server/store/SqliteConnection.h"

#include <sqlite3.h>

#include <cctype>

namespace {

// Statements are written with $N placeholders; SQLite numbers them ?N.
std::string toSqlitePlaceholders(const std::string& sql) {
    std::string out = sql;
    for (size_t i = 0; i + 1 < out.size(); ++i)
        if (out[i] == '$' && std::isdigit(static_cast<unsigned char>(out[i + 1]))) out[i] = '?';
    return out;
}

bool isTransient(int code) {
    int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError("cannot open " + path + ": " + why, false);
    }
    sqlite3_busy_timeout(db_, 10000);
    sqlite3_extended_result_codes(db_, 1);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        char* err = nullptr;
        if (sqlite3_exec(db_, pragma, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string why = err ? err : "";
            sqlite3_free(err);
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlError(std::string("cannot set up ").append(path).append(": ").append(why), false);
        }
    }
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void SqliteConnection::fail(const std::string& what, int code) {
    throw SqlError(what + ": " + sqlite3_errmsg(db_), isTransient(code));
}

sqlite3_stmt* SqliteConnection::prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const std::string text = toSqlitePlaceholders(sql);
    int rc = sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail("cannot prepare a statement", rc);
    statements_[sql] = stmt;
    return stmt;
}

SqlResult SqliteConnection::exec(const std::string& sql, const std::vector<SqlParam>& params) {
    sqlite3_stmt* stmt = prepare(sql);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < params.size(); ++i) {
        const SqlParam& p = params[i];
        int index = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        switch (p.kind) {
        case SqlParam::Kind::Null: rc = sqlite3_bind_null(stmt, index); break;
        case SqlParam::Kind::Int: rc = sqlite3_bind_int64(stmt, index, p.i); break;
        case SqlParam::Kind::Text:
            rc = sqlite3_bind_text(stmt, index, p.s.data(), static_cast<int>(p.s.size()), SQLITE_TRANSIENT);
            break;
        case SqlParam::Kind::Blob:
            rc = sqlite3_bind_blob(stmt, index, p.s.data(), static_cast<int>(p.s.size()), SQLITE_TRANSIENT);
            break;
        }
        if (rc != SQLITE_OK) fail("cannot bind a value", rc);
    }
    SqlResult result;
    for (;;) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt);
            fail("a statement failed", rc);
        }
        SqlRow row;
        int n = sqlite3_column_count(stmt);
        row.cols.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.cols.emplace_back(std::nullopt);
                continue;
            }
            const void* data = sqlite3_column_blob(stmt, c);
            int size = sqlite3_column_bytes(stmt, c);
            row.cols.emplace_back(std::string(static_cast<const char*>(data), static_cast<size_t>(size)));
        }
        result.rows.push_back(std::move(row));
    }
    result.affected = sqlite3_changes(db_);
    sqlite3_reset(stmt);
    return result;
}

void SqliteConnection::begin(bool write) { exec(write ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
void SqliteConnection::commit() { exec("COMMIT", {}); }

void SqliteConnection::rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
