// What happens when things break: a server killed with SIGKILL during
// submissions, a PostgreSQL stopped and started under a running server, and
// the real executable as an operator starts it (TLS, logs, refusals).
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "server/ServerApp.h"
#include "server/core/Log.h"
#include "server/core/ReplayVerifier.h"
#include "server/core/Secrets.h"
#include "server/store/SqlConnection.h"
#include "tests/server/RouteReplay.h"
#include "tests/server/ServerTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A server in a child process of its own, so that it can be killed for real.
class ChildServer {
public:
    explicit ChildServer(const std::string& database) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            setLogQuiet(true);
            ServerOptions o;
            o.database = database;
            o.listenPort = 0;
            o.relay.port = 0;
            o.api.addressRate = o.api.addressBurst = o.api.createRate = o.api.createBurst = 100000;
            o.api.submitRate = o.api.submitBurst = 100000;
            ReplayVerifier verifier(testLevels());
            ServerApp app(o, &verifier);
            std::string error;
            int port = app.start(&error) ? app.apiPort() : -1;
            if (write(fds[1], &port, sizeof port) != sizeof port) _exit(3);
            for (;;) pause();
        }
        close(fds[1]);
        if (read(fds[0], &port_, sizeof port_) != sizeof port_) port_ = -1;
        close(fds[0]);
    }
    ~ChildServer() { kill9(); }
    int port() const { return port_; }
    void kill9() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int port_ = -1;
};

class FailureTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        LV_REQUIRE_BACKEND(GetParam());
        setLogQuiet(true);
        db = std::make_unique<TestDatabase>(GetParam());
    }
    std::unique_ptr<TestDatabase> db;
};

TEST_P(FailureTest, AKilledServerLosesNoAcknowledgedRun) {
    auto first = std::make_unique<ChildServer>(db->url());
    ASSERT_GT(first->port(), 0);
    ApiClient setup(first->port());
    setup.createPlayer();
    const std::string token = setup.token();

    // Real runs of a few stages, each sent under many submission ids.
    std::vector<std::string> runs;
    for (int level = 2; level <= 7; ++level) runs.push_back(routeReplay(GameMode::Stage, level, testLevels()));
    std::mutex m;
    std::map<std::string, std::string> acknowledged;  // id -> replay
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    senders.reserve(6);
    for (int t = 0; t < 6; ++t) {
        senders.emplace_back([&, t] {
            ApiClient c(first->port());
            c.signIn(token);
            for (int i = 0; !stop; ++i) {
                const std::string id = newSubmissionId();
                const std::string& replay = runs[static_cast<size_t>(t + i) % runs.size()];
                HttpAnswer a = c.post("/v1/runs", submissionBody(id, replay));
                if (a.status == 0) return;  // the server is gone
                if (a.status == 200) {
                    std::lock_guard<std::mutex> lock(m);
                    acknowledged[id] = replay;
                }
            }
        });
    }
    // Killed in the middle of the flow, once a good number were acknowledged,
    // however long a loaded machine takes to get there.
    constexpr size_t kAcknowledged = 20;
    eventually(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            return acknowledged.size() >= kAcknowledged;
        },
        std::chrono::seconds(60));
    first->kill9();
    stop = true;
    for (auto& s : senders) s.join();
    ASSERT_GE(acknowledged.size(), kAcknowledged);

    // Everything acknowledged is there; a client's retry of it is a repeat.
    auto c = openSqlConnection(db->url());
    for (const auto& [id, replay] : acknowledged)
        EXPECT_EQ(
            c->exec("SELECT COUNT(*) FROM submissions WHERE submission = $1 AND status = 200", {id}).at(0).integer(0),
            1)
            << id;
    ChildServer second(db->url());
    ASSERT_GT(second.port(), 0);
    ApiClient retry(second.port());
    retry.signIn(token);
    const auto& [one, itsReplay] = *acknowledged.begin();
    HttpAnswer again = retry.post("/v1/runs", submissionBody(one, itsReplay));
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["repeat"].asBool());
    EXPECT_EQ(retry.post("/v1/runs", submissionBody(one, "another replay")).status, 409);
    // Every stage whose run was acknowledged has its place.
    std::set<std::string> stages;
    for (const auto& [id, replay] : acknowledged) stages.insert(replay);
    int onBoards = 0;
    for (int level = 2; level <= 7; ++level)
        onBoards += retry.get("/v1/boards/stage-" + std::to_string(level)).body["players"].asInt();
    EXPECT_EQ(onBoards, static_cast<int>(stages.size()));
}

INSTANTIATE_TEST_SUITE_P(Backends, FailureTest, LV_BOTH_BACKENDS);

// A PostgreSQL of this test's own, so that stopping it disturbs no other.
class OwnPostgres {
public:
    OwnPostgres() : dir_((fs::current_path() / ("pgr-" + randomHex(3))).string()) { ok_ = run("start"); }
    ~OwnPostgres() { run("stop"); }
    bool run(const std::string& what) {
        return std::system(("bash " LUMIVALE_PG_FIXTURE " " + what + " " + dir_ + " >/dev/null").c_str()) == 0;
    }
    bool ok() const { return ok_; }
    std::string url() const { return "postgresql:///lumivale?host=" + dir_ + "&user=lumivale"; }

private:
    std::string dir_;
    bool ok_ = false;
};

TEST(PostgresFailure, TheServerRidesOutARestartOfItsDatabase) {
    if (TestDatabase::postgresHost().empty()) GTEST_SKIP() << "no PostgreSQL: run through ctest";
    setLogQuiet(true);
    OwnPostgres pg;
    ASSERT_TRUE(pg.ok());
    ServerOptions o;
    o.database = pg.url();
    o.listenPort = 0;
    o.relay.port = 0;
    o.api.addressRate = o.api.addressBurst = o.api.submitRate = o.api.submitBurst = 1000;
    ReplayVerifier verifier(testLevels());
    ServerApp app(o, &verifier);
    std::string error;
    ASSERT_TRUE(app.start(&error)) << error;
    ApiClient c(app.apiPort());
    c.createPlayer();
    const std::string slow = routeReplay(GameMode::Stage, 4, testLevels(), 0, 120);
    const std::string quick = routeReplay(GameMode::Stage, 4, testLevels());
    const std::string before = newSubmissionId();
    ASSERT_EQ(c.post("/v1/runs", submissionBody(before, slow)).status, 200);

    ASSERT_TRUE(pg.run("halt"));
    const std::string during = newSubmissionId();
    EXPECT_EQ(c.post("/v1/runs", submissionBody(during, quick)).status, 503);
    EXPECT_EQ(c.get("/v1/me").status, 503);
    httplib::Client http("127.0.0.1", app.apiPort());
    auto health = http.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);

    ASSERT_TRUE(pg.run("resume"));
    // The client sends the unanswered run again; the server has reconnected.
    HttpAnswer retried = c.post("/v1/runs", submissionBody(during, quick));
    EXPECT_EQ(retried.status, 200) << retried.text;
    EXPECT_TRUE(c.post("/v1/runs", submissionBody(before, slow)).body["repeat"].asBool());
    EXPECT_EQ(c.get("/v1/boards/stage-4").body["me"]["value"], retried.body["value"]);
    EXPECT_EQ(http.Get("/healthz")->status, 200);
}

// The executable itself, as an operator runs it.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args)
        : log_(fs::temp_directory_path() / ("lv-srv-" + randomHex(6) + ".log")) {
        pid_ = fork();
        if (pid_ == 0) {
            FILE* f = std::fopen(log_.c_str(), "w");
            dup2(fileno(f), 2);
            dup2(fileno(f), 1);
            std::vector<char*> argv{const_cast<char*>(LUMIVALE_SERVER_EXE)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(LUMIVALE_SERVER_EXE, argv.data());
            _exit(127);
        }
    }
    ~ServerProcess() {
        stop();
        fs::remove(log_);
    }
    // The API port from the "started" line, or 0 when it did not start.
    int port() {
        for (int i = 0; i < 200; ++i) {
            std::smatch m;
            const std::string text = log();
            if (std::regex_search(text, m, std::regex("\"api\":\"127\\.0\\.0\\.1:([0-9]+)\""))) return std::stoi(m[1]);
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                pid_ = 0;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    int exitStatus() {
        if (pid_ > 0) {
            int status;
            waitpid(pid_, &status, 0);
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = 0;
        }
        return exit_;
    }
    int stop() {
        if (pid_ > 0) kill(pid_, SIGTERM);
        return exitStatus();
    }
    std::string log() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path log_;
    pid_t pid_ = 0;
    int exit_ = -1;
};

TEST(ServerProcessTest, StartsOnItsDefaultsAndNeverLogsASecret) {
    const fs::path data = fs::temp_directory_path() / ("lv-srv-data-" + randomHex(6));
    ServerProcess server({"--data-dir", data.string(), "--listen", "127.0.0.1:0", "--relay-listen", "127.0.0.1:0"});
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();
    EXPECT_TRUE(fs::exists(data / "server.db"));
    ApiClient c(port);
    Json::Value me = c.createPlayer(R"({"name":"Mina"})");
    EXPECT_EQ(c.get("/v1/me").status, 200);
    ApiClient wrong(port);
    wrong.signIn(me["id"].asString() + "." + std::string(64, 'f'));
    EXPECT_EQ(wrong.get("/v1/me").status, 401);
    // The runs are re-played on the source tree's level files.
    EXPECT_EQ(c.post("/v1/runs", submissionBody(newSubmissionId(), "stage 1 900")).status, 422);
    EXPECT_EQ(
        c.post("/v1/runs", submissionBody(newSubmissionId(), routeReplay(GameMode::Stage, 3, testLevels()))).status,
        200);
    httplib::Client http("127.0.0.1", port);
    EXPECT_EQ(http.Get("/healthz")->status, 200);
    EXPECT_EQ(server.stop(), 0);
    const std::string log = server.log();
    EXPECT_NE(log.find("\"event\":\"request\""), std::string::npos);
    EXPECT_EQ(log.find(me["secret"].asString()), std::string::npos);
    EXPECT_EQ(log.find(me["secret"].asString().substr(0, 16)), std::string::npos);
    fs::remove_all(data);
}

TEST(ServerProcessTest, ServesHttpsWithItsCertificateAndPlainHttpOnlyOnLoopback) {
    const fs::path dir = fs::temp_directory_path() / ("lv-srv-tls-" + randomHex(6));
    fs::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    {
        ServerProcess server({"--data-dir", dir.string(), "--listen", "127.0.0.1:0", "--relay-listen", "127.0.0.1:0",
                              "--tls-cert", cert, "--tls-key", key});
        const int port = server.port();
        ASSERT_GT(port, 0) << server.log();
        httplib::SSLClient https("127.0.0.1", port);
        https.set_ca_cert_path(cert.c_str());
        https.enable_server_certificate_verification(true);
        auto health = https.Get("/healthz");
        ASSERT_TRUE(health) << httplib::to_string(health.error());
        EXPECT_EQ(health->status, 200);
        httplib::Client plain("127.0.0.1", port);
        EXPECT_FALSE(plain.Get("/healthz") && plain.Get("/healthz")->status == 200);
    }
    ServerProcess open({"--data-dir", dir.string(), "--listen", "0.0.0.0:0", "--relay-listen", "127.0.0.1:0"});
    EXPECT_EQ(open.exitStatus(), 1);
    EXPECT_NE(open.log().find("plain HTTP only on a loopback address"), std::string::npos);
    ServerProcess usage({"--listen", "nowhere"});
    EXPECT_EQ(usage.exitStatus(), 2);
    fs::remove_all(dir);
}

}  // namespace
