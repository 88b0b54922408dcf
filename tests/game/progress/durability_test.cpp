#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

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
    std::vector<char*> argv = {program.data(), const_cast<char*>(dir.c_str()), const_cast<char*>(op.c_str()),
                               nullptr};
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

}  // namespace
