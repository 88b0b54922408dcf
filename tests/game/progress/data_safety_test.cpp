// The player's data under damage, odd files and passing failures: what
// cannot be read now is never overwritten, only what is proven damaged is
// moved aside (and salvaged), and the player is told in the game.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "game/progress/DataNotice.h"
#include "tests/game/progress/ProgressFixture.h"

namespace {

namespace fs = std::filesystem;
using DataSafetyTest = ProgressTest;
using Kind = DataNotice::Kind;

bool posted(Kind kind) {
    auto all = DataNotice::posted();
    return std::find(all.begin(), all.end(), kind) != all.end();
}

int brokenCopies(const std::string& dir, const std::string& name) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string().rfind(name + ".broken-", 0) == 0 &&
             !e.path().filename().string().ends_with("-wal") && !e.path().filename().string().ends_with("-shm");
    return n;
}

// Runs `body` in a child process that an alarm ends after 20 s: a store that
// blocks in its open fails the test instead of holding it.
void withinTwentySeconds(const std::function<void()>& body) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "the store blocked the start";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The player of these tests: 37 stages cleared with three stars each (111
// stars), and level 37 as the highest cleared level.
void writePlayer(PlayerInfo* p);

// An empty data folder `dir` with only that player in it.
void freshPlayer(const std::string& dir) {
    PlayerInfo::resetForTests();
    fs::remove_all(dir);
    fs::create_directories(dir);
    writePlayer(PlayerInfo::getInstance());
}

void writePlayer(PlayerInfo* p) {
    p->load();
    for (int n = 1; n <= 37; ++n) {
        PlayerInfo::Batch end(p);
        p->setClearLevel(n);
        p->setClearGrade(n, 3);
    }
    PlayerInfo::resetForTests();
}

// A path of the settings store that is no regular file is refused before
// any open that could block (a FIFO held the start for ever, deaf to SIGTERM);
// the run goes on without saving and says so.
TEST_F(DataSafetyTest, AStoreThatIsNoRegularFileIsRefusedBeforeItsOpen) {
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& f) { fs::create_directory(f); }},
        {"a link to a device", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
        {"a link out of the data folder",
         [](const std::string& f) {
             fs::copy_file(f + ".sound", "/tmp/lumivale-elsewhere.db", fs::copy_options::overwrite_existing);
             fs::create_symlink("/tmp/lumivale-elsewhere.db", f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo::resetForTests();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        lv::Settings::instance().setInt("clearLevel", 5);
        lv::Settings::instance().close();
        fs::rename(path("settings.db"), path("settings.db.sound"));
        c.make(path("settings.db"));
        const auto type = fs::symlink_status(path("settings.db")).type();
        withinTwentySeconds([&] {
            player()->load();
            player()->setSound(false);
            EXPECT_EQ(player()->getClearLevel(), 0);
            EXPECT_TRUE(posted(Kind::ReadOnly));
            EXPECT_NE(lv::Settings::instance().writeProblem(), "");
            PlayerInfo::resetForTests();
        });
        EXPECT_EQ(fs::symlink_status(path("settings.db")).type(), type) << "left as it was";
        EXPECT_EQ(brokenCopies(dir_, "settings.db"), 0);
        fs::remove("/tmp/lumivale-elsewhere.db");
    }
}

// A passing failure to open the store is no damage: the sound store is not
// moved aside (it once was, and the game started from level 0 and never
// looked at the copy again), nothing is written over it, and the run is
// read-only with the notice. The next start finds everything.
TEST_F(DataSafetyTest, APassingFailureToOpenTheStoreLeavesItUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> during;  // makes the failure (undone after the run)
        std::function<void(const std::string&)> after;
        bool readable;  // the record still shows while the store cannot be written
    };
    // Every free descriptor taken for real, `spare` of them given back: with
    // one left the store opens as it stands for reading (one file, no log);
    // with none nothing can be read. Lowering the limit to the count open was
    // not enough: descriptors closed earlier leave gaps below it, and what
    // the store could open then depended on the machine.
    static std::vector<int> held;
    auto takeDescriptors = [](int spare) {
        return [spare](const std::string&) {
            for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && held.size() < 100000;)
                held.push_back(fd);
            ASSERT_EQ(errno, EMFILE);
            for (int i = 0; i < spare && !held.empty(); ++i) {
                ::close(held.back());
                held.pop_back();
            }
        };
    };
    auto giveBack = [](const std::string&) {
        for (int fd : held) ::close(fd);
        held.clear();
    };
    // Far fewer descriptors to take than the usual limit of a CI machine.
    struct rlimit files {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    struct rlimit few = files;
    few.rlim_cur = std::min<rlim_t>(files.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const Case cases[] = {
        {"too many open files, one left", takeDescriptors(1), giveBack, true},
        {"too many open files, none left", takeDescriptors(0), giveBack, false},
        {"a folder where the log goes", [](const std::string& d) { fs::create_directory(d + "settings.db-wal"); },
         [](const std::string& d) { fs::remove(d + "settings.db-wal"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPlayer(dir_);
        const auto before = readFile("settings.db");
        ASSERT_TRUE(before);

        c.during(dir_);
        player()->load();
        const int seen = player()->getClearLevel();
        player()->setSearchItem(5);
        c.after(dir_);
        EXPECT_EQ(seen, c.readable ? 37 : 0);
        EXPECT_TRUE(posted(Kind::ReadOnly));
        EXPECT_EQ(brokenCopies(dir_, "settings.db"), 0);
        EXPECT_EQ(readFile("settings.db"), before);

        restart();
        EXPECT_EQ(player()->getClearLevel(), 37);
        EXPECT_EQ(player()->getTotalStar(), 111);
    }
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// A grade file that is there but cannot be read now (another user's, mode
// 0000; a link out of the data folder; a folder) is never written in that
// run: it was once overwritten from memory with zeros, 111 stars lost. The
// clear of this run waits in the store and reaches the file once it can be
// read again.
TEST_F(DataSafetyTest, AProgressFileThatCannotBeReadIsNeverOverwritten) {
    struct Case {
        const char* name;
        void (*lock)(const std::string& d);
        void (*unlock)(const std::string& d);
        bool unprivileged;
    };
    const Case cases[] = {
        {"no permission", [](const std::string& d) { ::chmod((d + "leveldata.dat").c_str(), 0); },
         [](const std::string& d) { ::chmod((d + "leveldata.dat").c_str(), 0644); }, true},
        {"a link out of the data folder",
         [](const std::string& d) {
             fs::rename(d + "leveldata.dat", "/tmp/lumivale-grades-elsewhere");
             fs::create_symlink("/tmp/lumivale-grades-elsewhere", d + "leveldata.dat");
         },
         [](const std::string& d) {
             fs::remove(d + "leveldata.dat");
             fs::rename("/tmp/lumivale-grades-elsewhere", d + "leveldata.dat");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPlayer(dir_);
        const auto grades = readFile("leveldata.dat");
        c.lock(dir_);
        auto run = [&] {
            PlayerInfo::resetForTests();
            player()->load();
            EXPECT_EQ(player()->getTotalStar(), 0);
            EXPECT_TRUE(posted(Kind::ReadOnly));
            PlayerInfo::Batch end(player());
            player()->setClearLevel(38);
            player()->setClearGrade(38, 2);
        };
        if (c.unprivileged) {
            asUnprivileged(dir_, [&] {
                run();
                PlayerInfo::resetForTests();
            });
        } else {
            run();
            PlayerInfo::resetForTests();
        }
        c.unlock(dir_);
        EXPECT_EQ(readFile("leveldata.dat"), grades) << "the file is as it was";

        restart();
        EXPECT_EQ(player()->getTotalStar(), 113);
        EXPECT_EQ(player()->getClearGrade(38), 2);
        EXPECT_EQ(player()->getClearLevel(), 38);
        auto mended = *grades;
        mended[38] = 2;
        EXPECT_EQ(readFile("leveldata.dat"), mended) << "the waiting clear reached the file";
    }
}

// A damaged store is moved aside, what still reads of it is kept, the
// player is told, and the clear level agrees with the grade file again (it
// once showed level 0 beside a grade file of 37 cleared stages).
TEST_F(DataSafetyTest, ADamagedStoreIsSalvagedAndTheClearLevelFollowsTheGrades) {
    writePlayer(player());
    {
        std::ofstream out(path("settings.db"), std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 512; ++i) out << "garbage!";
    }
    player()->load();
    EXPECT_TRUE(posted(Kind::Salvaged));
    EXPECT_EQ(brokenCopies(dir_, "settings.db"), 1);
    EXPECT_EQ(player()->getClearLevel(), 37);
    EXPECT_EQ(player()->getTotalStar(), 111);
    EXPECT_TRUE(player()->isAchievementReached(achievementIndexByCode(33)));  // 30 stages
    restart();
    EXPECT_EQ(player()->getClearLevel(), 37);
    EXPECT_FALSE(posted(Kind::Salvaged)) << "told once, when it happened";
}

// With no usable data folder at all (HOME unset, and a home folder that
// does not exist, as nobody's), the game says so instead of saving under the
// working directory.
TEST_F(DataSafetyTest, NoUsableDataFolderIsSaid) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody, whose home folder does not exist";
    asUnprivileged(dir_, [&] {
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        lv::Files::instance().setWritableDir("");
        PlayerInfo::resetForTests();
        player()->load();
        player()->setSound(false);
        EXPECT_TRUE(posted(Kind::NoDataFolder));
        EXPECT_NE(lv::Files::instance().writableDir().rfind("/nonexistent/", 0), std::string::npos);
        PlayerInfo::resetForTests();
    });
}

// The notice shows in the game, on the running screen, for a few seconds.
TEST_F(DataSafetyTest, ANoticeShowsOnTheRunningScreenAndGoes) {
    DataNotice::post(Kind::DiskFull);
    DataNotice::post(Kind::DiskFull);
    EXPECT_EQ(DataNotice::posted(), std::vector<Kind>{Kind::DiskFull});
    DataNotice::update(1.0f / 60);
    EXPECT_EQ(DataNotice::showing(), "Load fail") << "no texts loaded in this test: the key's fallback";
    for (int i = 0; i < 6 * 60; ++i) DataNotice::update(1.0f / 60);
    EXPECT_EQ(DataNotice::showing(), "");
}

}  // namespace
