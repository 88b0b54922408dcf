// Two games as processes of their own for the end-to-end races: each
// headless, with its own data folder, paced by the clock and driven by a
// script; and the route through a maze that a racing player's keys follow.
//
//   Player hana(root, "Hana", "KR");
//   hana.start(script, {"--race-host", "47810"});
//   hana.wait(std::chrono::seconds(60));
//   std::string keys = followTheRoute(routeRuns(kLevel), seconds);
#pragma once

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
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/platform/PlatformStore.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/maze/Maze.h"

namespace raceprocess {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLevel = 51;
constexpr float kSecondsPerCell = 0.1f;

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

// A UDP port nobody uses right now.
inline int freePort() {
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
inline bool waitFor(Done done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Whether something already listens on the UDP port of loopback.
inline bool portTaken(int port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool taken = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
    close(s);
    return taken;
}

inline int storedCount(const std::string& dataDir, const char* key) {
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
inline std::vector<FigureRun> routeRuns(int level) {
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
        std::vector<std::string> args = {LUMIVALE_EXE, "--headless", "--real-time", "--data-dir", dir_, "--country",
                                         country_, "--script", dir_ + "script.txt",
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

inline const char* const kKeys[5] = {"", "up", "left", "down", "right"};

// The host's keys along `runs` once the race is under way; `seconds` gets
// how long they take.
inline std::string followTheRoute(const std::vector<FigureRun>& runs, float& seconds) {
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

}  // namespace raceprocess
