#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/game/progress/ProgressFixture.h"

extern char** environ;

namespace {

using DurabilityTest = ProgressTest;

// Runs the child on `op` in `dir`, waits for it to report that the operation
// returned, and kills it with SIGKILL. False if it never got there.
bool runAndKill(const std::string& dir, const std::string& op) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = PROGRESS_CHILD;
    std::vector<char*> argv = {program.data(), const_cast<char*>(dir.c_str()), const_cast<char*>(op.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return false;
    }
    std::string said;
    char buf[64];
    pollfd pfd{out[0], POLLIN, 0};
    while (said.find("ready\n") == std::string::npos && poll(&pfd, 1, 20000) > 0) {
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return said.find("ready\n") != std::string::npos && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Each operation runs in a process killed right after it returned; a fresh
// record in this process then finds what it wrote, in the store and in the
// progress files.
TEST_F(DurabilityTest, NothingIsLostWhenKilledRightAfterAnOperation) {
    struct Case {
        const char* op;
        std::function<void(PlayerInfo*)> check;
    };
    const std::vector<Case> cases = {
        {"store", [](PlayerInfo*) { EXPECT_EQ(lv::Settings::instance().getString("probe"), "kept"); }},
        {"setSound", [](PlayerInfo* p) { EXPECT_FALSE(p->isSound()); }},
        {"setClearLevel",
         [](PlayerInfo* p) {
             EXPECT_EQ(p->getClearLevel(), 12);
             EXPECT_TRUE(p->isAchievementReached(achievementIndexByCode(33)));
         }},
        {"setClearGrade", [](PlayerInfo* p) { EXPECT_EQ(p->getClearGrade(12), 3); }},
        {"setClearGrade1000", [](PlayerInfo* p) { EXPECT_EQ(p->getClearGrade(1000), 2); }},
        {"setDarkModePoint", [](PlayerInfo* p) { EXPECT_EQ(p->getDarkModeBestPoint(7), 345); }},
        {"setDarkModePerfectClear",
         [](PlayerInfo* p) {
             EXPECT_EQ(p->getDarkModePerfectClear(7), 1);
             EXPECT_TRUE(p->isAchievementReached(achievementIndexByCode(112)));
         }},
        {"setBestTimeAttackTime", [](PlayerInfo* p) { EXPECT_EQ(p->getBestTimeAttackTime(), 61.25f); }},
        {"win", [](PlayerInfo* p) { EXPECT_EQ(p->getWinCount(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        PlayerInfo::resetForTests();
        ASSERT_TRUE(runAndKill(dir_, c.op));
        restart();
        c.check(player());
    }
    // Everything from the earlier children is still there at the end.
    EXPECT_FALSE(player()->isSound());
    EXPECT_EQ(player()->getClearGrade(12), 3);
    EXPECT_EQ(player()->getDarkModeBestPoint(7), 345);
}

// What a player would see of their progress after a start in `dir`.
std::string progressSeen(const std::string& dir) {
    lv::Files::instance().setWritableDir(dir);
    PlayerInfo::resetForTests();
    PlayerInfo* p = PlayerInfo::getInstance();
    p->load();
    std::ostringstream out;
    out << "clear " << p->getClearLevel() << " dark " << p->getClearLevelDarkMode() << " stars " << p->getTotalStar()
        << " grades";
    for (int n = 1; n <= 10; ++n) out << ' ' << p->getClearGrade(n);
    out << " points";
    for (int k = 1; k <= 5; ++k) out << ' ' << p->getDarkModeBestPoint(k) << '/' << p->getDarkModePerfectClear(k);
    out << " achievements";
    for (int i = 0; i < kAchievementCount; ++i) out << (p->isAchievementReached(i) ? '1' : '0');
    PlayerInfo::resetForTests();
    return out.str();
}

// Whether strace can run and kill a child here (it needs ptrace).
bool straceWorks() { return std::system("strace -f -qq -o /dev/null -e trace=none true >/dev/null 2>&1") == 0; }

// The player so far, in `start`: six stages and three dark stages cleared.
void makeStartingPlayer(PlayerInfo* p, const std::string& dir, const std::filesystem::path& start) {
    p->load();
    for (int n = 1; n <= 6; ++n) {
        p->setClearLevel(n);
        p->setClearGrade(n, 2);
    }
    for (int k = 1; k <= 3; ++k) {
        p->setDarkModePoint(k, 100 * k);
        p->setClearLevelDarkMode(k);
    }
    PlayerInfo::resetForTests();
    std::filesystem::create_directories(start);
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path() != start && e.path().filename().string().rfind("run-", 0) != 0)
            std::filesystem::copy(e.path(), start / e.path().filename());
}

// Runs the child's `op` in `run` under strace, with `inject` (strace's
// "CALL:..." injection, "" for none); its wait status.
int childUnderStrace(const std::filesystem::path& run, const std::string& op, const std::string& call,
                     const std::string& inject) {
    // The leak checker cannot run under ptrace; the other runs check leaks.
    std::string cmd =
        call.empty() ? std::string()
                     : "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -qq -o /dev/null -e trace=" + call +
                           " -e inject=" + call + ":" + inject + " ";
    cmd += std::string("'") + PROGRESS_CHILD + "' '" + run.string() + "/' " + op + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

// The end of a game, killed at every write, sync and rename it makes (and
// those of the start before it): whatever instant the process dies at, the
// next start sees the progress as it was before the game or as it is after
// it, never something between (a cleared stage with no stars, points
// without their perfect mark, a clear level without its achievements).
TEST_F(DurabilityTest, AGameEndKilledAtEveryWriteLeavesTheStateBeforeOrAfter) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace processes here (not installed, or ptrace refused)";
    const std::filesystem::path start = std::filesystem::path(dir_) / "start";
    makeStartingPlayer(player(), dir_, start);
    const std::string before = progressSeen(start.string() + "/");
    ASSERT_EQ(progressSeen(start.string() + "/"), before) << "loading alone changes nothing";

    const std::vector<std::string> points = {"write",  "pwrite64", "fsync",    "fdatasync",
                                             "rename", "renameat", "renameat2"};
    for (const std::string op : {"stageClear", "darkClear"}) {
        SCOPED_TRACE(op);
        const std::filesystem::path run = std::filesystem::path(dir_) / ("run-" + op);
        auto fresh = [&] {
            std::filesystem::remove_all(run);
            std::filesystem::copy(start, run, std::filesystem::copy_options::recursive);
        };
        auto child = [&](const std::string& call, int n) {
            return childUnderStrace(run, op, call, "signal=SIGKILL:when=" + std::to_string(n));
        };
        fresh();
        ASSERT_EQ(child("", 0), 0);
        const std::string after = progressSeen(run.string() + "/");
        ASSERT_NE(after, before);

        int kills = 0;
        for (const std::string& call : points) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(call + " #" + std::to_string(n));
                fresh();
                const int status = child(call, n);
                const bool killed = (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                                    (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL);
                ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
                const std::string seen = progressSeen(run.string() + "/");
                EXPECT_TRUE(seen == before || seen == after)
                    << "between:\n  " << seen << "\nbefore:\n  " << before << "\nafter:\n  " << after;
                // Once the game ends before the n-th call, every point of it was tried.
                if (!killed) break;
                ++kills;
                ASSERT_LT(n, 500) << "no end to the calls";
            }
        }
        EXPECT_GT(kills, 10) << "the kills reached the writes";
    }
}

// A full disk is told in the game, and what cannot be written waits: with
// room for the store but none for the grade file, the clear once kept its
// level and lost its stars for good; now the stars wait in the store and
// reach the file at the next start. With no room for the store, nothing of
// the game is written and the state stays as it was.
TEST_F(DurabilityTest, AFullDiskIsToldAndTheNextStartFindsTheStateBeforeOrAfter) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace processes here (not installed, or ptrace refused)";
    const std::filesystem::path start = std::filesystem::path(dir_) / "start";
    makeStartingPlayer(player(), dir_, start);
    const std::string before = progressSeen(start.string() + "/");
    struct Case {
        const char* name;
        std::string op, call;  // the progress files are written with write, the store with pwrite64
        bool after;            // the next start finds the game recorded
    };
    const Case cases[] = {
        {"no room for the grade file", "stageClear", "write", true},
        {"no room for the dark files", "darkClear", "write", true},
        {"no room for the store", "stageClear", "pwrite64", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path run = std::filesystem::path(dir_) / "run-full";
        std::filesystem::remove_all(run);
        std::filesystem::copy(start, run, std::filesystem::copy_options::recursive);
        ASSERT_EQ(childUnderStrace(run, c.op, "", ""), 0);
        const std::string after = progressSeen(run.string() + "/");
        std::filesystem::remove_all(run);
        std::filesystem::copy(start, run, std::filesystem::copy_options::recursive);
        const auto gradesBefore = std::filesystem::file_size(run / "leveldata.dat");

        const int status = childUnderStrace(run, c.op, c.call, "error=ENOSPC");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "told that the disk is full; status " << status;
        EXPECT_EQ(std::filesystem::file_size(run / "leveldata.dat"), gradesBefore) << "the last good file stays";
        EXPECT_EQ(progressSeen(run.string() + "/"), c.after ? after : before);
    }
}

}  // namespace
