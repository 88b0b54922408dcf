// Load on lumivale-server: simulated clients submitting real runs and racing
// through the relay, against server processes of their own (forked from this
// one, so that each is measured as a process: its memory, its CPU time, its
// database connections).
//
//   Submissions/sqlite/time_attack:K   one process on its SQLite file
//   ScaleOut/postgres/time_attack:K    one process, then two, on one
//                                      PostgreSQL, in alternating rounds
//   RelayRoundTrips/1000               racers in pairs, a position every
//                                      100 ms and a ping every second each;
//                                      the ping's round trip through the relay
//
// K = 0 submits runs of small stages (a few seconds of play to re-play), K = 1
// time-attack games of the largest band (a minute or more each).
//
// The goals: one process holds 1000 racers with a 99th-percentile round trip
// under 20 ms; two processes on one PostgreSQL take at least 1.8 times the
// submissions of one. For the second to mean anything, each server process
// gets the same fixed share of the machine: it is pinned to cores of its own
// (LV_BENCH_SERVER_CORES each, 2 by default), PostgreSQL to others
// (LV_BENCH_POSTGRES_CORES, 4), and the clients to the rest. One process is
// then the limit, and the question is whether a second one doubles it or the
// shared PostgreSQL stops it. (On one core each, at a load average near 100,
// a process was bound by its threads waiting their turn on that core after
// each round trip to the database rather than by its work, and two such
// processes with half the clients each took only 1.2 to 1.5 times one.)
// Pinning keeps the benchmark's parts apart, not the rest of the machine
// away: other work shares these cores, and a submission's round trips to
// the database stretch with it, so the ratio moves with the load average
// (1.4 to 3.1 over runs at 20 to 130 on 15 cores; in the rounds where one
// process kept its two cores busy, 1.4 to 1.9, most of them 1.7 to 1.9).
// Both configurations meet the same clients (96, split evenly over the
// processes), and they take turns, so that a change in what else the
// machine runs touches both alike; the figures are the medians of the
// rounds, each round printed as it ends. A machine with too few cores for
// that plan, or LV_BENCH_PIN=0, runs unpinned and says so (pinned=0).
//
// Counters: submissions a second, the 50th and 99th percentiles of a
// submission's answer time (ms), the cores that the server processes and
// PostgreSQL kept busy, the servers' resident memory (MiB), and the database
// transactions (statements that committed, read or write) and syncs of the
// write-ahead log per submission, from PostgreSQL's own statistics.
//
// Run with scripts/bench server_load_bench; LV_BENCH_ROUNDS sets the rounds
// (3), LV_BENCH_CONNECTIONS each server's database connections (16).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/json.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
#include "server/store/SqlConnection.h"
#include "tests/server/RouteReplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Which cores each part of a run may use.
struct CpuPlan {
    bool pinned = false;
    std::vector<int> servers[2], postgres, clients;
};

std::string cpuList(const std::vector<int>& cpus) {
    std::string out;
    for (int c : cpus) {
        if (!out.empty()) out += ',';
        out += std::to_string(c);
    }
    return out;
}

const CpuPlan& cpuPlan() {
    static const CpuPlan plan = [] {
        CpuPlan p;
        cpu_set_t set;
        CPU_ZERO(&set);
        std::vector<int> mine;
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &set)) mine.push_back(c);
        const size_t server = static_cast<size_t>(std::max(1, envInt("LV_BENCH_SERVER_CORES", 2)));
        const size_t postgres = static_cast<size_t>(std::max(1, envInt("LV_BENCH_POSTGRES_CORES", 4)));
        // The clients need at least as much as the two servers.
        if (mine.size() < 4 * server + postgres || envInt("LV_BENCH_PIN", 1) == 0) {
            p.clients = mine;
            std::fprintf(stderr, "server_load_bench: %zu cores, not pinned\n", mine.size());
            return p;
        }
        p.pinned = true;
        auto next = mine.begin();
        for (auto& s : p.servers) s.assign(next, next + static_cast<long>(server)), next += static_cast<long>(server);
        p.postgres.assign(next, next + static_cast<long>(postgres));
        next += static_cast<long>(postgres);
        p.clients.assign(next, mine.end());
        std::fprintf(stderr, "server_load_bench: servers on cores %s and %s, PostgreSQL on %s, clients on %s\n",
                     cpuList(p.servers[0]).c_str(), cpuList(p.servers[1]).c_str(), cpuList(p.postgres).c_str(),
                     cpuList(p.clients).c_str());
        return p;
    }();
    return plan;
}

void pinTo(const std::vector<int>& cpus) {
    if (cpus.empty()) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

// CPU seconds a process has used, user and system; with `children`, also
// what its children that ended used.
double cpuSeconds(pid_t pid, bool children = false) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream fields(text.substr(paren + 2));
    std::string f;
    double ticks = 0;
    // After the name: state is field 3; utime, stime, cutime and cstime are
    // fields 14 to 17.
    for (int i = 3; i <= 17 && fields >> f; ++i)
        if (i == 14 || i == 15 || (children && i >= 16)) ticks += std::stod(f);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t parentOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream fields(text.substr(paren + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

double residentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Child {
    pid_t pid = 0;
    int apiPort = 0, relayPort = 0;
};

Child forkServer(const std::string& database, const std::vector<int>& cpus) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        close(fds[0]);
        // Before any thread starts: every one the server makes stays here.
        pinTo(cpus);
        setLogQuiet(true);
        ServerOptions o;
        o.database = database;
        o.listenPort = 0;
        o.relay.port = 0;
        o.api.threads = 128;
        o.dbConnections = envInt("LV_BENCH_CONNECTIONS", 16);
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

// A new player, asked again when a connection fails as a client would.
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

// A database for one benchmark: an SQLite file, or a PostgreSQL of its own
// on the cores the plan gives it.
class BenchDatabase {
public:
    explicit BenchDatabase(const std::string& kind) {
        dir_ = (fs::current_path() / ("bench-db-" + randomHex(3))).string();
        if (kind == "sqlite") {
            fs::create_directories(dir_);
            url_ = "sqlite:" + dir_ + "/server.db";
            return;
        }
        pg_ = true;
        const CpuPlan& plan = cpuPlan();
        const std::string pin = plan.pinned ? "taskset -c " + cpuList(plan.postgres) + " " : "";
        if (std::system((pin + "bash " LUMIVALE_PG_FIXTURE " start " + dir_ + " >/dev/null").c_str()) != 0) return;
        url_ = "postgresql:///lumivale?host=" + dir_ + "&user=lumivale";
        std::ifstream pidFile(dir_ + "/data/postmaster.pid");
        pidFile >> postmaster_;
    }
    ~BenchDatabase() {
        if (pg_) std::system(("bash " LUMIVALE_PG_FIXTURE " stop " + dir_ + " >/dev/null").c_str());
        fs::remove_all(dir_);
    }
    const std::string& url() const { return url_; }
    bool postgres() const { return pg_; }

    // The CPU seconds of the whole PostgreSQL: the postmaster, its live
    // backends and the ones that ended.
    double cpu() const {
        if (postmaster_ <= 0) return 0;
        double total = cpuSeconds(postmaster_, true);
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = std::stoi(name);
            if (parentOf(pid) == postmaster_) total += cpuSeconds(pid);
        }
        return total;
    }
    // Transactions committed in the benchmark's database and syncs of the
    // write-ahead log, as PostgreSQL counts them.
    std::pair<double, double> counts() {
        if (!pg_) return {0, 0};
        if (!stats_) stats_ = openSqlConnection(url_);
        // Each backend hands in its counts at most once a second.
        SqlResult r = stats_->exec(
            "SELECT (SELECT xact_commit FROM pg_stat_database WHERE datname = current_database()), "
            "(SELECT wal_sync FROM pg_stat_wal)",
            {});
        return {static_cast<double>(r.at(0).integer(0)), static_cast<double>(r.at(0).integer(1))};
    }

private:
    std::string dir_, url_;
    bool pg_ = false;
    pid_t postmaster_ = 0;
    std::unique_ptr<SqlConnection> stats_;
};

// Real runs, re-played by the server at every submission: forty small stages
// (a few seconds each), or forty time-attack mazes of the largest band (a
// minute or more each, far more to re-play).
std::vector<std::string> replayBodies(bool timeAttack) {
    std::vector<std::string> bodies;
    bodies.reserve(40);
    for (int i = 0; i < 40; ++i)
        bodies.push_back(base64Encode(timeAttack ? routeReplay(GameMode::TimeAttack, 501 + i, LUMIVALE_BENCH_LEVELS)
                                                 : routeReplay(GameMode::Stage, 2 + i, LUMIVALE_BENCH_LEVELS)));
    return bodies;
}

// Players for the clients, made once through the first server: every server
// on the same database knows them.
std::vector<std::string> makePlayers(int port, int count) {
    std::vector<std::string> tokens(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            httplib::Client http("127.0.0.1", port);
            http.set_keep_alive(true);
            for (int i = t; i < count; i += 8) tokens[static_cast<size_t>(i)] = tokenOf(http);
        });
    for (auto& th : threads) th.join();
    return tokens;
}

struct Phase {
    double perSecond = 0, p50 = 0, p99 = 0;
    double serverCores = 0, postgresCores = 0, residentMb = 0;
    double transactionsEach = 0, syncsEach = 0;
    int64_t failed = 0;
};

double percentile(std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// `clients` clients, spread evenly over `servers`, each sending a run as
// soon as its last one was answered, for `duration`.
Phase submitFor(const std::vector<Child*>& servers, BenchDatabase& db, const std::vector<std::string>& tokens,
                const std::vector<std::string>& bodies, int clients, std::chrono::milliseconds duration) {
    double serverCpu = 0;
    for (Child* s : servers) serverCpu -= cpuSeconds(s->pid);
    double postgresCpu = -db.cpu();
    auto [transactions, syncs] = db.counts();
    std::atomic<int64_t> accepted{0}, failed{0};
    std::mutex m;
    std::vector<double> latencies;
    std::map<int, int64_t> reasons;  // status, or minus the client's error
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point start;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client http("127.0.0.1", servers[static_cast<size_t>(t) % servers.size()]->apiPort);
            http.set_keep_alive(true);
            // As the game's client does (libcurl's default): a request's
            // headers and body go out at once, not the body a delayed
            // acknowledgement later.
            http.set_tcp_nodelay(true);
            httplib::Headers h{{"Authorization", "Bearer " + tokens[static_cast<size_t>(t)]}};
            std::vector<double> mine;
            ++ready;
            while (!go) std::this_thread::yield();
            for (int i = 0; Clock::now() - start < duration; ++i) {
                const std::string body = "{\"submission\":\"" + randomHex(16) + "\",\"replay\":\"" +
                                         bodies[static_cast<size_t>(t + i) % bodies.size()] + "\"}";
                const auto sent = Clock::now();
                auto r = http.Post("/v1/runs", h, body, "application/json");
                if (r && r->status == 200) {
                    ++accepted;
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                } else {
                    ++failed;
                    std::lock_guard<std::mutex> lock(m);
                    ++reasons[r ? r->status : -static_cast<int>(r.error())];
                }
            }
            std::lock_guard<std::mutex> lock(m);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    start = Clock::now();
    go = true;
    for (auto& th : threads) th.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (Child* s : servers) serverCpu += cpuSeconds(s->pid);
    postgresCpu += db.cpu();
    auto [transactionsAfter, syncsAfter] = db.counts();

    Phase p;
    p.perSecond = static_cast<double>(accepted) / seconds;
    std::sort(latencies.begin(), latencies.end());
    p.p50 = percentile(latencies, 0.50);
    p.p99 = percentile(latencies, 0.99);
    p.serverCores = serverCpu / seconds;
    p.postgresCores = postgresCpu / seconds;
    for (Child* s : servers) p.residentMb = std::max(p.residentMb, residentMb(s->pid));
    if (accepted > 0) {
        p.transactionsEach = (transactionsAfter - transactions) / static_cast<double>(accepted);
        p.syncsEach = (syncsAfter - syncs) / static_cast<double>(accepted);
    }
    p.failed = failed;
    for (const auto& [status, count] : reasons)
        std::fprintf(stderr, "  answered %d: %lld times\n", status, static_cast<long long>(count));
    return p;
}

constexpr int kClients = 96;

void Submissions(benchmark::State& state, const std::string& kind) {
    const CpuPlan& plan = cpuPlan();
    pinTo(plan.clients);
    BenchDatabase db(kind);
    if (db.url().empty()) return state.SkipWithError("no database");
    Child server = forkServer(db.url(), plan.servers[0]);
    if (server.apiPort <= 0) return state.SkipWithError("the server did not start");
    const std::vector<std::string> bodies = replayBodies(state.range(0) == 1);
    const std::vector<std::string> tokens = makePlayers(server.apiPort, kClients);
    for (auto _ : state) {
        const double load = loadAverage();
        Phase p = submitFor({&server}, db, tokens, bodies, kClients, std::chrono::seconds(8));
        state.SetIterationTime(8);
        state.counters["submissions_per_s"] = p.perSecond;
        state.counters["p50_ms"] = p.p50;
        state.counters["p99_ms"] = p.p99;
        state.counters["server_cores"] = p.serverCores;
        state.counters["server_rss_mb"] = p.residentMb;
        state.counters["failed"] = static_cast<double>(p.failed);
        state.counters["load_avg"] = (load + loadAverage()) / 2;
        state.counters["pinned"] = plan.pinned;
    }
    stopServer(server);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void ScaleOut(benchmark::State& state, const std::string& kind) {
    const CpuPlan& plan = cpuPlan();
    pinTo(plan.clients);
    BenchDatabase db(kind);
    if (db.url().empty()) return state.SkipWithError("no database");
    Child first = forkServer(db.url(), plan.servers[0]);
    Child second = forkServer(db.url(), plan.servers[1]);
    if (first.apiPort <= 0 || second.apiPort <= 0) return state.SkipWithError("a server did not start");
    const std::vector<std::string> bodies = replayBodies(state.range(0) == 1);
    const std::vector<std::string> tokens = makePlayers(first.apiPort, kClients);
    const int rounds = std::max(1, envInt("LV_BENCH_ROUNDS", 3));
    const auto phase = std::chrono::seconds(6);
    for (auto _ : state) {
        std::vector<Phase> ones, twos;
        std::vector<double> ratios;
        const double loadBefore = loadAverage();
        for (int round = 0; round < rounds; ++round) {
            ones.push_back(submitFor({&first}, db, tokens, bodies, kClients, phase));
            twos.push_back(submitFor({&first, &second}, db, tokens, bodies, kClients, phase));
            const Phase &one = ones.back(), &two = twos.back();
            ratios.push_back(one.perSecond > 0 ? two.perSecond / one.perSecond : 0);
            std::fprintf(stderr,
                         "  round %d (load %.0f): one process %.0f/s (p50 %.1f ms, p99 %.1f ms, server %.2f cores, "
                         "PostgreSQL %.2f), two %.0f/s (p50 %.1f ms, p99 %.1f ms, servers %.2f, PostgreSQL %.2f): "
                         "%.2fx\n",
                         round + 1, loadAverage(), one.perSecond, one.p50, one.p99, one.serverCores, one.postgresCores,
                         two.perSecond, two.p50, two.p99, two.serverCores, two.postgresCores, ratios.back());
        }
        state.SetIterationTime(static_cast<double>(2 * rounds * phase.count()));
        auto med = [](const std::vector<Phase>& phases, double Phase::*field) {
            std::vector<double> v;
            v.reserve(phases.size());
            for (const Phase& p : phases) v.push_back(p.*field);
            return median(v);
        };
        state.counters["one_per_s"] = med(ones, &Phase::perSecond);
        state.counters["two_per_s"] = med(twos, &Phase::perSecond);
        state.counters["ratio"] = median(ratios);
        state.counters["one_p50_ms"] = med(ones, &Phase::p50);
        state.counters["one_p99_ms"] = med(ones, &Phase::p99);
        state.counters["two_p50_ms"] = med(twos, &Phase::p50);
        state.counters["two_p99_ms"] = med(twos, &Phase::p99);
        state.counters["one_server_cores"] = med(ones, &Phase::serverCores);
        state.counters["two_server_cores"] = med(twos, &Phase::serverCores);
        state.counters["one_pg_cores"] = med(ones, &Phase::postgresCores);
        state.counters["two_pg_cores"] = med(twos, &Phase::postgresCores);
        state.counters["pg_xacts_each"] = med(twos, &Phase::transactionsEach);
        state.counters["pg_syncs_each"] = med(twos, &Phase::syncsEach);
        state.counters["server_rss_mb"] = std::max(med(ones, &Phase::residentMb), med(twos, &Phase::residentMb));
        int64_t failed = 0;
        for (const Phase& p : ones) failed += p.failed;
        for (const Phase& p : twos) failed += p.failed;
        state.counters["failed"] = static_cast<double>(failed);
        state.counters["load_avg"] = (loadBefore + loadAverage()) / 2;
        state.counters["pinned"] = plan.pinned;
    }
    stopServer(first);
    stopServer(second);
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
    const CpuPlan& plan = cpuPlan();
    pinTo(plan.clients);
    const double loadBefore = loadAverage();
    BenchDatabase db("sqlite");
    Child server = forkServer(db.url(), plan.servers[0]);
    if (server.apiPort <= 0) return state.SkipWithError("the server did not start");

    // Pairs by invitation, so that racer p and p + 1 are partners.
    std::vector<std::unique_ptr<Racer>> all(static_cast<size_t>(racers));
    std::vector<std::string> tickets(static_cast<size_t>(racers));
    {
        std::vector<std::thread> threads;
        threads.reserve(16);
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
                    tickets[static_cast<size_t>(p) + 1] = j["ticket"].asString();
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
    threads.reserve(threadsCount);
    std::atomic<bool> measuring{false}, stop{false};
    for (int t = 0; t < threadsCount; ++t) {
        threads.emplace_back([&, t] {
            std::vector<Racer*> mine;
            for (int p = t * 2; p < racers; p += threadsCount * 2) {
                for (int k = 0; k < 2; ++k) {
                    auto& r = all[static_cast<size_t>(p) + static_cast<size_t>(k)];
                    r = std::make_unique<Racer>();
                    r->host = k == 0;
                    if (!r->relay.connect("127.0.0.1", server.relayPort, 5000)) {
                        ++broken;
                        continue;
                    }
                    r->relay.send(
                        encodeRelayJoin(kRelayVersion, tickets[static_cast<size_t>(p) + static_cast<size_t>(k)]));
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
    state.counters["load_avg"] = (loadBefore + loadAverage()) / 2;
    state.counters["pinned"] = plan.pinned;
    all.clear();
    stopServer(server);
}

}  // namespace

BENCHMARK_CAPTURE(Submissions, sqlite, std::string("sqlite"))
    ->ArgNames({"time_attack"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(ScaleOut, postgres, std::string("postgres"))
    ->ArgNames({"time_attack"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(RelayRoundTrips)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
