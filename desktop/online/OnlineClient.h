// The games service's JSON API (docs/ONLINE.md) over the engine's HTTP
// client: every call is answered later, on the frame loop, and never blocks
// a frame.
//
//   OnlineClient client;
//   std::string why;
//   if (!client.setServer("https://games.example.org", &why)) ... why ...
//   client.setCredentials("17", "9f2c...");
//   Json::Value body;
//   body["dark"] = false;
//   client.call("POST", "/v1/match/quick", &body, true, [](const OnlineClient::Answer& a) {
//       if (a.kind == OnlineClient::Answer::Kind::Ok) ... a.body["state"] ...
//   });
//
// A server is an https address, or plain http on this machine only
// (127.0.0.1, [::1], localhost: tests and a server of one's own). Answers
// come sorted: done; refused by the service (with its error word); the
// secret not taken (401); too many requests (with the wait it asks for);
// and offline, which is every failure to reach the service, a database it
// cannot reach (503), any status the contract does not list and any answer
// that is not the JSON object it promised. The secret goes in the
// Authorization header only and never into a log or an error text.
#pragma once

#include <json/json.h>

#include <functional>
#include <set>
#include <string>

#include "engine/Http.h"

class OnlineClient {
public:
    struct Answer {
        enum class Kind { Ok, Refused, Unauthorized, RateLimited, Offline };
        Kind kind = Kind::Offline;
        long status = 0;
        Json::Value body;    // the answer's object (null for 204 and failures)
        std::string error;   // the service's error word, or why it was not reached
        int retryAfter = 0;  // seconds, for RateLimited
    };
    using Done = std::function<void(const Answer&)>;

    // Answers of a run with its replay are the largest the service gives.
    static constexpr size_t kMaxAnswerBytes = 2u << 20;

    explicit OnlineClient(lv::Http& http = lv::Http::instance());
    ~OnlineClient();
    OnlineClient(const OnlineClient&) = delete;
    OnlineClient& operator=(const OnlineClient&) = delete;

    // "" names none. False, with the reason, for an address that is not an
    // https one (or http on this machine); the server is then none.
    bool setServer(const std::string& url, std::string* why = nullptr);
    bool hasServer() const { return !server_.empty(); }
    const std::string& server() const { return server_; }
    // The certificate authorities to trust instead of the system's (a test's).
    void setCaFile(const std::string& path) { caFile_ = path; }
    void setCredentials(const std::string& id, const std::string& secret);
    bool hasCredentials() const { return !id_.empty() && !secret_.empty(); }
    const std::string& playerId() const { return id_; }

    // `path` starts with "/v1/"; body nullptr sends none. The id is never 0.
    unsigned call(const std::string& method, const std::string& path, const Json::Value* body, bool authenticated,
                  Done done);
    // The same with another account's credentials (a transfer code being tried).
    unsigned callAs(const std::string& id, const std::string& secret, const std::string& method,
                    const std::string& path, const Json::Value* body, Done done);
    void cancel(unsigned id);
    void cancelAll();
    size_t pending() const { return open_.size(); }

    // How the last answer went: false after a failure to reach the service,
    // true after any answer of it; true before the first.
    bool isReachable() const { return reachable_; }

    // The answer a response gives (public for its tests).
    static Answer classify(const lv::HttpResponse& response);
    // Whether `url` may name the service, and the form kept (no trailing /).
    static bool checkServer(const std::string& url, std::string& kept, std::string* why);

private:
    lv::Http& http_;
    std::string server_;
    std::string caFile_;
    std::string id_;
    std::string secret_;
    std::set<unsigned> open_;
    bool reachable_ = true;
};
