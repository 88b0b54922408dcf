// Two lumivale processes, each headless with its own data folder and paced
// by the clock, race each other on loopback: the host follows the route of
// the maze with the arrow keys, the joiner stands still.
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/platform/PlatformStore.h"
#include "maze/Maze.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLevel = 51;
constexpr float kSecondsPerCell = 0.1f;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

// A UDP port nobody uses right now.
int freePort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

int storedCount(const std::string& dataDir, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2((dataDir + "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// One run of the figure: the key that starts it and the cells it enters.
struct FigureRun {
    int direction;
    std::vector<std::pair<int, int>> cells;
};

// The runs that take the figure from the start gate to the finish gate,
// worked out with the game's own maze model.
std::vector<FigureRun> routeRuns(int level) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    char name[64];
    std::snprintf(name, sizeof name, "%s/assets/leveldata/level%03d.dat", LUMIVALE_TEST_SOURCE_DIR, level);
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    maze->readMapfile(bytes);
    maze->resetRoute();
    maze->searchRoot();
    std::map<std::pair<int, int>, int> step;
    for (int k = 0; k < maze->routeStack.size(); ++k) {
        const MazeCell& c = maze->routeStack.at(k);
        step[{c.cellX, c.cellY}] = c.routeStep;
    }
    const MazePoint start = maze->findStart(), finish = maze->findFinish();
    int x = int(start.x), y = int(start.y);
    std::vector<FigureRun> runs;
    for (int guard = 0; guard < 500 && !(x == int(finish.x) && y == int(finish.y)); ++guard) {
        int direction = step[{x, y}];
        FigureRun run{direction, {}};
        maze->findNextJunction(x, y, direction);
        if (maze->runLength == 0) break;
        for (int i = 0; i < maze->runLength; ++i) run.cells.push_back({maze->runCells.x[i], maze->runCells.y[i]});
        x = run.cells.back().first;
        y = run.cells.back().second;
        runs.push_back(run);
    }
    return runs;
}

class Player {
public:
    Player(const std::string& root, const std::string& name, const std::string& country) : country_(country) {
        dir_ = root + "/" + name + "/";
        fs::create_directories(dir_);
        PlatformStore store;
        store.open(dir_ + "platform.db");
        store.setSetting("profile_name", name);
        store.setSetting("race_level", std::to_string(kLevel));
        store.setSetting("race_trace_file", trace());
    }
    ~Player() { kill(SIGKILL); }

    const std::string& dir() const { return dir_; }
    std::string trace() const { return dir_ + "race.trace"; }
    std::string shot(const std::string& name) const { return dir_ + name + ".png"; }

    void start(const std::string& script, std::vector<std::string> race) {
        std::ofstream(dir_ + "script.txt") << script;
        std::vector<std::string> args = {LUMIVALE_EXE, "--headless", "--real-time", "--data-dir", dir_,
                                         "--country", country_, "--script", dir_ + "script.txt",
                                         // A bound on the run whatever happens to the script.
                                         "--frames", "36000"};
        args.insert(args.end(), race.begin(), race.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            FILE* log = std::fopen((dir_ + "log.txt").c_str(), "w");
            if (log) {
                dup2(fileno(log), 1);
                dup2(fileno(log), 2);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    // The exit status, or -1 when it had to be killed after `limit`.
    int wait(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            pid_t got = waitpid(pid_, &status, WNOHANG);
            if (got == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() > end) {
                kill(SIGKILL);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    void kill(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        if (sig == SIGKILL) {
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    std::string dir_, country_;
    pid_t pid_ = 0;
};

class RaceEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lumivale-race-" + std::to_string(getpid()));
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string root() const { return root_.string(); }
    fs::path root_;
};

// Neither player's country asks for consent, so a first start shows the
// help screen after the logo (3 s); the back key
// leaves it for the main menu, which asks about the invitation, and Enter
// answers yes. The joiner answers first, the host after it, so that the
// match starts on the host's answer.
const char* kJoinerAccepts = "wait 3.4s\nkey back\nwait 0.3s\nkey enter\n";
const char* kHostAccepts = "wait 4.0s\nkey back\nwait 0.3s\nkey enter\n";

TEST_F(RaceEndToEnd, TheHostFollowsTheRouteAndWinsTheJoinerSeesEveryCellAndLoses) {
    const std::vector<FigureRun> runs = routeRuns(kLevel);
    ASSERT_FALSE(runs.empty());
    const char* keys[5] = {"", "up", "left", "down", "right"};
    std::ostringstream host;
    // A generous pause before the first key: the match starts when the later
    // of the two answers, and a loaded machine runs either game's frames late.
    host << kHostAccepts << "wait 9s\nscreenshot " << root() << "/host-start.png\n";
    float seconds = 0;
    for (const FigureRun& r : runs) {
        // A key works between runs only: wait for the run to end.
        const float run = float(r.cells.size()) * kSecondsPerCell + 0.35f;
        host << "key " << keys[r.direction] << "\nwait " << run << "s\n";
        seconds += run;
    }
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    host << "wait 2s\nscreenshot " << hana.shot("result") << "\nquit\n";
    // The joiner stays until the test has seen it told and ends it; its last
    // frame is its result.
    std::ostringstream joiner;
    joiner << kJoinerAccepts << "wait 8s\nscreenshot " << jun.shot("racing") << "\nwait 600s\nquit\n";

    const int port = freePort();
    hana.start(host.str(), {"--race-host", std::to_string(port)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    jun.start(joiner.str(), {"--race-join", "127.0.0.1:" + std::to_string(port), "--screenshot", jun.shot("result")});
    EXPECT_EQ(hana.wait(std::chrono::seconds(int(seconds) + 150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n14\n") != std::string::npos; };
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!told() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Time for the result layer to open and record the loss.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");

    // The joiner was told every cell of the host's way, in order, and then
    // that the host had arrived.
    std::vector<std::string> expected;
    for (const FigureRun& r : runs)
        for (const auto& [x, y] : r.cells) expected.push_back("12 " + std::to_string(x) + " " + std::to_string(y));
    std::vector<std::string> positions;
    bool finishedAfter = false;
    for (const std::string& line : lines(readText(jun.trace()))) {
        if (line.rfind("12 ", 0) == 0) positions.push_back(line.substr(0, line.rfind(' ')));
        if (line == "14") finishedAfter = positions.size() == expected.size();
    }
    EXPECT_EQ(positions, expected);
    EXPECT_TRUE(finishedAfter);
    const std::vector<std::string> joinerStart = {"76 Hana", "29 Hana", "73 jp", "74 kr", "27 0", "28 0", "19",
                                                  "9 51"};
    std::vector<std::string> head = lines(readText(jun.trace()));
    head.resize(std::min(head.size(), joinerStart.size()));
    EXPECT_EQ(head, joinerStart);

    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 1);
    EXPECT_TRUE(fs::exists(hana.shot("result")));
    EXPECT_TRUE(fs::exists(jun.shot("result")));
    if (const char* keep = std::getenv("LUMIVALE_RACE_SHOTS")) {
        for (const char* n : {"result"}) {
            fs::copy_file(hana.shot(n), std::string(keep) + "/host-" + n + ".png", fs::copy_options::overwrite_existing);
            fs::copy_file(jun.shot(n), std::string(keep) + "/joiner-" + n + ".png", fs::copy_options::overwrite_existing);
        }
        fs::copy_file(jun.shot("racing"), std::string(keep) + "/joiner-racing.png", fs::copy_options::overwrite_existing);
    }
}

TEST_F(RaceEndToEnd, AHostKilledMidRaceLosesToTheJoinerWithinTenSeconds) {
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    const int port = freePort();
    hana.start(std::string(kHostAccepts) + "wait 30s\nquit\n", {"--race-host", std::to_string(port)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Long enough to hear of the host's end and show the result, no longer.
    jun.start(std::string(kJoinerAccepts) + "wait 18s\nquit\n", {"--race-join", "127.0.0.1:" + std::to_string(port)});

    auto started = [&] { return readText(jun.trace()).find("9 51") != std::string::npos; };
    // A loaded machine may run the games' frames well below their pace.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!started() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(started()) << readText(jun.dir() + "log.txt");
    std::this_thread::sleep_for(std::chrono::seconds(2));

    hana.kill(SIGKILL);
    const auto killed = Clock::now();
    auto told = [&] { return readText(jun.trace()).find("\n13\n") != std::string::npos; };
    while (!told() && Clock::now() - killed < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(told());
    EXPECT_EQ(jun.wait(std::chrono::seconds(60)), 0) << readText(jun.dir() + "log.txt");
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 0);
}

}  // namespace

namespace {

TEST_F(RaceEndToEnd, AHostWhoGivesUpLosesAndTheJoinerWins) {
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    const int port = freePort();
    // Back opens the pause layer, its retry asks, and yes gives the race up.
    hana.start(std::string(kHostAccepts) +
                   "wait 9s\nkey back\nwait 0.5s\ntap 240 400\nwait 0.5s\nkey enter\nwait 3s\nquit\n",
               {"--race-host", std::to_string(port)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    jun.start(std::string(kJoinerAccepts) + "wait 600s\nquit\n", {"--race-join", "127.0.0.1:" + std::to_string(port)});

    EXPECT_EQ(hana.wait(std::chrono::seconds(150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n24\n") != std::string::npos; };
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!told() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(told()) << readText(jun.trace());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 1);
    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 0);
}

}  // namespace
