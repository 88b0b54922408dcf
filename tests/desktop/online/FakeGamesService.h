// A games service of the test's own on 127.0.0.1, speaking the contract of
// docs/ONLINE.md as far as the client's tests need it, with knobs for what a
// real service does now and then: be down (503), refuse replays (422), ask
// the client to wait (429). The end-to-end tests use the real lumivale-server;
// this one lets the client's own rules be tested one at a time.
//
//   FakeGamesService service;
//   client.setServer(service.url());
//   ... service.down = true; ... service.runPosts("0123...") ...
#pragma once

#include <httplib.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class FakeGamesService {
public:
    struct Player {
        std::string secret, name, country;
        int wins = 0, losses = 0;
        std::set<int> achievements;
    };

    std::atomic<bool> down{false};
    std::atomic<bool> refuseReplays{false};
    std::atomic<int> rateLimitNext{0};   // answers 429 to this many requests
    std::atomic<int> loseRunAnswers{0};  // takes this many runs, then answers 503 as if lost
    std::string relayHost = "127.0.0.1";
    int relayPort = 47999;

    FakeGamesService() {
        // One request a connection: stopping need not wait for idle ones.
        server_.set_keep_alive_max_count(1);
        server_.set_pre_routing_handler([this](const httplib::Request& q, httplib::Response& a) {
            std::lock_guard<std::mutex> lock(mutex_);
            log_.push_back(q.method + " " + q.path);
            if (down) {
                reply(a, 503, R"({"error":"unavailable","message":"down"})");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (rateLimitNext > 0) {
                --rateLimitNext;
                a.set_header("Retry-After", "3");
                reply(a, 429, R"({"error":"rate-limited","message":"slow down"})");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.Post("/v1/players", [this](const httplib::Request& q, httplib::Response& a) { createPlayer(q, a); });
        server_.Get("/v1/me", [this](const httplib::Request& q, httplib::Response& a) { me(q, a); });
        server_.Patch("/v1/me", [this](const httplib::Request& q, httplib::Response& a) { rename(q, a); });
        server_.Post("/v1/runs", [this](const httplib::Request& q, httplib::Response& a) { run(q, a); });
        server_.Get(R"(/v1/boards/([a-z0-9-]+))",
                    [this](const httplib::Request& q, httplib::Response& a) { board(q, a); });
        server_.Get(R"(/v1/runs/([0-9]+))",
                    [this](const httplib::Request& q, httplib::Response& a) { storedRun(q, a); });
        server_.Get("/v1/me/record", [this](const httplib::Request& q, httplib::Response& a) { record(q, a, false); });
        server_.Put("/v1/me/record", [this](const httplib::Request& q, httplib::Response& a) { record(q, a, true); });
        server_.Post("/v1/match/quick", [this](const httplib::Request& q, httplib::Response& a) { quick(q, a); });
        server_.Get("/v1/match", [this](const httplib::Request& q, httplib::Response& a) { match(q, a); });
        server_.Delete("/v1/match", [this](const httplib::Request& q, httplib::Response& a) { leave(q, a); });
        server_.Post("/v1/invites", [this](const httplib::Request& q, httplib::Response& a) { invite(q, a); });
        server_.Post("/v1/invites/join", [this](const httplib::Request& q, httplib::Response& a) { join(q, a); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeGamesService() {
        server_.stop();
        thread_.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // What came in, "METHOD /path" each.
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    int count(const std::string& line) {
        int n = 0;
        for (const auto& l : log()) n += l == line;
        return n;
    }
    // How often a submission was posted, and how many runs were counted.
    int runPosts(const std::string& submission) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = posts_.find(submission);
        return it == posts_.end() ? 0 : it->second;
    }
    int runsCounted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(runs_.size());
    }
    std::string lastReplay() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastReplay_;
    }
    Player player(const std::string& id) {
        std::lock_guard<std::mutex> lock(mutex_);
        return players_[id];
    }
    std::string addPlayer(const std::string& name, const std::string& secret) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = std::to_string(nextId_++);
        players_[id] = {secret, name, "", 0, 0, {}};
        return id;
    }
    void forgetPlayers() {
        std::lock_guard<std::mutex> lock(mutex_);
        players_.clear();
    }
    void setRecord(const std::string& id, int wins, int losses, std::set<int> achievements) {
        std::lock_guard<std::mutex> lock(mutex_);
        players_[id].wins = wins;
        players_[id].losses = losses;
        players_[id].achievements = std::move(achievements);
    }
    // The replay GET /v1/runs/RUN gives, in base64.
    void setRun(const std::string& run, const std::string& replayBase64) {
        std::lock_guard<std::mutex> lock(mutex_);
        storedRuns_[run] = replayBase64;
    }
    // The answer GET /v1/boards/NAME gives.
    void setBoard(const std::string& name, const std::string& json) {
        std::lock_guard<std::mutex> lock(mutex_);
        boards_[name] = json;
    }

private:
    static void reply(httplib::Response& a, int status, const std::string& body) {
        a.status = status;
        a.set_content(body, "application/json");
    }
    static std::string write(const Json::Value& v) {
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        return Json::writeString(w, v);
    }
    static bool read(const std::string& text, Json::Value& out) {
        Json::CharReaderBuilder b;
        std::unique_ptr<Json::CharReader> r(b.newCharReader());
        return r->parse(text.data(), text.data() + text.size(), &out, nullptr) && out.isObject();
    }
    // The player the Authorization header names, "" (and a 401 given) when none.
    std::string who(const httplib::Request& q, httplib::Response& a) {
        const std::string h = q.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        const size_t dot = h.find('.');
        if (h.rfind(prefix, 0) == 0 && dot != std::string::npos) {
            const std::string id = h.substr(prefix.size(), dot - prefix.size());
            auto it = players_.find(id);
            if (it != players_.end() && it->second.secret == h.substr(dot + 1)) return id;
        }
        reply(a, 401, R"({"error":"unauthorized"})");
        return "";
    }
    Json::Value meOf(const std::string& id) {
        Json::Value v;
        v["id"] = id;
        v["name"] = players_[id].name;
        v["country"] = players_[id].country;
        v["race_wins"] = players_[id].wins;
        v["race_losses"] = players_[id].losses;
        return v;
    }
    Json::Value pairing(const std::string& self, const std::string& other, bool host, bool dark) {
        Json::Value p;
        p["state"] = "paired";
        p["pairing"] = "41";
        p["role"] = host ? "host" : "join";
        p["dark"] = dark;
        p["relay"]["host"] = relayHost;
        p["relay"]["port"] = relayPort;
        p["ticket"] = std::string(host ? "a" : "b") + std::string(31, '0');
        p["opponent"]["id"] = other;
        p["opponent"]["name"] = players_[other].name;
        p["opponent"]["country"] = "";
        p["opponent"]["race_wins"] = 0;
        p["opponent"]["race_losses"] = 0;
        (void)self;
        return p;
    }

    void createPlayer(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        Json::Value body;
        if (!read(q.body, body)) return reply(a, 400, R"({"error":"bad-request"})");
        const std::string name = body["name"].isString() ? body["name"].asString() : "";
        if (name == "refused name") return reply(a, 422, R"({"error":"invalid-name","message":"no"})");
        const std::string id = std::to_string(nextId_++);
        std::string secret;
        for (int i = 0; i < 64; ++i) secret += "0123456789abcdef"[(nextId_ * 7 + i * 13) % 16];
        players_[id] = {secret,
                        name.empty() ? "Player " + id : name,
                        body["country"].isString() ? body["country"].asString() : "",
                        0,
                        0,
                        {}};
        Json::Value v = meOf(id);
        v["secret"] = secret;
        reply(a, 201, write(v));
    }
    void me(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (!id.empty()) reply(a, 200, write(meOf(id)));
    }
    void rename(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        Json::Value body;
        if (!read(q.body, body) || !body["name"].isString()) return reply(a, 400, R"({"error":"bad-request"})");
        players_[id].name = body["name"].asString();
        reply(a, 200, write(meOf(id)));
    }
    void run(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        Json::Value body;
        if (!read(q.body, body) || !body["submission"].isString() || !body["replay"].isString())
            return reply(a, 400, R"({"error":"bad-request"})");
        const std::string sub = body["submission"].asString();
        ++posts_[sub];
        lastReplay_ = body["replay"].asString();
        if (refuseReplays)
            return reply(a, 422, R"({"error":"replay-refused","reason":"the run leaves the maze at move 41"})");
        auto it = runs_.find(sub);
        if (it != runs_.end() && it->second != lastReplay_) return reply(a, 409, R"({"error":"conflict"})");
        const bool repeat = it != runs_.end();
        runs_[sub] = lastReplay_;
        if (loseRunAnswers > 0) {
            --loseRunAnswers;
            return reply(a, 503, R"({"error":"unavailable"})");
        }
        Json::Value v;
        v["submission"] = sub;
        v["repeat"] = repeat;
        v["mode"] = "time-attack";
        v["level"] = 734;
        v["value"] = 48210;
        v["run"] = "88";
        v["boards"] = Json::Value(Json::arrayValue);
        reply(a, 200, write(v));
    }
    void board(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (who(q, a).empty()) return;
        auto it = boards_.find(q.matches[1]);
        if (it != boards_.end()) return reply(a, 200, it->second);
        reply(a, 200, R"({"board":"x","order":"ascending","players":0,"top":[],"me":null,"around":[]})");
    }
    void storedRun(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (who(q, a).empty()) return;
        auto it = storedRuns_.find(q.matches[1]);
        if (it == storedRuns_.end()) return reply(a, 404, R"({"error":"not-found"})");
        reply(
            a, 200,
            R"({"run":")" + it->first + R"(","mode":"stage","level":7,"value":15230,"replay":")" + it->second + "\"}");
    }
    void record(const httplib::Request& q, httplib::Response& a, bool put) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        Player& p = players_[id];
        if (put) {
            Json::Value body;
            if (!read(q.body, body) || !body["wins"].isInt() || !body["losses"].isInt() ||
                !body["achievements"].isArray())
                return reply(a, 400, R"({"error":"bad-request"})");
            p.wins = std::max(p.wins, body["wins"].asInt());
            p.losses = std::max(p.losses, body["losses"].asInt());
            for (const auto& c : body["achievements"]) p.achievements.insert(c.asInt());
        }
        Json::Value v;
        v["wins"] = p.wins;
        v["losses"] = p.losses;
        v["achievements"] = Json::Value(Json::arrayValue);
        for (int c : p.achievements) v["achievements"].append(c);
        reply(a, 200, write(v));
    }
    void quick(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        Json::Value body;
        read(q.body, body);
        const bool dark = body["dark"].isBool() && body["dark"].asBool();
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (it->first != id && it->second == dark) {
                const std::string other = it->first;
                waiting_.erase(it);
                paired_[other] = pairing(other, id, true, dark);
                return reply(a, 200, write(pairing(id, other, false, dark)));
            }
        }
        waiting_.emplace_back(id, dark);
        reply(a, 200, R"({"state":"waiting"})");
    }
    void match(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        if (paired_.count(id)) return reply(a, 200, write(paired_[id]));
        for (const auto& w : waiting_)
            if (w.first == id) return reply(a, 200, R"({"state":"waiting"})");
        for (const auto& [code, inviter] : invites_)
            if (inviter == id) return reply(a, 200, R"({"state":"inviting","code":")" + code + "\"}");
        reply(a, 200, R"({"state":"none"})");
    }
    void leave(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        std::erase_if(waiting_, [&](const auto& w) { return w.first == id; });
        std::erase_if(invites_, [&](const auto& i) { return i.second == id; });
        a.status = 204;
    }
    void invite(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        const std::string code = "K7M2Q" + std::string(1, "XYZ"[invites_.size() % 3]);
        invites_[code] = id;
        reply(a, 201, R"({"code":")" + code + R"(","expires_in":600})");
    }
    void join(const httplib::Request& q, httplib::Response& a) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string id = who(q, a);
        if (id.empty()) return;
        Json::Value body;
        read(q.body, body);
        std::string code = body["code"].isString() ? body["code"].asString() : "";
        for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto it = invites_.find(code);
        if (it == invites_.end() || it->second == id) return reply(a, 404, R"({"error":"not-found"})");
        const std::string inviter = it->second;
        invites_.erase(it);
        paired_[inviter] = pairing(inviter, id, true, false);
        reply(a, 200, write(pairing(id, inviter, false, false)));
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::map<std::string, Player> players_;
    int nextId_ = 17;
    std::map<std::string, int> posts_;
    std::map<std::string, std::string> runs_;
    std::string lastReplay_;
    std::map<std::string, std::string> boards_;
    std::map<std::string, std::string> storedRuns_;
    std::vector<std::pair<std::string, bool>> waiting_;
    std::map<std::string, std::string> invites_;
    std::map<std::string, Json::Value> paired_;
};
