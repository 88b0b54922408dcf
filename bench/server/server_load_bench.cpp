// Load on lumivale-server: simulated clients submitting runs and racing
// through the relay for a fixed time, against server processes of their own
// (forked from this one, so that each is measured as a process: its memory,
// its threads, its database connections).
//
//   Submissions/<store>/processes:N/time_attack:K
//                                     clients submitting real runs (small
//                                     stages, or long time-attack games) as
//                                     fast as the server answers
//   RelayRoundTrips/<racers>                  racers in pairs, a position every 100 ms
//                                     and a ping every second each; the ping's
//                                     round trip through the relay
//
// The goals: 1000 racers with a 99th-percentile round trip under 20 ms on
// one process; two processes on one PostgreSQL take at least 1.8 times the
// submissions of one. Run with scripts/bench server_load_bench.
// LV_BENCH_CONNECTIONS sets each server's database connections (16): with
// few, each process is the limit and two take twice one's submissions; with
// many, one PostgreSQL on the same machine is.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/json.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "server/ServerApp.h"
#include "server/core/Base64.h"
#include "server/core/Log.h"
#include "server/core/ReplayVerifier.h"
#include "server/core/Secrets.h"
#include "server/relay/RelayClient.h"
#include "server/relay/RelayFrame.h"
#include "tests/server/RouteReplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = 0;
    int apiPort = 0, relayPort = 0;
};

Child forkServer(const std::string& database) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        close(fds[0]);
        setLogQuiet(true);
        ServerOptions o;
        o.database = database;
        o.listenPort = 0;
        o.relay.port = 0;
        o.api.threads = 128;
        o.dbConnections = std::getenv("LV_BENCH_CONNECTIONS") ? std::atoi(std::getenv("LV_BENCH_CONNECTIONS")) : 16;
        o.api.addressRate = o.api.addressBurst = o.api.createRate = o.api.createBurst = 1e9;
        o.api.submitRate = o.api.submitBurst = o.api.matchRate = o.api.matchBurst = 1e9;
        ReplayVerifier verifier(LUMIVALE_BENCH_LEVELS);
        ServerApp app(o, &verifier);
        std::string error;
        int ports[2] = {-1, -1};
        if (app.start(&error)) {
            ports[0] = app.apiPort();
            ports[1] = app.relayPort();
        }
        if (write(fds[1], ports, sizeof ports) != sizeof ports) _exit(3);
        for (;;) pause();
    }
    close(fds[1]);
    int ports[2] = {0, 0};
    if (read(fds[0], ports, sizeof ports) != sizeof ports) ports[0] = 0;
    close(fds[0]);
    c.apiPort = ports[0];
    c.relayPort = ports[1];
    return c;
}

void stopServer(Child& c) {
    if (c.pid > 0) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
    }
    c.pid = 0;
}

double residentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A new player, asked again when a connection fails as a client would.
// CPU seconds a process has used, user and system.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i >= 14) ticks += std::stod(f);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string tokenOf(httplib::Client& http) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        auto r = http.Post("/v1/players", "{}", "application/json");
        if (!r || r->status != 201) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        Json::Value v;
        Json::Reader().parse(r->body, v);
        return v["id"].asString() + "." + v["secret"].asString();
    }
    return "";
}

// A database for one benchmark: an SQLite file, or a PostgreSQL of its own.
class BenchDatabase {
public:
    explicit BenchDatabase(const std::string& kind) {
        dir_ = (fs::current_path() / ("bench-db-" + randomHex(3))).string();
        if (kind == "sqlite") {
            fs::create_directories(dir_);
            url_ = "sqlite:" + dir_ + "/server.db";
        } else {
            pg_ = true;
            if (std::system(("bash " LUMIVALE_PG_FIXTURE " start " + dir_ + " >/dev/null").c_str()) != 0) return;
            url_ = "postgresql:///lumivale?host=" + dir_ + "&user=lumivale";
        }
    }
    ~BenchDatabase() {
        if (pg_) std::system(("bash " LUMIVALE_PG_FIXTURE " stop " + dir_ + " >/dev/null").c_str());
        fs::remove_all(dir_);
    }
    const std::string& url() const { return url_; }

private:
    std::string dir_, url_;
    bool pg_ = false;
};

void Submissions(benchmark::State& state, const std::string& kind) {
    const int processes = static_cast<int>(state.range(0));
    const int clients = 96;
    const auto duration = std::chrono::seconds(8);
    BenchDatabase db(kind);
    if (db.url().empty()) return state.SkipWithError("no database");
    std::vector<Child> servers;
    for (int i = 0; i < processes; ++i) servers.push_back(forkServer(db.url()));
    for (auto& s : servers)
        if (s.apiPort <= 0) return state.SkipWithError("a server did not start");

    // Real runs, re-played by the server at every submission: forty small
    // stages (a few seconds each), or forty time-attack mazes of the largest
    // band (a minute or more each, far more to re-play).
    const bool timeAttack = state.range(1) == 1;
    std::vector<std::string> bodies;
    for (int i = 0; i < 40; ++i)
        bodies.push_back(base64Encode(timeAttack ? routeReplay(GameMode::TimeAttack, 501 + i, LUMIVALE_BENCH_LEVELS)
                                                 : routeReplay(GameMode::Stage, 2 + i, LUMIVALE_BENCH_LEVELS)));

    for (auto _ : state) {
        double cpuBefore = 0;
        for (auto& srv : servers) cpuBefore += cpuSeconds(srv.pid);
        std::atomic<int64_t> accepted{0}, failed{0};
        std::mutex why;
        std::map<int, int64_t> reasons;  // status, or minus the client's error
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int t = 0; t < clients; ++t) {
            threads.emplace_back([&, t] {
                httplib::Client http("127.0.0.1", servers[static_cast<size_t>(t % processes)].apiPort);
                http.set_keep_alive(true);
                const std::string token = tokenOf(http);
                httplib::Headers h{{"Authorization", "Bearer " + token}};
                for (int i = 0; Clock::now() - start < duration; ++i) {
                    const std::string body = "{\"submission\":\"" + randomHex(16) + "\",\"replay\":\"" +
                                             bodies[static_cast<size_t>(t + i) % bodies.size()] + "\"}";
                    auto r = http.Post("/v1/runs", h, body, "application/json");
                    if (r && r->status == 200) {
                        ++accepted;
                    } else {
                        ++failed;
                        std::lock_guard<std::mutex> lock(why);
                        ++reasons[r ? r->status : -static_cast<int>(r.error())];
                    }
                }
            });
        }
        for (auto& th : threads) th.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["submissions_per_s"] = static_cast<double>(accepted) / seconds;
        state.counters["failed"] = static_cast<double>(failed);
        double cpuAfter = 0;
        for (auto& srv : servers) cpuAfter += cpuSeconds(srv.pid);
        // Cores the server processes kept busy between them.
        state.counters["server_cores"] = (cpuAfter - cpuBefore) / seconds;
        for (const auto& [status, count] : reasons)
            std::fprintf(stderr, "  answered %d: %lld times\n", status, static_cast<long long>(count));
        double rss = 0;
        for (auto& s : servers) rss = std::max(rss, residentMb(s.pid));
        state.counters["server_rss_mb"] = rss;
    }
    for (auto& s : servers) stopServer(s);
}

// One racer: its relay connection and, for the host, the ping it waits for.
struct Racer {
    RelayClient relay;
    bool host = false;
    uint32_t nextPing = 0;
    Clock::time_point pingSent;
    bool waiting = false;
    Clock::time_point nextPosition, nextPingAt;
};

std::vector<uint8_t> withMatch(uint8_t type, uint32_t match, std::initializer_list<uint8_t> tail) {
    std::vector<uint8_t> b{type, uint8_t(match >> 24), uint8_t(match >> 16), uint8_t(match >> 8), uint8_t(match)};
    for (uint8_t t : tail) b.push_back(t);
    return b;
}

void RelayRoundTrips(benchmark::State& state) {
    const int racers = static_cast<int>(state.range(0));
    rlimit files{8192, 8192};
    setrlimit(RLIMIT_NOFILE, &files);
    BenchDatabase db("sqlite");
    Child server = forkServer(db.url());
    if (server.apiPort <= 0) return state.SkipWithError("the server did not start");

    // Pairs by invitation, so that racer p and p + 1 are partners.
    std::vector<std::unique_ptr<Racer>> all(static_cast<size_t>(racers));
    std::vector<std::string> tickets(static_cast<size_t>(racers));
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                httplib::Client http("127.0.0.1", server.apiPort);
                http.set_keep_alive(true);
                for (int p = t * 2; p + 1 < racers; p += 32) {
                    const std::string a = tokenOf(http), b = tokenOf(http);
                    httplib::Headers ha{{"Authorization", "Bearer " + a}}, hb{{"Authorization", "Bearer " + b}};
                    auto invite = http.Post("/v1/invites", ha, "{}", "application/json");
                    Json::Value code, j, h;
                    if (invite) Json::Reader().parse(invite->body, code);
                    auto joined = http.Post("/v1/invites/join", hb, "{\"code\":\"" + code["code"].asString() + "\"}",
                                            "application/json");
                    auto hosted = http.Get("/v1/match", ha);
                    if (joined) Json::Reader().parse(joined->body, j);
                    if (hosted) Json::Reader().parse(hosted->body, h);
                    tickets[static_cast<size_t>(p)] = h["ticket"].asString();
                    tickets[static_cast<size_t>(p + 1)] = j["ticket"].asString();
                }
            });
        }
        for (auto& th : threads) th.join();
    }
    const auto missing = std::count(tickets.begin(), tickets.end(), std::string());
    if (missing) return state.SkipWithError("some racers were not paired");

    std::mutex m;
    std::vector<double> trips;
    std::atomic<int> ready{0}, broken{0};
    const int threadsCount = 8;
    std::vector<std::thread> threads;
    std::atomic<bool> measuring{false}, stop{false};
    for (int t = 0; t < threadsCount; ++t) {
        threads.emplace_back([&, t] {
            std::vector<Racer*> mine;
            for (int p = t * 2; p < racers; p += threadsCount * 2) {
                for (int k = 0; k < 2; ++k) {
                    auto& r = all[static_cast<size_t>(p + k)];
                    r = std::make_unique<Racer>();
                    r->host = k == 0;
                    if (!r->relay.connect("127.0.0.1", server.relayPort, 5000)) {
                        ++broken;
                        continue;
                    }
                    r->relay.send(encodeRelayJoin(kRelayVersion, tickets[static_cast<size_t>(p + k)]));
                    mine.push_back(r.get());
                }
            }
            for (Racer* r : mine) {
                // Joined, then Ready once the partner is in.
                int got = 0;
                for (int i = 0; i < 100 && got < 2; ++i)
                    if (r->relay.receive(50)) ++got;
                if (got < 2) ++broken;
            }
            ++ready;
            std::vector<double> local;
            const auto begin = Clock::now();
            for (Racer* r : mine) {
                // Spread over the second, as players who started apart.
                r->nextPosition = begin + std::chrono::milliseconds(std::rand() % 100);
                r->nextPingAt = begin + std::chrono::milliseconds(std::rand() % 1000);
            }
            while (!stop) {
                const auto now = Clock::now();
                for (Racer* r : mine) {
                    if (now >= r->nextPosition) {
                        r->relay.send(withMatch(6, 0, {0, 3, 0, 7, 4}));
                        r->nextPosition += std::chrono::milliseconds(100);
                    }
                    if (r->host && !r->waiting && now >= r->nextPingAt) {
                        r->relay.send(withMatch(7, 0, {0, 0, 0, uint8_t(++r->nextPing)}));
                        r->pingSent = Clock::now();
                        r->waiting = true;
                        r->nextPingAt += std::chrono::seconds(1);
                    }
                    while (auto msg = r->relay.receive(0)) {
                        if ((*msg)[0] == 7) {
                            (*msg)[0] = 8;  // the partner answers a ping at once
                            r->relay.send(*msg);
                        } else if ((*msg)[0] == 8 && r->waiting) {
                            r->waiting = false;
                            if (measuring)
                                local.push_back(
                                    std::chrono::duration<double, std::milli>(Clock::now() - r->pingSent).count());
                        }
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            std::lock_guard<std::mutex> lock(m);
            trips.insert(trips.end(), local.begin(), local.end());
        });
    }
    while (ready < threadsCount) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(2));  // settle
        measuring = true;
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        measuring = false;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["server_rss_mb"] = residentMb(server.pid);
    }
    stop = true;
    for (auto& th : threads) th.join();
    std::sort(trips.begin(), trips.end());
    auto pct = [&](double q) { return trips.empty() ? 0.0 : trips[static_cast<size_t>(q * (trips.size() - 1))]; };
    state.counters["rtt_p50_ms"] = pct(0.50);
    state.counters["rtt_p99_ms"] = pct(0.99);
    state.counters["rtt_max_ms"] = pct(1.0);
    state.counters["pings"] = static_cast<double>(trips.size());
    state.counters["broken"] = static_cast<double>(broken.load());
    all.clear();
    stopServer(server);
}

}  // namespace

BENCHMARK_CAPTURE(Submissions, sqlite, std::string("sqlite"))
    ->ArgNames({"processes", "time_attack"})
    ->ArgsProduct({{1}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Submissions, postgres, std::string("postgres"))
    ->ArgNames({"processes", "time_attack"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(RelayRoundTrips)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
