#include "desktop/online/OnlineClient.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

namespace {

constexpr long kConnectTimeoutMs = 5000;
constexpr long kTimeoutMs = 20000;
constexpr int kDefaultRetryAfter = 5;
constexpr int kMaxRetryAfter = 3600;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// 127.0.0.0/8 written out: four numbers of at most three digits, the first 127.
bool isLoopbackIpv4(const std::string& host) {
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        size_t j = i;
        while (j < host.size() && std::isdigit(static_cast<unsigned char>(host[j]))) ++j;
        if (j == i || j - i > 3 || std::stoi(host.substr(i, j - i)) > 255) return false;
        if (parts == 0 && host.substr(i, j - i) != "127") return false;
        ++parts;
        if (j == host.size()) break;
        if (host[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4;
}

bool parseObject(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowSpecialFloats"] = false;
    builder["rejectDupKeys"] = true;
    builder["stackLimit"] = 64;
    builder["failIfExtra"] = true;
    builder["strictRoot"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &out, &errors) && out.isObject();
}

}  // namespace

OnlineClient::OnlineClient(lv::Http& http) : http_(http) {}

OnlineClient::~OnlineClient() { cancelAll(); }

bool OnlineClient::checkServer(const std::string& url, std::string& kept, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    const std::string low = lower(url);
    const bool https = low.rfind("https://", 0) == 0;
    const bool http = low.rfind("http://", 0) == 0;
    if (!https && !http) return refuse("the games service's address must begin with https://");
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return refuse("the games service's address holds a space or a control character");
    const size_t hostAt = https ? 8 : 7;
    const size_t hostEnd = url.find('/', hostAt);
    const std::string authority =
        url.substr(hostAt, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostAt);
    // A name and password in the address would be sent to whoever answers.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return refuse("the games service's address names no host, or names a user");
    if (url.find_first_of("?#") != std::string::npos) return refuse("the games service's address has a query");
    std::string host = lower(authority);
    if (host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else if (host.find(':') != std::string::npos) {
        host = host.substr(0, host.find(':'));
    }
    if (http && host != "localhost" && host != "[::1]" && !isLoopbackIpv4(host))
        return refuse("plain http is only for a games service on this computer; use https");
    kept = url;
    while (!kept.empty() && kept.back() == '/') kept.pop_back();
    return true;
}

bool OnlineClient::setServer(const std::string& url, std::string* why) {
    cancelAll();
    server_.clear();
    if (url.empty()) return true;
    std::string kept;
    if (!checkServer(url, kept, why)) return false;
    server_ = kept;
    return true;
}

void OnlineClient::setCredentials(const std::string& id, const std::string& secret) {
    id_ = id;
    secret_ = secret;
}

OnlineClient::Answer OnlineClient::classify(const lv::HttpResponse& r) {
    Answer a;
    a.status = r.status;
    using Kind = Answer::Kind;
    if (r.failure != lv::HttpResponse::Failure::None) {
        a.kind = Kind::Offline;
        a.error = r.error;
        return a;
    }
    const bool hasBody = !r.body.empty();
    Json::Value body;
    const bool json = hasBody && parseObject(r.body, body);
    auto word = [&] {
        const Json::Value& e = body["error"];
        return e.isString() ? e.asString() : std::string();
    };
    switch (r.status) {
    case 200:
    case 201:
        if (!json) {
            a.kind = Kind::Offline;
            a.error = "the games service answered something else than JSON";
            return a;
        }
        a.kind = Kind::Ok;
        a.body = std::move(body);
        return a;
    case 204: a.kind = Kind::Ok; return a;
    case 401:
        a.kind = Kind::Unauthorized;
        a.error = "unauthorized";
        return a;
    case 429: {
        a.kind = Kind::RateLimited;
        a.error = "rate-limited";
        const std::string after = r.header("retry-after");
        int seconds = kDefaultRetryAfter;
        if (!after.empty() && after.size() <= 6 &&
            std::all_of(after.begin(), after.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
            seconds = std::stoi(after);
        a.retryAfter = std::clamp(seconds, 1, kMaxRetryAfter);
        return a;
    }
    case 400:
    case 404:
    case 405:
    case 409:
    case 413:
    case 422:
        a.kind = Kind::Refused;
        a.error = json ? word() : "";
        if (a.error.empty()) a.error = "refused";
        if (json) a.body = std::move(body);
        return a;
    default:
        // 503 (its database is away) and anything the contract does not speak.
        a.kind = Kind::Offline;
        a.error = "the games service answered " + std::to_string(r.status);
        return a;
    }
}

unsigned OnlineClient::call(const std::string& method, const std::string& path, const Json::Value* body,
                            bool authenticated, Done done) {
    return authenticated ? callAs(id_, secret_, method, path, body, std::move(done))
                         : callAs("", "", method, path, body, std::move(done));
}

unsigned OnlineClient::callAs(const std::string& id, const std::string& secret, const std::string& method,
                              const std::string& path, const Json::Value* body, Done done) {
    lv::HttpRequest r;
    r.url = server_ + path;
    r.method = method;
    r.caFile = caFile_;
    r.connectTimeoutMs = kConnectTimeoutMs;
    r.timeoutMs = kTimeoutMs;
    r.maxBodyBytes = kMaxAnswerBytes;
    // An answer is the service's own; a redirect would carry the secret
    // elsewhere.
    r.maxRedirects = 0;
    r.headers.push_back("Accept: application/json");
    if (body) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        writer["emitUTF8"] = true;
        r.body = Json::writeString(writer, *body);
        r.headers.push_back("Content-Type: application/json");
    } else if (method != "GET") {
        r.body.clear();
    }
    if (!id.empty()) r.headers.push_back("Authorization: Bearer " + id + "." + secret);
    auto slot = std::make_shared<unsigned>(0);
    const unsigned request = http_.send(r, [this, slot, done = std::move(done)](const lv::HttpResponse& response) {
        open_.erase(*slot);
        Answer a = hasServer() ? classify(response) : Answer{};
        reachable_ = a.kind != Answer::Kind::Offline;
        if (done) done(a);
    });
    *slot = request;
    open_.insert(request);
    return request;
}

void OnlineClient::cancel(unsigned id) {
    if (open_.erase(id)) http_.cancel(id);
}

void OnlineClient::cancelAll() {
    for (unsigned id : open_) http_.cancel(id);
    open_.clear();
}
