#include "desktop/online/OnlineAccount.h"

#include <sys/stat.h>

#include <cctype>
#include <sstream>
#include <utility>

#include "desktop/platform/PlatformStore.h"
#include "engine/Files.h"

namespace {

constexpr size_t kSecretDigits = 64;
constexpr size_t kMaxIdDigits = 19;

bool allDigits(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return !s.empty();
}

bool allHex(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isdigit(c) && (c < 'a' || c > 'f')) return false;
    return true;
}

}  // namespace

OnlineAccount::OnlineAccount(OnlineClient& client, PlatformStore& store) : client_(client), store_(store) {}

const std::string& OnlineAccount::playerId() const {
    static const std::string none;
    return identity_ ? identity_->id : none;
}

std::string OnlineAccount::storeKey() const { return "online_account:" + client_.server(); }

void OnlineAccount::guardStore() {
    // The store holds a secret: its owner alone may read it, nor its
    // write-ahead log, where the secret lands first.
    if (store_.path().empty()) return;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) ::chmod((store_.path() + side).c_str(), 0600);
}

void OnlineAccount::load() {
    identity_ = parseCode(store_.getSetting(storeKey()));
    if (identity_) guardStore();
    client_.setCredentials(identity_ ? identity_->id : "", identity_ ? identity_->secret : "");
}

void OnlineAccount::keep(const Identity& identity) {
    identity_ = identity;
    guardStore();
    store_.setSetting(storeKey(), identity.id + "." + identity.secret);
    client_.setCredentials(identity.id, identity.secret);
}

std::optional<OnlineAccount::Identity> OnlineAccount::parseCode(const std::string& typed) {
    std::string code;
    for (unsigned char c : typed) {
        if (c == ' ' || c == '-' || c == '\n' || c == '\r' || c == '\t') continue;
        code += static_cast<char>(std::tolower(c));
    }
    const size_t dot = code.find('.');
    if (dot == std::string::npos) return std::nullopt;
    Identity id{code.substr(0, dot), code.substr(dot + 1)};
    if (!allDigits(id.id) || id.id.size() > kMaxIdDigits || id.secret.size() != kSecretDigits || !allHex(id.secret))
        return std::nullopt;
    return id;
}

std::string OnlineAccount::shownCode(const std::string& code) {
    const size_t dot = code.find('.');
    if (dot == std::string::npos) return code;
    std::string out = code.substr(0, dot + 1);
    for (size_t i = dot + 1; i < code.size(); i += 8) {
        if (i > dot + 1) out += ' ';
        out += code.substr(i, 8);
    }
    return out;
}

bool OnlineAccount::writeTransferFile(const std::string& path, const std::string& code, const std::string& server) {
    if (!parseCode(code)) return false;
    const std::string text = "Lumivale account for " + server + "\n" + code + "\n";
    return lv::Files::writeAtomic(path, text.data(), text.size(), 0600);
}

std::optional<std::string> OnlineAccount::readTransferFile(const std::string& path) {
    auto bytes = lv::Files::readRegularFile(path, 4096);
    if (!bytes) return std::nullopt;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);)
        if (parseCode(line)) return line;
    return std::nullopt;
}

std::string OnlineAccount::transferCode() const { return identity_ ? identity_->id + "." + identity_->secret : ""; }

void OnlineAccount::create(const std::string& name, const std::string& country, std::function<void(Result)> done) {
    Json::Value body(Json::objectValue);
    body["name"] = name;
    if (!country.empty()) body["country"] = country;
    client_.call("POST", "/v1/players", &body, false, [this, done = std::move(done)](const OnlineClient::Answer& a) {
        using Kind = OnlineClient::Answer::Kind;
        if (a.kind == Kind::Ok) {
            const Json::Value& id = a.body["id"];
            const Json::Value& secret = a.body["secret"];
            std::optional<Identity> made;
            if (id.isString() && secret.isString()) made = parseCode(id.asString() + "." + secret.asString());
            if (!made) return done(Result::NoAccount);
            keep(*made);
            return done(Result::SignedIn);
        }
        if (a.kind == Kind::Refused && a.error == "invalid-name") return done(Result::BadName);
        if (a.kind == Kind::RateLimited) return done(Result::RateLimited);
        done(Result::NoAccount);
    });
}

void OnlineAccount::signIn(const std::string& name, const std::string& country, std::function<void(Result)> done) {
    if (!identity_) return create(name, country, std::move(done));
    client_.call("GET", "/v1/me", nullptr, true,
                 [this, name, country, done = std::move(done)](const OnlineClient::Answer& a) {
                     using Kind = OnlineClient::Answer::Kind;
                     switch (a.kind) {
                     case Kind::Ok: return done(Result::SignedIn);
                     case Kind::Unauthorized:
                         // The service no longer knows this account.
                         identity_.reset();
                         client_.setCredentials("", "");
                         return create(name, country, done);
                     case Kind::RateLimited: return done(Result::RateLimited);
                     case Kind::Refused:
                     case Kind::Offline: return done(Result::Offline);
                     }
                 });
}

void OnlineAccount::rename(const std::string& name, std::function<void(Result)> done) {
    if (!identity_) return done(Result::NoAccount);
    Json::Value body(Json::objectValue);
    body["name"] = name;
    client_.call("PATCH", "/v1/me", &body, true, [done = std::move(done)](const OnlineClient::Answer& a) {
        using Kind = OnlineClient::Answer::Kind;
        if (a.kind == Kind::Ok) return done(Result::SignedIn);
        if (a.kind == Kind::Refused && a.error == "invalid-name") return done(Result::BadName);
        if (a.kind == Kind::RateLimited) return done(Result::RateLimited);
        done(Result::Offline);
    });
}

void OnlineAccount::importCode(const std::string& code, std::function<void(Result, const std::string&)> done) {
    const std::optional<Identity> given = parseCode(code);
    if (!given) return done(Result::BadCode, "");
    // Asked with the code's own secret; the account in use stays until the
    // service has taken the new one.
    client_.callAs(given->id, given->secret, "GET", "/v1/me", nullptr,
                   [this, given = *given, done = std::move(done)](const OnlineClient::Answer& a) {
                       using Kind = OnlineClient::Answer::Kind;
                       if (a.kind == Kind::Ok) {
                           keep(given);
                           const Json::Value& name = a.body["name"];
                           return done(Result::SignedIn, name.isString() ? name.asString() : "");
                       }
                       if (a.kind == Kind::Unauthorized) return done(Result::BadCode, "");
                       if (a.kind == Kind::RateLimited) return done(Result::RateLimited, "");
                       done(Result::Offline, "");
                   });
}
