// The HTTP API as a client sees it, on a server running in this process:
// secrets, names, what bodies may hold, runs and their verification,
// boards, the cloud record, matches, limits.
#include <httplib.h>

#include "game/maze/DarkStages.h"
#include "server/ServerApp.h"
#include "server/core/Log.h"
#include "server/core/ReplayVerifier.h"
#include "server/store/SqlConnection.h"
#include "tests/server/RouteReplay.h"
#include "tests/server/ServerTestSupport.h"

namespace {

class ApiTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        LV_REQUIRE_BACKEND(GetParam());
        setLogQuiet(true);
        db = std::make_unique<TestDatabase>(GetParam());
        start(options());
    }
    ServerOptions options() {
        ServerOptions o;
        o.database = db->url();
        o.listenPort = 0;
        o.relay.port = 0;
        o.api.threads = 8;
        o.dbConnections = 8;
        o.api.addressRate = 1000;
        o.api.addressBurst = 1000;
        o.api.createRate = 1000;
        o.api.createBurst = 1000;
        return o;
    }
    void start(const ServerOptions& o) {
        app.reset();
        app = std::make_unique<ServerApp>(o, &verifier);
        std::string error;
        ASSERT_TRUE(app->start(&error)) << error;
    }
    ApiClient client() { return ApiClient(app->apiPort()); }

    ReplayVerifier verifier{testLevels()};
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ServerApp> app;
};

TEST_P(ApiTest, OnlyTheRightSecretSignsIn) {
    ApiClient c = client();
    Json::Value me = c.createPlayer(R"({"name":"Mina","country":"kr"})");
    ASSERT_EQ(me["secret"].asString().size(), 64u);  // 256 bits
    const std::string id = me["id"].asString(), secret = me["secret"].asString();
    std::string otherSecret = secret;
    otherSecret[0] = otherSecret[0] == 'a' ? 'b' : 'a';
    const std::vector<std::string> tokens = {std::string(),
                                             id,
                                             id + ".",
                                             id + "." + otherSecret,
                                             "99999." + secret,
                                             id + "." + secret.substr(0, 63),
                                             "0" + id + "." + secret,
                                             id + "." + secret + "0",
                                             "-1." + secret};
    for (const std::string& token : tokens) {
        ApiClient bad = client();
        bad.signIn(token);
        HttpAnswer a = bad.get("/v1/me");
        EXPECT_EQ(a.status, 401) << token;
        EXPECT_EQ(a.text, "{\"error\":\"unauthorized\"}") << token;
    }
    HttpAnswer ok = c.get("/v1/me");
    ASSERT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body["name"].asString(), "Mina");
    EXPECT_EQ(ok.body["country"].asString(), "kr");
    // Only a hash of the secret is kept.
    auto conn = openSqlConnection(db->url());
    EXPECT_EQ(conn->exec("SELECT COUNT(*) FROM players WHERE secret_hash = $1", {secret}).at(0).integer(0), 0);
}

TEST_P(ApiTest, NamesAreValidatedAndStoredComposed) {
    struct Case {
        std::string json;    // the name as a JSON string
        std::string stored;  // "" when refused
    } cases[] = {
        {R"("  Mina  ")", "Mina"},
        {R"("e\u0301t\u00e9")", "\xC3\xA9t\xC3\xA9"},  // decomposed é composed
        {R"("\ud55c\uad6d\uc5b4 \uc774\ub984")", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEC\x9D\xB4\xEB\xA6\x84"},
        {R"("abcdefghijklmnop")", "abcdefghijklmnop"},  // 16
        {R"("abcdefghijklmnopq")", ""},                 // 17
        {R"("")", ""},
        {R"("   ")", ""},
        {R"("a\u0007b")", ""},    // control
        {R"("ab\u200bcd")", ""},  // format (zero-width space)
        {R"("\u202eevil")", ""},  // format (right-to-left override)
        {R"("a\u2028b")", ""},    // line separator
        {R"("\ue000")", ""},      // private use
    };
    ApiClient c = client();
    c.createPlayer();
    for (const Case& k : cases) {
        HttpAnswer a = c.patch("/v1/me", "{\"name\":" + k.json + "}");
        if (k.stored.empty()) {
            EXPECT_EQ(a.status, 422) << k.json;
            EXPECT_EQ(a.body["error"].asString(), "invalid-name");
        } else {
            EXPECT_EQ(a.status, 200) << k.json;
            EXPECT_EQ(c.get("/v1/me").body["name"].asString(), k.stored) << k.json;
        }
    }
    // Bytes that are not UTF-8 at all.
    EXPECT_EQ(c.patch("/v1/me", "{\"name\":\"a\xff\"}").status, 422);
    EXPECT_EQ(client().post("/v1/players", R"({"name":"\u0000"})").status, 422);
}

TEST_P(ApiTest, BodiesOfTheWrongShapeAreRefused) {
    ApiClient c = client();
    c.createPlayer();
    struct Case {
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"/v1/me/record", "not json", 400},
        {"/v1/me/record", "[1,2]", 400},
        {"/v1/me/record", R"({"wins":"3","losses":0,"achievements":[]})", 400},
        {"/v1/me/record", R"({"wins":1.5,"losses":0,"achievements":[]})", 400},
        {"/v1/me/record", R"({"wins":-1,"losses":0,"achievements":[]})", 400},
        {"/v1/me/record", R"({"wins":10000000,"losses":0,"achievements":[]})", 400},
        {"/v1/me/record", R"({"wins":1,"losses":0,"achievements":[52]})", 400},
        {"/v1/me/record", R"({"wins":1,"losses":0,"achievements":[30],"wins":2})", 400},
        {"/v1/me/record", std::string("{\"x\":") + std::string(10000, '[') + "}", 400},
        {"/v1/me/record", "{\"x\":\"" + std::string(17000, 'a') + "\"}", 413},
        {"/v1/match/quick", R"({"dark":1})", 400},
        {"/v1/invites/join", R"({"code":7})", 400},
        {"/v1/runs", R"({"submission":"0123","replay":"AAAA"})", 400},
        {"/v1/runs", R"({"submission":"0123456789ABCDEF0123456789ABCDEF","replay":"AAAA"})", 400},
        {"/v1/runs", R"({"submission":"0123456789abcdef0123456789abcdef","replay":"AA A"})", 400},
        {"/v1/runs", R"({"submission":"0123456789abcdef0123456789abcdef","replay":""})", 400},
        {"/v1/runs",
         "{\"submission\":\"0123456789abcdef0123456789abcdef\",\"replay\":\"" +
             base64(std::string(2 * 1024 * 1024 + 1, 'x')) + "\"}",
         400},
        {"/v1/runs",
         "{\"submission\":\"0123456789abcdef0123456789abcdef\",\"replay\":\"" +
             base64(std::string(5 * 1024 * 1024 / 2, 'x')) + "\"}",
         413},
    };
    for (const Case& k : cases) {
        HttpAnswer a = k.path == std::string("/v1/me/record") ? c.put(k.path, k.body) : c.post(k.path, k.body);
        EXPECT_EQ(a.status, k.status) << k.path << " " << k.body.substr(0, 80);
        EXPECT_TRUE(a.body.isObject() && a.body.isMember("error")) << a.text.substr(0, 80);
    }
    EXPECT_EQ(c.get("/v1/boards/stage-1001").status, 404);
    EXPECT_EQ(c.get("/v1/boards/stage-07").status, 404);
    EXPECT_EQ(c.get("/v1/boards/stage-7?limit=0").status, 400);
    EXPECT_EQ(c.get("/v1/boards/stage-7?limit=101").status, 400);
    EXPECT_EQ(c.get("/v1/runs/12345").status, 404);
    EXPECT_EQ(c.get("/v1/nothing").status, 404);
}

TEST_P(ApiTest, RunsAreReplayedRankedAndIdempotent) {
    ApiClient a = client(), b = client();
    a.createPlayer(R"({"name":"A"})");
    b.createPlayer(R"({"name":"B"})");
    // The same route on stage 7, A two seconds slower off the mark.
    const std::string slow = routeReplay(GameMode::Stage, 7, testLevels(), 0, 120);
    const std::string quick = routeReplay(GameMode::Stage, 7, testLevels());
    const std::string id = newSubmissionId();
    HttpAnswer first = a.post("/v1/runs", submissionBody(id, slow));
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_EQ(first.body["repeat"], Json::Value(false));
    EXPECT_EQ(first.body["mode"].asString(), "stage");
    EXPECT_EQ(first.body["level"].asInt(), 7);
    EXPECT_EQ(first.body["boards"][0]["board"].asString(), "stage-7");
    EXPECT_EQ(first.body["boards"][0]["rank"].asInt(), 1);
    HttpAnswer again = a.post("/v1/runs", submissionBody(id, slow));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["repeat"], Json::Value(true));
    // Apart from that member, the first answer word for word.
    Json::Value same = again.body;
    same["repeat"] = false;
    EXPECT_EQ(same, first.body);
    EXPECT_EQ(a.post("/v1/runs", submissionBody(id, quick)).status, 409);

    HttpAnswer better = b.post("/v1/runs", submissionBody(newSubmissionId(), quick));
    ASSERT_EQ(better.status, 200) << better.text;
    EXPECT_EQ(better.body["boards"][0]["rank"].asInt(), 1);
    // Two seconds of waiting, to the frame.
    EXPECT_NEAR(first.body["value"].asInt() - better.body["value"].asInt(), 2000, 20);
    HttpAnswer board = a.get("/v1/boards/stage-7");
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body["players"].asInt(), 2);
    EXPECT_EQ(board.body["top"][0]["name"].asString(), "B");
    EXPECT_EQ(board.body["me"]["rank"].asInt(), 2);
    EXPECT_EQ(board.body["around"].size(), 2u);

    // The world's best run comes back with its replay, for a ghost.
    HttpAnswer ghost = a.get("/v1/runs/" + board.body["top"][0]["run"].asString());
    ASSERT_EQ(ghost.status, 200);
    EXPECT_EQ(ghost.body["replay"].asString(), base64(quick));
    EXPECT_EQ(ghost.body["level"].asInt(), 7);

    // Time attack and dark runs land on their own boards.
    HttpAnswer timed =
        a.post("/v1/runs", submissionBody(newSubmissionId(), routeReplay(GameMode::TimeAttack, 600, testLevels())));
    ASSERT_EQ(timed.status, 200) << timed.text;
    EXPECT_EQ(timed.body["boards"][0]["board"].asString(), "time-attack");
    EXPECT_EQ(timed.body["level"].asInt(), 600);
    HttpAnswer dark =
        a.post("/v1/runs",
               submissionBody(newSubmissionId(), routeReplay(GameMode::Dark, kDarkStageLevels[2], testLevels(), 3)));
    ASSERT_EQ(dark.status, 200) << dark.text;
    EXPECT_EQ(dark.body["mode"].asString(), "dark");
    EXPECT_EQ(dark.body["level"].asInt(), 3);
    EXPECT_EQ(dark.body["boards"][0]["board"].asString(), "dark");
    EXPECT_GT(dark.body["boards"][0]["value"].asInt(), 0);
}

TEST_P(ApiTest, AForgedReplayIsRefusedWithAReasonAndCounted) {
    ApiClient a = client();
    a.createPlayer();
    const std::string real = routeReplay(GameMode::Stage, 7, testLevels());
    // The same inputs claiming a clear in half a second: only the re-play sees it.
    const std::string forged = withClaimedTime(real, 0.5f);
    const std::string id = newSubmissionId();
    HttpAnswer refused = a.post("/v1/runs", submissionBody(id, forged));
    ASSERT_EQ(refused.status, 422) << refused.text;
    EXPECT_EQ(refused.body["error"].asString(), "replay-refused");
    EXPECT_FALSE(refused.body["reason"].asString().empty());
    EXPECT_EQ(a.post("/v1/runs", submissionBody(id, forged)).status, 422);  // remembered
    HttpAnswer garbage = a.post("/v1/runs", submissionBody(newSubmissionId(), "stage 7 15230"));
    EXPECT_EQ(garbage.status, 422);
    EXPECT_EQ(app->metrics().runsRefused, 2);
    EXPECT_EQ(a.get("/v1/boards/stage-7").body["players"].asInt(), 0);
    httplib::Client http("127.0.0.1", app->apiPort());
    auto metrics = http.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_NE(metrics->body.find("lumivale_runs_refused_total 2"), std::string::npos);
    EXPECT_EQ(a.post("/v1/runs", submissionBody(newSubmissionId(), real)).status, 200);
}

TEST_P(ApiTest, TheCloudRecordMergesAcrossMachines) {
    ApiClient home = client();
    home.createPlayer();
    HttpAnswer put = home.put("/v1/me/record", R"({"wins":12,"losses":4,"achievements":[30,47,109]})");
    ASSERT_EQ(put.status, 200);
    // The same secret on another machine, with a record of its own.
    ApiClient away = client();
    away.signIn(home.token());
    HttpAnswer merged = away.put("/v1/me/record", R"({"wins":3,"losses":9,"achievements":[31]})");
    EXPECT_EQ(merged.body["wins"].asInt(), 12);
    EXPECT_EQ(merged.body["losses"].asInt(), 9);
    Json::Value codes(Json::arrayValue);
    for (int code : {30, 31, 47, 109}) codes.append(code);
    EXPECT_EQ(home.get("/v1/me/record").body["achievements"], codes);
}

TEST_P(ApiTest, QuickMatchAndInvitationsGiveEachSideItsTicket) {
    ApiClient a = client(), b = client(), c = client(), d = client();
    for (ApiClient* x : {&a, &b, &c, &d}) x->createPlayer();
    EXPECT_EQ(a.post("/v1/match/quick", R"({"dark":false})").body["state"].asString(), "waiting");
    EXPECT_EQ(a.get("/v1/match").body["state"].asString(), "waiting");
    HttpAnswer joined = b.post("/v1/match/quick", R"({"dark":false})");
    ASSERT_EQ(joined.body["state"].asString(), "paired");
    EXPECT_EQ(joined.body["role"].asString(), "join");
    EXPECT_EQ(joined.body["relay"]["port"].asInt(), app->relayPort());
    HttpAnswer host = a.get("/v1/match");
    EXPECT_EQ(host.body["role"].asString(), "host");
    EXPECT_EQ(host.body["pairing"], joined.body["pairing"]);
    EXPECT_NE(host.body["ticket"], joined.body["ticket"]);
    EXPECT_EQ(host.body["opponent"]["id"], b.get("/v1/me").body["id"]);

    HttpAnswer invite = c.post("/v1/invites", R"({"dark":true})");
    ASSERT_EQ(invite.status, 201);
    const std::string code = invite.body["code"].asString();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos);
    EXPECT_EQ(c.get("/v1/match").body["state"].asString(), "inviting");
    EXPECT_EQ(d.post("/v1/invites/join", R"({"code":"IIIIII"})").status, 404);
    std::string lower = code;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
    HttpAnswer friendJoined = d.post("/v1/invites/join", "{\"code\":\"" + lower + "\"}");
    ASSERT_EQ(friendJoined.status, 200);
    EXPECT_TRUE(friendJoined.body["dark"].asBool());
    EXPECT_EQ(c.get("/v1/match").body["role"].asString(), "host");
    EXPECT_EQ(c.del("/v1/match").status, 204);
}

TEST_P(ApiTest, RateLimitsAnswer429WithRetryAfter) {
    ServerOptions o = options();
    o.api.submitRate = 0.01;
    o.api.submitBurst = 2;
    o.api.createRate = 0.01;
    o.api.createBurst = 3;
    start(o);
    const std::string run = routeReplay(GameMode::Stage, 2, testLevels());
    ApiClient a = client();
    a.createPlayer();
    EXPECT_EQ(a.post("/v1/runs", submissionBody(newSubmissionId(), run)).status, 200);
    EXPECT_EQ(a.post("/v1/runs", submissionBody(newSubmissionId(), run)).status, 200);
    HttpAnswer limited = a.post("/v1/runs", submissionBody(newSubmissionId(), run));
    EXPECT_EQ(limited.status, 429);
    EXPECT_GE(std::stoi(limited.retryAfter), 1);
    // Another player is not held back by the first one's limit.
    ApiClient b = client();
    b.createPlayer();
    EXPECT_EQ(b.post("/v1/runs", submissionBody(newSubmissionId(), run)).status, 200);
    client().createPlayer();
    EXPECT_EQ(client().post("/v1/players", "{}").status, 429);
}

INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, LV_BOTH_BACKENDS);

}  // namespace
