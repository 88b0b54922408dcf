#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <future>

#include "tests/game/progress/ProgressFixture.h"

namespace {

using ProgressFilesTest = ProgressTest;

std::vector<uint8_t> le32(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    return out;
}

// While it lives, no file can grow past 300 bytes: smaller than every
// progress file and every page of the store.
class TinyFileSizeLimit {
public:
    TinyFileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = old_;
        tiny.rlim_cur = 300;
        ok_ = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~TinyFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    struct rlimit old_ {};
    sighandler_t oldHandler_ = nullptr;
    bool ok_ = false;
};

std::vector<std::string> strayFiles(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos) out.push_back(name);
    }
    return out;
}

TEST_F(ProgressFilesTest, FilesHoldTheFixedLayouts) {
    player()->load();
    player()->setClearGrade(1, 3);
    player()->setClearGrade(999, 2);
    player()->setDarkModePoint(1, 0x01020304);
    player()->setDarkModePoint(600, 7);
    player()->setDarkModePerfectClear(2);

    auto grades = readFile("leveldata.dat");
    ASSERT_TRUE(grades);
    std::vector<uint8_t> expectGrades(1000, 0);
    expectGrades[1] = 3;
    expectGrades[999] = 2;
    EXPECT_EQ(*grades, expectGrades);

    auto points = readFile("darkmodedata.dat");
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2400u);
    EXPECT_EQ(std::vector<uint8_t>(points->begin(), points->begin() + 4), le32({0x01020304}));
    EXPECT_EQ(std::vector<uint8_t>(points->end() - 4, points->end()), le32({7}));
    EXPECT_EQ(std::count(points->begin() + 4, points->end() - 4, 0), 2392);

    auto perfect = readFile("darkmodeperfect.dat");
    ASSERT_TRUE(perfect);
    std::vector<uint8_t> expectPerfect(600, 0);
    expectPerfect[1] = 1;
    EXPECT_EQ(*perfect, expectPerfect);
}

// What a file holds is checked as it is read: a grade outside 0..3, negative
// points or a perfect mark other than 0 and 1 is damage of that entry. It
// counts as nothing (0x80 bytes once showed 128000 stars, the sum's sign
// dropped), a real clear is recorded over it (a stored 37 once blocked the
// 3-star clear), and the next write mends it. Sums are taken wide.
TEST_F(ProgressFilesTest, ValuesNoGameCouldHaveWrittenCountAsNothing) {
    std::vector<uint8_t> grades(1000, 0x80);
    grades[5] = 0xFF;
    grades[6] = 37;
    grades[7] = 2;
    writeFile("leveldata.dat", grades);
    std::vector<uint8_t> points = le32({0xFFFFFFFE, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF});
    points.resize(2400, 0);
    writeFile("darkmodedata.dat", points);
    std::vector<uint8_t> perfect(600, 0);
    perfect[0] = 1;
    perfect[1] = 0x80;
    writeFile("darkmodeperfect.dat", perfect);
    player()->load();
    EXPECT_EQ(player()->getClearGrade(5), 0);
    EXPECT_EQ(player()->getClearGrade(6), 0);
    EXPECT_EQ(player()->getClearGrade(7), 2);
    EXPECT_EQ(player()->getTotalStar(), 2);
    EXPECT_EQ(player()->getDarkModeBestPoint(1), 0);
    EXPECT_EQ(player()->getDarkModeBestPoint(2), 0);
    EXPECT_EQ(player()->getDarkModeBestPoint(3), 2147483647);
    EXPECT_EQ(player()->getTotalDarkModePoint(), 2147483647);  // 2 x INT_MAX, kept in range
    EXPECT_EQ(player()->getTotalPerfectCount(), 1);

    player()->setClearGrade(6, 3);
    EXPECT_EQ(player()->getClearGrade(6), 3);
    std::vector<uint8_t> mended(1000, 0);
    mended[6] = 3;
    mended[7] = 2;
    EXPECT_EQ(readFile("leveldata.dat"), mended);
}

// Short files set what they hold and leave the rest as it was; long files give
// only their first entries; a missing points file still lets the perfect
// file be read (its marks would otherwise be overwritten with zeros).
TEST_F(ProgressFilesTest, ShortLongAndMissingFiles) {
    struct Case {
        const char* name;
        std::optional<size_t> grades, points, perfect;  // sizes; nullopt = no file
        int gradesRead, pointsRead, perfectRead;        // entries taken from the files
    };
    const Case cases[] = {
        {"all present", 1000, 2400, 600, 1000, 600, 600},
        {"short grades", 10, 2400, 600, 10, 600, 600},
        {"long files", 1500, 3000, 700, 1000, 600, 600},
        {"points of 100 bytes", 1000, 100, 600, 1000, 25, 600},
        {"points of 101 bytes", 1000, 101, 600, 1000, 25, 600},
        {"empty points file", 1000, 0, 600, 1000, 0, 600},
        {"short perfect", 1000, 2400, 10, 1000, 600, 10},
        {"no grades and no points file", std::nullopt, std::nullopt, 600, 0, 0, 600},
        {"no perfect file", 1000, 2400, std::nullopt, 1000, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo::resetForTests();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // A first load fills every table with 2s (perfect marks with 0s)...
        writeFile("leveldata.dat", std::vector<uint8_t>(1000, 2));
        std::vector<uint8_t> twos;
        for (int k = 0; k < 600; ++k) {
            auto v = le32({2});
            twos.insert(twos.end(), v.begin(), v.end());
        }
        writeFile("darkmodedata.dat", twos);
        writeFile("darkmodeperfect.dat", std::vector<uint8_t>(600, 0));
        player()->load();

        // ...then the case's files of 1s are loaded over them.
        std::filesystem::remove(path("leveldata.dat"));
        std::filesystem::remove(path("darkmodedata.dat"));
        std::filesystem::remove(path("darkmodeperfect.dat"));
        if (c.grades) writeFile("leveldata.dat", std::vector<uint8_t>(*c.grades, 1));
        if (c.points) {
            std::vector<uint8_t> ones;
            while (ones.size() < *c.points) ones.push_back(ones.size() % 4 == 0 ? 1 : 0);
            writeFile("darkmodedata.dat", ones);
        }
        if (c.perfect) writeFile("darkmodeperfect.dat", std::vector<uint8_t>(*c.perfect, 1));
        player()->load();

        for (int n = 0; n < 1000; ++n) {
            ASSERT_EQ(player()->getClearGrade(n), n < c.gradesRead ? 1 : 2) << "grade " << n;
        }
        for (int k = 1; k <= 600; ++k) {
            ASSERT_EQ(player()->getDarkModeBestPoint(k), k <= c.pointsRead ? 1 : 2) << "points " << k;
            ASSERT_EQ(player()->getDarkModePerfectClear(k), k <= c.perfectRead ? 1 : 0) << "perfect " << k;
        }
    }
}

// A progress file that is no regular file is never opened for reading: a
// FIFO would hold the launch for ever, a device would give bytes no game
// wrote.
TEST_F(ProgressFilesTest, FilesThatAreNoRegularFilesAreNotRead) {
    ASSERT_EQ(::mkfifo(path("leveldata.dat").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/urandom", path("darkmodedata.dat"));
    auto loaded = std::async(std::launch::async, [this] { player()->load(); });
    if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the reader stuck on the FIFO go before failing.
        ::close(::open(path("leveldata.dat").c_str(), O_WRONLY | O_NONBLOCK));
        loaded.wait();
        FAIL() << "loading waited on the FIFO";
    }
    for (int k = 1; k <= 600; ++k) ASSERT_EQ(player()->getDarkModeBestPoint(k), 0) << k;
    EXPECT_EQ(player()->getTotalStar(), 0);
}

// A write killed half-way leaves its temporary beside the file; the next
// start clears it away and reads the file the write would have replaced.
TEST_F(ProgressFilesTest, AnInterruptedWritesTemporaryIsRemovedAtTheNextStart) {
    player()->load();
    player()->setClearGrade(3, 2);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Dies of SIGXFSZ inside its write, as if killed there.
        struct rlimit none {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &none);
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit tiny {
            300, 300
        };
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        player()->saveLevelData();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    ASSERT_EQ(strayFiles(dir_).size(), 1u);

    restart();
    EXPECT_TRUE(strayFiles(dir_).empty());
    EXPECT_EQ(player()->getClearGrade(3), 2);
}

// A data folder given by a relative name (--data-dir player) is relative to
// the working directory, for reading as for writing: the progress files are
// never looked up among the resource folders.
TEST_F(ProgressFilesTest, RelativeDataFolderReadsBackWhatItWrote) {
    struct RestoreSearchPaths {
        std::vector<std::string> paths = lv::Files::instance().searchPaths();
        ~RestoreSearchPaths() { lv::Files::instance().setSearchPaths(paths); }
    } restore;
    // Without resource folders no lookup can stand in for the working directory.
    lv::Files::instance().setSearchPaths({});
    std::string relative = std::filesystem::relative(dir_, std::filesystem::current_path()).string();
    ASSERT_NE(relative.front(), '/');
    lv::Files::instance().setWritableDir(relative);
    PlayerInfo::resetForTests();

    player()->load();
    player()->setClearLevel(8);
    player()->setClearGrade(8, 3);
    player()->setDarkModePoint(8, 90);
    player()->setDarkModePerfectClear(8);
    restart();
    EXPECT_EQ(player()->getClearLevel(), 8);
    EXPECT_EQ(player()->getClearGrade(8), 3);
    EXPECT_EQ(player()->getDarkModeBestPoint(8), 90);
    EXPECT_EQ(player()->getDarkModePerfectClear(8), 1);
    EXPECT_TRUE(readFile("leveldata.dat"));
}

// A file that cannot be written stays as it was, whole, with no temporary
// beside it; memory keeps the new value and the file catches up later. The
// store, which cannot commit either, catches up at its next flush.
TEST_F(ProgressFilesTest, FailedWriteLeavesTheOldFileWhole) {
    player()->load();
    player()->setClearGrade(3, 1);
    player()->setDarkModePoint(3, 10);
    player()->setDarkModePerfectClear(3);
    auto grades = readFile("leveldata.dat");
    auto points = readFile("darkmodedata.dat");
    auto perfect = readFile("darkmodeperfect.dat");

    {
        TinyFileSizeLimit limit;
        ASSERT_TRUE(limit.ok());
        player()->setClearGrade(4, 2);
        player()->setDarkModePoint(4, 20);
        player()->setDarkModePerfectClear(5);
    }

    EXPECT_EQ(readFile("leveldata.dat"), grades);
    EXPECT_EQ(readFile("darkmodedata.dat"), points);
    EXPECT_EQ(readFile("darkmodeperfect.dat"), perfect);
    EXPECT_TRUE(strayFiles(dir_).empty());
    EXPECT_EQ(player()->getClearGrade(4), 2);
    EXPECT_EQ(player()->getDarkModeBestPoint(4), 20);
    EXPECT_EQ(player()->getDarkModePerfectClear(5), 1);
    EXPECT_TRUE(player()->isAchievementReached(achievementIndexByCode(112)));

    player()->setClearGrade(5, 1);
    player()->setDarkModePoint(5, 5);
    restart();
    EXPECT_EQ(player()->getClearGrade(3), 1);
    EXPECT_EQ(player()->getClearGrade(4), 2);
    EXPECT_EQ(player()->getClearGrade(5), 1);
    EXPECT_EQ(player()->getDarkModeBestPoint(4), 20);
    EXPECT_EQ(player()->getDarkModeBestPoint(5), 5);
    EXPECT_EQ(player()->getDarkModePerfectClear(5), 1);
    EXPECT_EQ(player()->getTotalPerfectCount(), 2);
    EXPECT_TRUE(player()->isAchievementReached(achievementIndexByCode(112)));
}

// Level 1000's grade lives in the store, but its improvement still rewrites
// the grade file, so a grade whose write failed earlier is not lost.
TEST_F(ProgressFilesTest, LevelThousandAlsoCatchesTheGradeFileUp) {
    player()->load();
    player()->setClearGrade(3, 1);

    {
        TinyFileSizeLimit limit;
        ASSERT_TRUE(limit.ok());
        player()->setClearGrade(4, 2);
    }

    player()->setClearGrade(1000, 3);
    restart();
    EXPECT_EQ(player()->getClearGrade(3), 1);
    EXPECT_EQ(player()->getClearGrade(4), 2);
    EXPECT_EQ(player()->getClearGrade(1000), 3);
    auto grades = readFile("leveldata.dat");
    ASSERT_TRUE(grades);
    EXPECT_EQ(grades->size(), 1000u);
}

}  // namespace
