// Two lumivale processes, each headless with its own data folder and paced
// by the clock, race each other on loopback: the host follows the route of
// the maze with the arrow keys, the joiner stands still.
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/platform/PlatformStore.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/maze/Maze.h"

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

// Polls `done` until it holds or `limit` has passed; says whether it held.
// The bounds are generous: a loaded machine runs both games' frames late.
template <typename Done>
bool waitFor(Done done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Whether something already listens on the UDP port of loopback.
bool portTaken(int port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool taken = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
    close(s);
    return taken;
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

    // What a player with 50 race wins who asked for dark races leaves in the
    // game's store; nothing in the game sets the wish, it only reads it.
    void storeDarkWish() {
        lv::Files::instance().setWritableDir(dir_);
        lv::Settings& s = lv::Settings::instance();
        s.close();
        s.setInt("winCount", 50);
        s.setBool("useDarkMode", true);
        s.close();
    }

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
    // A failed race keeps both players' folders (logs, traces, pictures).
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "The players' folders are kept in %s\n", root_.c_str());
        else fs::remove_all(root_);
    }
    std::string root() const { return root_.string(); }
    // The joiner starts once the host listens, however long its start took.
    static void awaitHost(int port) { EXPECT_TRUE(waitFor([&] { return portTaken(port); }, std::chrono::seconds(60))); }
    fs::path root_;
};

// Neither player's country asks for consent, so a first start shows the
// help screen after the logo (3 s); the back key
// leaves it for the main menu, which asks about the invitation, and Enter
// answers yes. The joiner answers first, the host after it, so that the
// match starts on the host's answer.
const char* kJoinerAccepts = "wait 3.4s\nkey back\nwait 0.3s\nkey enter\n";
const char* kHostAccepts = "wait 4.0s\nkey back\nwait 0.3s\nkey enter\n";

const char* const kKeys[5] = {"", "up", "left", "down", "right"};

// The host's keys along `runs` once the race is under way; `seconds` gets
// how long they take.
std::string followTheRoute(const std::vector<FigureRun>& runs, float& seconds) {
    std::ostringstream out;
    seconds = 0;
    for (const FigureRun& r : runs) {
        // A key works between runs only: wait for the run to end.
        const float run = float(r.cells.size()) * kSecondsPerCell + 0.35f;
        out << "key " << kKeys[r.direction] << "\nwait " << run << "s\n";
        seconds += run;
    }
    return out.str();
}

// Every cell of the route as the other side is told it ("12 x y").
std::vector<std::string> routePositions(const std::vector<FigureRun>& runs) {
    std::vector<std::string> out;
    for (const FigureRun& r : runs)
        for (const auto& [x, y] : r.cells) out.push_back("12 " + std::to_string(x) + " " + std::to_string(y));
    return out;
}

// The positions a trace was told, without their directions, and whether
// the other side's arrival (14) came after the `count`th of them.
std::vector<std::string> toldPositions(const std::string& trace, size_t count, bool& finishedAfter) {
    std::vector<std::string> positions;
    finishedAfter = false;
    for (const std::string& line : lines(trace)) {
        if (line.rfind("12 ", 0) == 0) positions.push_back(line.substr(0, line.rfind(' ')));
        if (line == "14") finishedAfter = positions.size() == count;
    }
    return positions;
}

// The lines of a trace before the level of the match (9 N) arrives.
std::vector<std::string> startOf(const std::string& trace) {
    std::vector<std::string> out;
    for (const std::string& line : lines(trace)) {
        out.push_back(line);
        if (line.rfind("9 ", 0) == 0) break;
    }
    return out;
}

TEST_F(RaceEndToEnd, TheHostFollowsTheRouteAndWinsTheJoinerSeesEveryCellAndLoses) {
    const std::vector<FigureRun> runs = routeRuns(kLevel);
    ASSERT_FALSE(runs.empty());
    const char* keys[5] = {"", "up", "left", "down", "right"};
    std::ostringstream host;
    // A generous pause before the first key: the match starts when the later
    // of the two answers, and a loaded machine runs either game's frames late.
    host << kHostAccepts << "wait 11s\nscreenshot " << root() << "/host-start.png\n";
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
    awaitHost(port);
    jun.start(joiner.str(), {"--race-join", "127.0.0.1:" + std::to_string(port), "--screenshot", jun.shot("result")});
    EXPECT_EQ(hana.wait(std::chrono::seconds(int(seconds) + 150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n14\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace());
    // The result layer records the loss as it opens.
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "loseCount") == 1; }, std::chrono::seconds(60)));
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
    awaitHost(port);
    // Long enough to hear of the host's end and show the result, no longer.
    jun.start(std::string(kJoinerAccepts) + "wait 18s\nquit\n", {"--race-join", "127.0.0.1:" + std::to_string(port)});

    auto started = [&] { return readText(jun.trace()).find("9 51") != std::string::npos; };
    // A loaded machine may run the games' frames well below their pace.
    ASSERT_TRUE(waitFor(started, std::chrono::seconds(90))) << readText(jun.dir() + "log.txt");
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
    awaitHost(port);
    jun.start(std::string(kJoinerAccepts) + "wait 600s\nquit\n", {"--race-join", "127.0.0.1:" + std::to_string(port)});

    EXPECT_EQ(hana.wait(std::chrono::seconds(150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n24\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace());
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "winCount") == 1; }, std::chrono::seconds(60)));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 1);
    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 0);
}

}  // namespace

namespace {

// A player's dark wish comes true by a draw when they accept, reseeded with
// the clock's second, so the same second always gives the same answer. The
// dark race starts both games at the start of a stretch of seconds in which
// the draw says yes, long enough for both to start and accept within it.
bool darkDrawSaysYes(std::time_t second) {
    srand48(static_cast<long>(second));
    return lrand48() % 1000 < 632;
}

std::time_t nextDarkStretch(int seconds) {
    for (std::time_t s = std::time(nullptr) + 1;; ++s) {
        bool all = true;
        for (int k = 0; k < seconds && all; ++k) all = darkDrawSaysYes(s + k);
        if (all) return s;
    }
}

TEST_F(RaceEndToEnd, BothWishForTheDarkTheRaceIsDarkOnBothSidesAndTheHostWins) {
    const std::vector<FigureRun> runs = routeRuns(kLevel);
    ASSERT_FALSE(runs.empty());
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    hana.storeDarkWish();
    jun.storeDarkWish();

    float seconds = 0;
    const std::string route = followTheRoute(runs, seconds);
    std::ostringstream host;
    host << kHostAccepts << "wait 11s\nscreenshot " << hana.shot("racing") << "\n"
         << route << "wait 2s\nscreenshot " << hana.shot("result") << "\nquit\n";
    std::ostringstream joiner;
    joiner << kJoinerAccepts << "wait 10s\nscreenshot " << jun.shot("racing") << "\nwait 600s\nquit\n";

    // Both accept about 4 s after their first frame; 14 s leave room for a
    // slow start. Such a stretch comes within about a minute and a half.
    const std::time_t stretch = nextDarkStretch(14);
    ASSERT_LT(stretch - std::time(nullptr), 120);
    while (std::time(nullptr) < stretch) std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const int port = freePort();
    hana.start(host.str(), {"--race-host", std::to_string(port), "--report", hana.dir() + "report.txt"});
    awaitHost(port);
    jun.start(joiner.str(), {"--race-join", "127.0.0.1:" + std::to_string(port), "--report",
                             jun.dir() + "report.txt", "--screenshot", jun.shot("result")});
    EXPECT_EQ(hana.wait(std::chrono::seconds(int(seconds) + 150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n14\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace());
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "loseCount") == 1; }, std::chrono::seconds(60)));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");

    // Each side was told the match is dark before its level, so each game
    // starts as a dark one...
    EXPECT_EQ(startOf(readText(jun.trace())),
              (std::vector<std::string>{"76 Hana", "29 Hana", "73 jp", "74 kr", "27 50", "28 0", "19", "119", "9 51"}));
    EXPECT_EQ(startOf(readText(hana.trace())),
              (std::vector<std::string>{"76 Jun", "29 Jun", "73 kr", "74 jp", "27 50", "28 0", "20", "119", "9 51"}));
    // ...and each shows the darkness over its maze while racing.
    for (Player* p : {&hana, &jun}) {
        std::string racing;
        for (const std::string& line : lines(readText(p->dir() + "report.txt")))
            if (line.rfind(p->shot("racing"), 0) == 0) racing = line;
        EXPECT_NE(racing.find("scene=GameScene"), std::string::npos) << racing;
        EXPECT_NE(racing.find("DarkLayer"), std::string::npos) << racing;
    }
    // No cell of the host's way is lost in the dark.
    bool finishedAfter = false;
    const std::vector<std::string> expected = routePositions(runs);
    EXPECT_EQ(toldPositions(readText(jun.trace()), expected.size(), finishedAfter), expected);
    EXPECT_TRUE(finishedAfter);

    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 51);
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 50);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 1);
    EXPECT_TRUE(fs::exists(hana.shot("result")));
    EXPECT_TRUE(fs::exists(jun.shot("result")));
    if (const char* keep = std::getenv("LUMIVALE_RACE_SHOTS")) {
        for (const char* n : {"racing", "result"}) {
            fs::copy_file(hana.shot(n), std::string(keep) + "/dark-host-" + n + ".png", fs::copy_options::overwrite_existing);
            fs::copy_file(jun.shot(n), std::string(keep) + "/dark-joiner-" + n + ".png", fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
