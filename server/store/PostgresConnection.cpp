#include "server/store/PostgresConnection.h"

#include <pqxx/pqxx>

#include <unordered_map>

namespace {

constexpr pqxx::oid kByteaOid = 17;

std::string hexBytea(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out = "\\x";
    out.reserve(2 + bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string unhexBytea(const char* text, size_t size) {
    if (size < 2 || text[0] != '\\' || text[1] != 'x') throw SqlError("bytea not in hex form", false);
    std::string out;
    out.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2) {
        int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) throw SqlError("bytea not in hex form", false);
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

}  // namespace

struct PostgresConnection::Handles {
    std::unique_ptr<pqxx::connection> connection;
    std::unique_ptr<pqxx::work> work;
    // Each statement's text is parsed and planned once per connection; later
    // runs send only its name and the values.
    std::unordered_map<std::string, std::string> prepared;
    int names = 0;
};

PostgresConnection::PostgresConnection(const std::string& url) {
    try {
        h_ = std::make_unique<Handles>();
        h_->connection = std::make_unique<pqxx::connection>(url);
    } catch (const pqxx::broken_connection& e) {
        throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what(), true);
    } catch (const std::exception& e) {
        throw SqlError(std::string("cannot connect to PostgreSQL: ") + e.what(), false);
    }
}

PostgresConnection::~PostgresConnection() {
    try {
        if (h_) h_->work.reset();
    } catch (...) {
        // An abort on a broken connection has nothing left to undo.
    }
}

bool PostgresConnection::usable() const { return !broken_ && h_ && h_->connection && h_->connection->is_open(); }

template <typename F>
auto PostgresConnection::guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const pqxx::broken_connection& e) {
        broken_ = true;
        h_->work.reset();
        throw SqlError(e.what(), true);
    } catch (const pqxx::in_doubt_error& e) {
        broken_ = true;
        h_->work.reset();
        throw SqlError(e.what(), true);
    } catch (const pqxx::sql_error& e) {
        // Serialisation failures and deadlocks are settled by trying again.
        const std::string& state = e.sqlstate();
        const bool transient = state == "40001" || state == "40P01" || state.rfind("08", 0) == 0 || state == "57P01" ||
                               state == "57P02" || state == "57P03";
        if (transient && state != "40001" && state != "40P01") broken_ = true;
        throw SqlError(e.what(), transient);
    } catch (const pqxx::failure& e) {
        broken_ = true;
        throw SqlError(e.what(), true);
    }
}

SqlResult PostgresConnection::exec(const std::string& sql, const std::vector<SqlParam>& params) {
    return guarded([&] {
        std::vector<std::string> values;
        values.reserve(params.size());
        for (const SqlParam& p : params) {
            switch (p.kind) {
            case SqlParam::Kind::Null: values.emplace_back(); break;
            case SqlParam::Kind::Int: values.push_back(std::to_string(p.i)); break;
            case SqlParam::Kind::Text: values.push_back(p.s); break;
            case SqlParam::Kind::Blob: values.push_back(hexBytea(p.s)); break;
            }
        }
        std::vector<const char*> pointers;
        pointers.reserve(params.size());
        for (size_t i = 0; i < params.size(); ++i)
            pointers.push_back(params[i].kind == SqlParam::Kind::Null ? nullptr : values[i].c_str());

        auto [it, fresh] = h_->prepared.try_emplace(sql);
        if (fresh) {
            it->second = "s" + std::to_string(++h_->names);
            try {
                h_->connection->prepare(it->second, sql);
            } catch (...) {
                h_->prepared.erase(it);
                throw;
            }
        }
        const std::string& name = it->second;
        pqxx::result r;
        if (h_->work) {
            r = h_->work->exec_prepared(name, pqxx::prepare::make_dynamic_params(pointers));
        } else {
            // Outside a transaction each statement commits on its own: a read
            // needs no BEGIN and COMMIT around it.
            pqxx::nontransaction once(*h_->connection);
            r = once.exec_prepared(name, pqxx::prepare::make_dynamic_params(pointers));
        }
        SqlResult out;
        out.affected = static_cast<int64_t>(r.affected_rows());
        const auto columns = r.columns();
        std::vector<bool> bytea(columns);
        for (pqxx::row::size_type c = 0; c < columns; ++c) bytea[c] = r.column_type(c) == kByteaOid;
        out.rows.reserve(r.size());
        for (const auto& row : r) {
            SqlRow o;
            o.cols.reserve(columns);
            for (pqxx::row::size_type c = 0; c < columns; ++c) {
                const auto& f = row[c];
                if (f.is_null())
                    o.cols.emplace_back(std::nullopt);
                else if (bytea[c])
                    o.cols.emplace_back(unhexBytea(f.c_str(), f.size()));
                else
                    o.cols.emplace_back(std::string(f.c_str(), f.size()));
            }
            out.rows.push_back(std::move(o));
        }
        return out;
    });
}

void PostgresConnection::begin(bool write) {
    // Under READ COMMITTED every statement sees its own snapshot, inside a
    // transaction or not: a reading one gains nothing from BEGIN and COMMIT
    // but two round trips.
    if (!write) return;
    guarded([&] { h_->work = std::make_unique<pqxx::work>(*h_->connection); });
}

void PostgresConnection::commit() {
    guarded([&] {
        if (!h_->work) return;
        auto w = std::move(h_->work);
        w->commit();
    });
}

void PostgresConnection::rollback() {
    try {
        if (h_->work) h_->work->abort();
    } catch (...) {
        broken_ = true;
    }
    h_->work.reset();
}
