#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>

#include "engine/Files.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lv-files-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "a/leveldata");
        fs::create_directories(root_ / "b/leveldata");
        write(root_ / "a/leveldata/level001.dat", "AAA");
        write(root_ / "b/leveldata/level001.dat", "BB");
        write(root_ / "b/only-b.txt", "b");
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().setSearchPaths({(root_ / "a").string(), (root_ / "b").string()});
    }
    void TearDown() override {
        lv::Files::instance().setSearchPaths(saved_);
        fs::remove_all(root_);
    }
    static void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

    fs::path root_;
    std::vector<std::string> saved_;
};

TEST_F(FilesTest, SearchPathsAreTriedInOrder) {
    auto& f = lv::Files::instance();
    EXPECT_EQ(f.fullPath("leveldata/level001.dat"), (root_ / "a/leveldata/level001.dat").string());
    EXPECT_EQ(f.fullPath("only-b.txt"), (root_ / "b/only-b.txt").string());
    EXPECT_EQ(f.fullPath("missing.txt"), "");
    EXPECT_EQ(f.fullPath(""), "");
    // A folder is not a file.
    EXPECT_FALSE(f.exists("leveldata"));
    EXPECT_EQ(f.readText("leveldata/level001.dat"), "AAA");
    EXPECT_TRUE(f.readAll("missing.txt").empty());
    // Absolute paths bypass the search paths.
    EXPECT_EQ(f.readText((root_ / "b/leveldata/level001.dat").string()), "BB");
}

TEST_F(FilesTest, WritableDirIsCreatedAndEndsWithSlash) {
    auto& f = lv::Files::instance();
    fs::path dir = root_ / "data/nested";
    f.setWritableDir(dir.string());
    EXPECT_EQ(f.writableDir(), dir.string() + "/");
    EXPECT_TRUE(fs::is_directory(dir));

    // A relative folder is taken from the working directory, once.
    fs::path saved = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the checks. The
    // result must still name root_, which shows the path was made absolute during the call.
    fs::current_path(root_);
    f.setWritableDir("player/../player2");
    fs::current_path(saved);
    EXPECT_EQ(f.writableDir(), (root_ / "player2").string() + "/");
    EXPECT_TRUE(fs::is_directory(root_ / "player2"));
}

TEST_F(FilesTest, WriteAtomicReplacesWholeFileAndLeavesNoTemporary) {
    fs::path p = root_ / "progress.dat";
    write(p, "old contents");
    const std::string fresh(1000, 'x');
    ASSERT_TRUE(lv::Files::writeAtomic(p.string(), fresh.data(), fresh.size()));
    std::ifstream in(p, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, fresh);
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(root_)) {
        if (e.is_regular_file()) ++entries;
    }
    // Only regular files directly in root_ are counted, not the folders a and b, so a leftover
    // temporary would make this 2.
    EXPECT_EQ(entries, 1u);
}

TEST_F(FilesTest, WriteAtomicFailureKeepsOldFile) {
    fs::path p = root_ / "missing-dir/progress.dat";
    EXPECT_FALSE(lv::Files::writeAtomic(p.string(), "abc", 3));
    EXPECT_FALSE(fs::exists(p));

    // A read-only folder refuses the temporary; the old file stays intact.
    // Root ignores folder permissions: the write is then tried as nobody.
    fs::path ro = root_ / "ro";
    fs::create_directories(ro);
    write(ro / "f.dat", "keep");
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) ASSERT_EQ(::chown(ro.c_str(), 65534, 65534), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(lv::Files::writeAtomic((ro / "f.dat").string(), "new", 3) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write must fail";
    fs::permissions(ro, fs::perms::owner_all);
    std::ifstream in(ro / "f.dat");
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 1) << "no temporary left";
}

// Files read whole are outside input: a FIFO must not hold the reader, a
// device must not be read for ever, and a file past the limit is refused.
TEST_F(FilesTest, ReadRegularFileTakesOnlyRegularFilesWithinTheLimit) {
    write(root_ / "ten.txt", "0123456789");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t limit;
        bool cutLonger;
        std::optional<std::string> bytes;  // nullopt: refused
        std::string error;
    };
    const Case cases[] = {
        {(root_ / "ten.txt").string(), 10, false, "0123456789", ""},
        {(root_ / "ten.txt").string(), 9, false, std::nullopt, "is larger than 9 bytes"},
        {(root_ / "ten.txt").string(), 4, true, "0123", ""},
        {(root_ / "a").string(), 100, false, std::nullopt, "is not a regular file"},
        {(root_ / "fifo").string(), 100, false, std::nullopt, "is not a regular file"},
        {"/dev/zero", 100, true, std::nullopt, "is not a regular file"},
        {(root_ / "missing").string(), 100, false, std::nullopt, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        std::string error;
        auto read = std::async(std::launch::async,
                               [&] { return lv::Files::readRegularFile(c.path, c.limit, &error, c.cutLonger); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a reader stuck on the FIFO go before failing.
            ::close(::open((root_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK));
            FAIL() << "the read did not return";
        }
        auto got = read.get();
        if (c.bytes) {
            ASSERT_TRUE(got) << error;
            EXPECT_EQ(std::string(got->begin(), got->end()), *c.bytes);
        } else {
            EXPECT_FALSE(got);
            EXPECT_EQ(error, c.error);
        }
    }
    // Through the search paths too, with the limit the caller gives.
    EXPECT_EQ(lv::Files::instance().readText("leveldata/level001.dat", 3), "AAA");
    EXPECT_EQ(lv::Files::instance().readText("leveldata/level001.dat", 2), "");
}

// A writer killed in the middle of writeAtomic leaves its temporary behind;
// the next start removes it, but never the temporary of a writer that is
// still running, nor anything that only looks like one.
TEST_F(FilesTest, TemporariesOfWritersThatAreGoneAreRemoved) {
    const fs::path dir = root_ / "data";
    fs::create_directories(dir);
    const fs::path target = dir / "leveldata.dat";
    // The writer dies of SIGXFSZ inside its write, as if killed mid-write.
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        struct rlimit none {
            0, 0
        };
        ::setrlimit(RLIMIT_CORE, &none);
        struct rlimit tiny {
            100, 100
        };
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        const std::string bytes(1000, 'x');
        lv::Files::writeAtomic(target.string(), bytes.data(), bytes.size());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    std::set<std::string> left;
    for (auto& e : fs::directory_iterator(dir)) left.insert(e.path().filename().string());
    ASSERT_EQ(left.size(), 1u) << "the killed write left no temporary";
    const std::string stale = *left.begin();

    // A writer that is still running: a child that waits to be killed.
    pid_t alive = ::fork();
    ASSERT_GE(alive, 0);
    if (alive == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string running = "darkmodedata.dat.tmp-" + std::to_string(alive) + "-Ab12Cd";
    const std::vector<std::string> lookalikes = {
        "notes.tmp-" + std::to_string(writer) + "-abc",      // not six letters
        "notes.tmp-x" + std::to_string(writer) + "-abcdef",  // no process id
        "leveldata.dat",
    };
    write(dir / running, "half");
    for (const std::string& name : lookalikes) write(dir / name, "keep");
    fs::create_directories(dir / ("folder.tmp-" + std::to_string(writer) + "-abcdef"));

    EXPECT_EQ(lv::Files::removeStaleTemporaries(dir.string()), 1);
    EXPECT_FALSE(fs::exists(dir / stale));
    EXPECT_TRUE(fs::exists(dir / running));
    for (const std::string& name : lookalikes) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / ("folder.tmp-" + std::to_string(writer) + "-abcdef")));

    ::kill(alive, SIGKILL);
    ::waitpid(alive, &status, 0);
    EXPECT_EQ(lv::Files::removeStaleTemporaries(dir.string()), 1);
    EXPECT_FALSE(fs::exists(dir / running));
}

// The data and cache folders as a fresh process finds them with `env`
// (NAME=value, or NAME alone to unset it), run in a child (as `uid` when
// given) so that nothing of it stays: "<data folder>|<its problem>|<cache>".
std::string foldersFound(const std::vector<std::string>& env, std::optional<uid_t> uid = std::nullopt) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (uid && (::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(3);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos)
                ::unsetenv(e.c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        auto& f = lv::Files::instance();
        f.setWritableDir("");
        f.setCacheDir("");
        const std::string text = f.writableDir() + "|" + f.writableDirProblem() + "|" + f.cacheDir();
        if (::write(out[1], text.data(), text.size()) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// An XDG_DATA_HOME that is no usable folder (a file, /proc, a loop of links,
// a relative name) gives way to ~/.local/share: the game once saved nothing
// there and said nothing. The cache folder follows the same rules.
TEST_F(FilesTest, FoldersThatCannotBeUsedGiveWayToTheHomeFolder) {
    const std::string home = (root_ / "home").string();
    fs::create_directories(home);
    write(root_ / "a-file", "x");
    fs::create_symlink(root_ / "loop", root_ / "loop");
    const std::string expected = home + "/.local/share/lumivale/||" + home + "/.cache/lumivale/";
    for (const std::string& xdg :
         {(root_ / "a-file").string(), std::string("/proc"), (root_ / "loop").string(), std::string("relative")}) {
        SCOPED_TRACE(xdg);
        EXPECT_EQ(foldersFound({"XDG_DATA_HOME=" + xdg, "XDG_CACHE_HOME=" + xdg, "HOME=" + home}), expected);
    }
    EXPECT_EQ(foldersFound({"XDG_DATA_HOME=" + (root_ / "xdg").string(), "XDG_CACHE_HOME", "HOME=" + home}),
              (root_ / "xdg").string() + "/lumivale/||" + home + "/.cache/lumivale/");
    EXPECT_FALSE(fs::exists("relative")) << "nothing under the working directory";
}

// HOME unset, empty or relative: the home folder comes from the password
// database, never from the working directory (a start from elsewhere once
// looked like lost progress); with no usable folder at all the problem is
// said. Run as nobody, whose home folder does not exist.
TEST_F(FilesTest, WithoutAUsableHomeTheDataFolderIsNeverTheWorkingDirectory) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody, whose home folder does not exist";
    const std::string cwd = fs::current_path().string();
    for (const std::vector<std::string>& env : {std::vector<std::string>{"HOME", "XDG_DATA_HOME"},
                                                {"HOME=", "XDG_DATA_HOME"},
                                                {"HOME=somewhere", "XDG_DATA_HOME=elsewhere"}}) {
        SCOPED_TRACE(env[0]);
        const std::string found = foldersFound(env, 65534);
        const std::string folder = found.substr(0, found.find('|'));
        const std::string problem = found.substr(found.find('|') + 1, found.rfind('|') - found.find('|') - 1);
        EXPECT_EQ(folder.rfind("/nonexistent/", 0), 0u) << found;
        EXPECT_NE(problem, "") << found;
        EXPECT_EQ(folder.rfind(cwd, 0), std::string::npos) << found;
    }
}

}  // namespace
