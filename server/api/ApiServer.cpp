#include "server/api/ApiServer.h"

#include <httplib.h>
#include <json/json.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <thread>

#include "server/core/Base64.h"
#include "server/core/Log.h"
#include "server/core/PlayerName.h"
#include "server/core/Secrets.h"

namespace {

constexpr size_t kBodyCap = 16 * 1024;
// A replay file holds at most 2 MiB (an hour of frames); its base64 and the
// rest of the body fit in 3.
constexpr size_t kRunBodyCap = 3 * 1024 * 1024;
constexpr size_t kReplayCap = 2 * 1024 * 1024;
constexpr int64_t kCountMax = 9999999;
constexpr int64_t kInviteLifeMs = 10 * 60 * 1000;
const char* kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// A failure the handler answers with its own status and error code.
struct ApiError {
    int status;
    std::string error;
    std::string message;
    int retryAfter = 0;  // seconds, for a 429
};

void spend(RateLimiter& limiter, const std::string& key, const char* what) {
    if (!limiter.take(key)) throw ApiError{429, "rate-limited", what, limiter.retryAfter(key)};
}

std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

int64_t parseId(const std::string& text) {
    int64_t v = 0;
    if (text.empty() || text.size() > 18 || text[0] == '0') return 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

std::optional<int64_t> jsonInteger(const Json::Value& v, int64_t lo, int64_t hi) {
    if (!v.isIntegral() || v.isBool()) return std::nullopt;
    if (v.isUInt64() && !v.isInt64()) return std::nullopt;
    const int64_t n = v.asInt64();
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

Json::Value playerJson(const Player& p) {
    Json::Value v(Json::objectValue);
    v["id"] = std::to_string(p.id);
    v["name"] = p.name;
    v["country"] = p.country;
    v["race_wins"] = Json::Int64(p.raceWins);
    v["race_losses"] = Json::Int64(p.raceLosses);
    return v;
}

Json::Value entryJson(const BoardEntry& e) {
    Json::Value v(Json::objectValue);
    v["rank"] = Json::Int64(e.rank);
    v["player"] = std::to_string(e.player);
    v["name"] = e.name;
    v["country"] = e.country;
    v["value"] = Json::Int64(e.value);
    v["run"] = e.run ? Json::Value(std::to_string(*e.run)) : Json::Value();
    return v;
}

Json::Value recordJson(const CloudRecord& r) {
    Json::Value v(Json::objectValue);
    v["wins"] = Json::Int64(r.wins);
    v["losses"] = Json::Int64(r.losses);
    Json::Value codes(Json::arrayValue);
    for (int bit = 0; bit < kAchievementBits; ++bit)
        if (r.achievements & (1u << bit)) codes.append(achievementCode(bit));
    v["achievements"] = codes;
    return v;
}

}  // namespace

struct ApiServer::Context {
    const httplib::Request& req;
    httplib::Response& res;
    std::optional<Player> player;
    Json::Value body;

    void answer(int status, const Json::Value& v) {
        res.status = status;
        res.set_content(compact(v), "application/json");
    }
    // The body as a JSON object, within `cap` bytes.
    const Json::Value& object(size_t cap = kBodyCap) {
        if (req.body.size() > cap) throw ApiError{413, "too-large", "the body is too large"};
        Json::CharReaderBuilder b;
        b["collectComments"] = false;
        b["allowComments"] = false;
        b["strictRoot"] = true;
        b["rejectDupKeys"] = true;
        b["failIfExtra"] = true;
        b["stackLimit"] = 16;
        std::unique_ptr<Json::CharReader> reader(b.newCharReader());
        std::string errors;
        bool parsed = false;
        try {
            parsed = reader->parse(req.body.data(), req.body.data() + req.body.size(), &body, &errors);
        } catch (const Json::Exception&) {
            // Nested deeper than the stack limit.
        }
        if (!parsed || !body.isObject()) throw ApiError{400, "bad-request", "the body is not a JSON object"};
        return body;
    }
    const Player& me() const { return *player; }
};

ApiServer::ApiServer(Store& store, RunVerifier* verifier, Metrics& metrics, ApiOptions options)
    : store_(store),
      verifier_(verifier),
      metrics_(metrics),
      options_(std::move(options)),
      perAddress_(options_.addressRate, options_.addressBurst),
      perAddressCreate_(options_.createRate, options_.createBurst),
      perPlayerSubmit_(options_.submitRate, options_.submitBurst),
      perPlayerMatch_(options_.matchRate, options_.matchBurst) {
    if (!options_.tlsCertificate.empty())
        server_ = std::make_unique<httplib::SSLServer>(options_.tlsCertificate.c_str(), options_.tlsKey.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    const int threads = std::max(1, options_.threads);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server_->set_payload_max_length(kRunBodyCap);
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    // An idle client lets its thread go soon.
    server_->set_keep_alive_max_count(100);
    server_->set_keep_alive_timeout(3);
    server_->set_tcp_nodelay(true);
    // cpp-httplib listens with a backlog of 5: clients that connect at once
    // (a restart, a crowd back online) beyond that are left waiting for a
    // time-out. The socket is noted here and listened on again, deeper,
    // once bound.
    server_->set_socket_options([this](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    routes();
}

ApiServer::~ApiServer() { stop(); }

bool ApiServer::bind(const std::string& host, int port, std::string* error) {
    if (!server_->is_valid()) {
        if (error) *error = "cannot use the TLS certificate or key";
        return false;
    }
    if (options_.tlsCertificate.empty() && !isLoopback(host) && host != "localhost") {
        if (error) *error = "plain HTTP only on a loopback address: give --tls-cert and --tls-key";
        return false;
    }
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
        if (port_ <= 0) {
            if (error) *error = "cannot listen on " + host;
            return false;
        }
    } else {
        if (!server_->bind_to_port(host, port)) {
            if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
            return false;
        }
        port_ = port;
    }
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    return true;
}

void ApiServer::serve() { server_->listen_after_bind(); }

void ApiServer::waitUntilServing() {
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ApiServer::stop() {
    if (server_) server_->stop();
}

void ApiServer::handle(const httplib::Request& req, httplib::Response& res, bool authenticated,
                       void (ApiServer::*handler)(Context&)) {
    const auto started = std::chrono::steady_clock::now();
    Context c{req, res, std::nullopt, Json::Value()};
    try {
        if (authenticated) {
            // "Bearer ID.SECRET"; any doubt is the same 401.
            const std::string header = req.get_header_value("Authorization");
            const size_t dot = header.find('.');
            int64_t id = 0;
            std::string secret;
            if (header.rfind("Bearer ", 0) == 0 && dot != std::string::npos) {
                id = parseId(header.substr(7, dot - 7));
                secret = header.substr(dot + 1);
            }
            if (id > 0 && isLowerHex(secret, 64)) c.player = store_.player(id);
            if (!c.player || !sameSecret(sha256Hex(secret), c.player->secretHash)) {
                c.player.reset();
                res.status = 401;
                res.set_content("{\"error\":\"unauthorized\"}", "application/json");
            }
        }
        if (!authenticated || c.player) (this->*handler)(c);
    } catch (const ApiError& e) {
        Json::Value v(Json::objectValue);
        v["error"] = e.error;
        v["message"] = e.message;
        c.answer(e.status, v);
        if (e.status == 429) {
            ++metrics_.rateLimited;
            res.set_header("Retry-After", std::to_string(std::max(1, e.retryAfter)));
        }
    } catch (const StoreUnavailable& e) {
        logEvent("warn", "store-unavailable", {{"why", e.what()}});
        Json::Value v(Json::objectValue);
        v["error"] = "unavailable";
        v["message"] = "the database cannot be reached";
        c.answer(503, v);
    } catch (const std::exception& e) {
        logEvent("error", "request-failed", {{"path", req.path}, {"why", e.what()}});
        Json::Value v(Json::objectValue);
        v["error"] = "internal";
        v["message"] = "the server failed";
        c.answer(500, v);
    }
    metrics_.countRequest(res.status);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    logEvent("info", "request",
             {{"method", req.method},
              {"path", req.path},
              {"status", res.status},
              {"ms", ms},
              {"player", c.player ? c.player->id : int64_t(0)},
              {"address", req.remote_addr}});
}

void ApiServer::routes() {
    httplib::Server& s = *server_;
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (perAddress_.take(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
        ++metrics_.rateLimited;
        metrics_.countRequest(429);
        res.status = 429;
        res.set_header("Retry-After", std::to_string(perAddress_.retryAfter(req.remote_addr)));
        res.set_content("{\"error\":\"rate-limited\",\"message\":\"too many requests\"}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* error = res.status == 404 ? "not-found" : res.status == 413 ? "too-large" : "bad-request";
        res.set_content(std::string("{\"error\":\"") + error + "\",\"message\":\"\"}", "application/json");
    });

    auto route = [this](bool authenticated, void (ApiServer::*handler)(Context&)) {
        return [this, authenticated, handler](const httplib::Request& req, httplib::Response& res) {
            handle(req, res, authenticated, handler);
        };
    };
    s.Post("/v1/players", route(false, &ApiServer::createPlayer));
    s.Get("/v1/me", route(true, &ApiServer::me));
    s.Patch("/v1/me", route(true, &ApiServer::patchMe));
    s.Post("/v1/runs", route(true, &ApiServer::submitRun));
    s.Get(R"(/v1/runs/([0-9]{1,18}))", route(true, &ApiServer::runPage));
    s.Get(R"(/v1/boards/([a-z0-9-]{1,16}))", route(true, &ApiServer::boardPage));
    s.Get("/v1/me/record", route(true, &ApiServer::getRecord));
    s.Put("/v1/me/record", route(true, &ApiServer::putRecord));
    s.Post("/v1/match/quick", route(true, &ApiServer::quickMatch));
    s.Get("/v1/match", route(true, &ApiServer::pollMatch));
    s.Delete("/v1/match", route(true, &ApiServer::leaveMatch));
    s.Post("/v1/invites", route(true, &ApiServer::createInvite));
    s.Post("/v1/invites/join", route(true, &ApiServer::joinInvite));

    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        const bool ok = store_.healthy();
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "{\"status\":\"ok\"}" : "{\"status\":\"unavailable\"}", "application/json");
    });
    s.Get("/metrics", [this](const httplib::Request& req, httplib::Response& res) {
        if (!options_.publicMetrics && !isLoopback(req.remote_addr)) {
            res.status = 404;
            return;
        }
        int64_t queue = -1;
        try {
            queue = store_.queueLength();
        } catch (const std::exception&) {
            // The page still tells everything else while the database is away.
        }
        res.set_content(metrics_.render(queue), "text/plain; version=0.0.4");
    });
}

void ApiServer::createPlayer(Context& c) {
    const Json::Value& body = c.object();
    spend(perAddressCreate_, c.req.remote_addr, "too many new players from this address");
    std::string name;
    if (body.isMember("name")) {
        if (!body["name"].isString()) throw ApiError{400, "bad-request", "name is a string"};
        auto n = normalisedPlayerName(body["name"].asString());
        if (!n) throw ApiError{422, "invalid-name", "the name is not allowed"};
        name = *n;
    }
    std::string country;
    if (body.isMember("country")) {
        if (!body["country"].isString()) throw ApiError{400, "bad-request", "country is a string"};
        country = normalisedCountry(body["country"].asString());
    }
    const std::string secret = randomHex(32);
    NewPlayer p = store_.createPlayer(sha256Hex(secret), name, country);
    Json::Value v(Json::objectValue);
    v["id"] = std::to_string(p.id);
    v["secret"] = secret;
    v["name"] = p.name;
    v["country"] = country;
    c.answer(201, v);
    logEvent("info", "player-created", {{"player", p.id}});
}

void ApiServer::me(Context& c) { c.answer(200, playerJson(c.me())); }

void ApiServer::patchMe(Context& c) {
    const Json::Value& body = c.object();
    std::optional<std::string> name, country;
    if (body.isMember("name")) {
        if (!body["name"].isString()) throw ApiError{400, "bad-request", "name is a string"};
        name = normalisedPlayerName(body["name"].asString());
        if (!name) throw ApiError{422, "invalid-name", "the name is not allowed"};
    }
    if (body.isMember("country")) {
        if (!body["country"].isString()) throw ApiError{400, "bad-request", "country is a string"};
        country = normalisedCountry(body["country"].asString());
    }
    store_.updatePlayer(c.me().id, name, country);
    Player p = c.me();
    if (name) p.name = *name;
    if (country) p.country = *country;
    c.answer(200, playerJson(p));
}

void ApiServer::submitRun(Context& c) {
    const Json::Value& body = c.object(kRunBodyCap);
    const Json::Value& sub = body["submission"];
    const Json::Value& rep = body["replay"];
    if (!sub.isString() || !isLowerHex(sub.asString(), 32))
        throw ApiError{400, "bad-request", "submission is 32 lower-case hex digits"};
    if (!rep.isString()) throw ApiError{400, "bad-request", "replay is a base64 string"};
    std::optional<std::string> replay = base64Decode(rep.asString(), kReplayCap);
    if (!replay || replay->empty()) throw ApiError{400, "bad-request", "replay is not base64 of at most 2 MiB"};
    const std::string submission = sub.asString();
    const std::string hash = sha256Hex(*replay);
    const int64_t player = c.me().id;

    auto answerStored = [&](const StoredAnswer& stored, bool repeat) {
        if (!sameSecret(stored.replayHash, hash))
            throw ApiError{409, "conflict", "this submission id was used for another replay"};
        c.res.status = stored.status;
        // The stored answer is a JSON object the server wrote itself: an
        // accepted one gains its "repeat" member without being read again.
        std::string body = stored.body;
        if (stored.status == 200 && body.size() >= 2 && body.front() == '{')
            body.insert(1, std::string("\"repeat\":") + (repeat ? "true" : "false") + (body.size() > 2 ? "," : ""));
        c.res.set_content(body, "application/json");
    };
    if (auto stored = store_.submission(player, submission)) return answerStored(*stored, true);
    spend(perPlayerSubmit_, std::to_string(player), "too many submissions");
    // A server without level files cannot re-play: the client keeps the run.
    if (!verifier_) throw ApiError{503, "unavailable", "runs cannot be verified on this server"};

    Verification v = verifier_->verify(*replay);
    if (!v.verified) {
        ++metrics_.runsRefused;
        logEvent("info", "run-refused", {{"player", player}, {"reason", v.reason}});
        Json::Value refusal(Json::objectValue);
        refusal["error"] = "replay-refused";
        refusal["reason"] = v.reason;
        refusal["message"] = "the replay does not verify";
        return answerStored(store_.recordRefusal(player, submission, hash, 422, compact(refusal)), false);
    }
    ++metrics_.runsVerified;
    StoredAnswer stored = store_.recordRun(player, submission, hash, v.run, *replay, [&](const RunOutcome& o) {
        Json::Value a(Json::objectValue);
        a["submission"] = submission;
        a["mode"] = runModeName(v.run.mode);
        a["level"] = v.run.level;
        a["value"] = Json::Int64(v.run.value);
        a["run"] = std::to_string(o.run);
        Json::Value boards(Json::arrayValue);
        for (const BoardPlace& p : o.places) {
            Json::Value b(Json::objectValue);
            b["board"] = p.board;
            b["value"] = Json::Int64(p.value);
            b["best"] = p.best;
            b["rank"] = Json::Int64(p.rank);
            boards.append(b);
        }
        a["boards"] = boards;
        return compact(a);
    });
    answerStored(stored, false);
}

void ApiServer::boardPage(Context& c) {
    std::optional<BoardKey> board = boardFromName(c.req.matches[1]);
    if (!board) throw ApiError{404, "not-found", "no such board"};
    int limit = 100;
    if (c.req.has_param("limit")) {
        const std::string text = c.req.get_param_value("limit");
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
        if (ec != std::errc() || end != text.data() + text.size() || limit < 1 || limit > 100)
            throw ApiError{400, "bad-request", "limit is 1 to 100"};
    }
    BoardView view = store_.board(*board, limit, c.me().id);
    Json::Value v(Json::objectValue);
    v["board"] = board->name;
    v["order"] = board->ascending ? "ascending" : "descending";
    v["players"] = Json::Int64(view.players);
    Json::Value top(Json::arrayValue), around(Json::arrayValue);
    for (const BoardEntry& e : view.top) top.append(entryJson(e));
    for (const BoardEntry& e : view.around) around.append(entryJson(e));
    v["top"] = top;
    v["me"] = view.me ? entryJson(*view.me) : Json::Value();
    v["around"] = around;
    c.answer(200, v);
}

void ApiServer::runPage(Context& c) {
    std::optional<StoredRun> run = store_.run(parseId(c.req.matches[1]));
    if (!run) throw ApiError{404, "not-found", "no such run"};
    Json::Value v(Json::objectValue);
    v["run"] = std::to_string(run->run);
    v["player"] = std::to_string(run->player);
    v["name"] = run->name;
    v["mode"] = runModeName(run->mode);
    v["level"] = run->level;
    v["value"] = Json::Int64(run->value);
    v["replay"] = base64Encode(run->replay);
    c.answer(200, v);
}

void ApiServer::getRecord(Context& c) { c.answer(200, recordJson(store_.cloudRecord(c.me().id))); }

void ApiServer::putRecord(Context& c) {
    const Json::Value& body = c.object();
    CloudRecord r;
    auto wins = jsonInteger(body["wins"], 0, kCountMax), losses = jsonInteger(body["losses"], 0, kCountMax);
    if (!wins || !losses) throw ApiError{400, "bad-request", "wins and losses are 0 to 9999999"};
    r.wins = *wins;
    r.losses = *losses;
    const Json::Value& codes = body["achievements"];
    if (!codes.isArray() || codes.size() > 64) throw ApiError{400, "bad-request", "achievements is a list of codes"};
    for (const Json::Value& code : codes) {
        auto n = jsonInteger(code, 0, 1000);
        std::optional<int> bit = n ? achievementBit(static_cast<int>(*n)) : std::nullopt;
        if (!bit) throw ApiError{400, "bad-request", "an achievement code is 30 to 51 or 109 to 114"};
        r.achievements |= 1u << *bit;
    }
    c.answer(200, recordJson(store_.mergeCloudRecord(c.me().id, r)));
}

void ApiServer::answerMatch(Context& c, const MatchState& state) {
    Json::Value v(Json::objectValue);
    switch (state.kind) {
    case MatchState::Kind::None: v["state"] = "none"; break;
    case MatchState::Kind::Waiting: v["state"] = "waiting"; break;
    case MatchState::Kind::Inviting:
        v["state"] = "inviting";
        v["code"] = state.code;
        break;
    case MatchState::Kind::Paired: {
        const Pairing& p = state.pairing;
        const bool host = p.host == c.me().id;
        std::optional<Player> other = store_.player(host ? p.join : p.host);
        if (!other) throw std::runtime_error("a pairing names a player who does not exist");
        v["state"] = "paired";
        v["pairing"] = std::to_string(p.id);
        v["role"] = host ? "host" : "join";
        v["dark"] = p.dark;
        Json::Value relay(Json::objectValue);
        relay["host"] = p.relayHost;
        relay["port"] = p.relayPort;
        v["relay"] = relay;
        v["ticket"] = relayTicket(p.id, host, c.me().secretHash);
        v["opponent"] = playerJson(*other);
        break;
    }
    }
    c.answer(200, v);
}

namespace {
bool readDark(const Json::Value& body) {
    if (!body.isMember("dark")) return false;
    if (!body["dark"].isBool()) throw ApiError{400, "bad-request", "dark is true or false"};
    return body["dark"].asBool();
}
}  // namespace

void ApiServer::quickMatch(Context& c) {
    const bool dark = readDark(c.object());
    spend(perPlayerMatch_, std::to_string(c.me().id), "too many match requests");
    answerMatch(c, store_.quickMatch(c.me().id, dark, options_.relay));
}

void ApiServer::pollMatch(Context& c) {
    spend(perPlayerMatch_, std::to_string(c.me().id), "too many match requests");
    answerMatch(c, store_.matchState(c.me().id, options_.relay));
}

void ApiServer::leaveMatch(Context& c) {
    store_.leaveMatch(c.me().id);
    c.res.status = 204;
}

void ApiServer::createInvite(Context& c) {
    const bool dark = readDark(c.object());
    spend(perPlayerMatch_, std::to_string(c.me().id), "too many match requests");
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string code;
        for (int i = 0; i < 6; ++i) code.push_back(kCodeAlphabet[randomBelow(32)]);
        if (store_.createInvite(c.me().id, code, dark, kInviteLifeMs)) {
            Json::Value v(Json::objectValue);
            v["code"] = code;
            v["expires_in"] = Json::Int64(kInviteLifeMs / 1000);
            return c.answer(201, v);
        }
    }
    throw std::runtime_error("no free invitation code after eight draws");
}

void ApiServer::joinInvite(Context& c) {
    const Json::Value& body = c.object();
    if (!body["code"].isString()) throw ApiError{400, "bad-request", "code is a string"};
    // Guessing codes costs the same as any match request.
    spend(perPlayerMatch_, std::to_string(c.me().id), "too many match requests");
    std::string code = body["code"].asString();
    for (char& ch : code)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    const bool wellFormed = code.size() == 6 && code.find_first_not_of(kCodeAlphabet) == std::string::npos;
    std::optional<Pairing> p = wellFormed ? store_.joinInvite(code, c.me().id, options_.relay) : std::nullopt;
    if (!p) throw ApiError{404, "not-found", "no such invitation"};
    MatchState state;
    state.kind = MatchState::Kind::Paired;
    state.pairing = *p;
    answerMatch(c, state);
}
