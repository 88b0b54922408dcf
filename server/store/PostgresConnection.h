// SqlConnection on PostgreSQL through libpqxx. Every statement is prepared
// once per connection and then run by name; values travel as bound
// parameters in text form (bytes as bytea's hex form); bytea columns come
// back as their bytes. Only a writing transaction sends BEGIN and COMMIT. A connection that broke (the database restarted) says
// so through usable(), and the pool opens a new one.
#pragma once

#include <memory>
#include <string>

#include "server/store/SqlConnection.h"

class PostgresConnection : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& url);
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    SqlResult exec(const std::string& sql, const std::vector<SqlParam>& params) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool usable() const override;

private:
    template <typename F>
    auto guarded(F&& f) -> decltype(f());

    // libpqxx's connection and transaction, kept out of this header.
    struct Handles;
    std::unique_ptr<Handles> h_;
    bool broken_ = false;
};
