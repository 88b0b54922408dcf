#include "server/store/SqlConnection.h"

#include <charconv>

#include "server/store/PostgresConnection.h"
#include "server/store/SqliteConnection.h"

const std::string& SqlRow::text(size_t c) const {
    const auto& v = cols.at(c);
    if (!v) throw SqlError("unexpected null in column " + std::to_string(c), false);
    return *v;
}

int64_t SqlRow::integer(size_t c) const {
    const std::string& t = text(c);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        throw SqlError("not an integer in column " + std::to_string(c), false);
    return v;
}

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

std::unique_ptr<SqlConnection> openSqlConnection(const std::string& url) {
    if (startsWith(url, "sqlite:")) return std::make_unique<SqliteConnection>(url.substr(7));
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://"))
        return std::make_unique<PostgresConnection>(url);
    throw SqlError("a database is sqlite:PATH or postgresql://...", false);
}

std::string describeDatabase(const std::string& url) {
    if (startsWith(url, "sqlite:")) return url;
    // postgresql://user:password@host/db: the password stays out of logs.
    std::string out = url;
    size_t scheme = out.find("://");
    size_t at = out.find('@', scheme == std::string::npos ? 0 : scheme + 3);
    if (scheme != std::string::npos && at != std::string::npos) {
        size_t colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    size_t q = out.find('?');
    if (q != std::string::npos && out.find("password", q) != std::string::npos) out = out.substr(0, q) + "?***";
    return out;
}
