#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>

#include "desktop/shell/Shell.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/play/GameManager.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
class ShellRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = fs::temp_directory_path() / ("lumivale-shell-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    int run(const std::vector<std::string>& args) {
        std::vector<const char*> argv{"lumivale"};
        for (const auto& a : args) argv.push_back(a.c_str());
        return runShell(int(argv.size()), argv.data());
    }

    // Stays all zero when the file cannot be loaded, so a check on the width also catches a
    // missing picture.
    struct Picture {
        int width = 0, height = 0;
        SDL_Color centre{}, corner{};
    };
    static Picture load(const std::string& file) {
        Picture p;
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return p;
        // RGBA32 puts the bytes in memory as r, g, b, a on every byte order, which is what lets
        // the lambda below read px[0] to px[3] directly.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        p.width = s->w;
        p.height = s->h;
        auto at = [&](int x, int y) {
            // Rows are pitch bytes apart, which can be more than width * 4 when the surface pads
            // them.
            const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            return SDL_Color{px[0], px[1], px[2], px[3]};
        };
        p.centre = at(s->w / 2, s->h / 2);
        p.corner = at(2, 2);
        SDL_FreeSurface(s);
        return p;
    }

    fs::path dir_;
};

TEST_F(ShellRun, HeadlessScreenshotOfTheLogoScreenInTheGivenDataFolder) {
    const std::string shot = path("intro.png"), data = path("player");
    // An ASSERT, because the picture and folder checks below mean nothing after a failed run.
    ASSERT_EQ(run({"--headless", "--frames", "120", "--screenshot", shot, "--data-dir", data}), kExitOk);
    Picture p = load(shot);
    EXPECT_EQ(p.width, 480);
    EXPECT_EQ(p.height, 800);
    // The logo screen is white where the logo leaves it.
    EXPECT_EQ(p.corner.r, 255);
    EXPECT_EQ(p.corner.g, 255);
    EXPECT_EQ(p.corner.b, 255);
    // The player's data went to the folder given, nowhere else.
    EXPECT_TRUE(fs::exists(fs::path(data) / "settings.db"));
}

TEST_F(ShellRun, ALandscapeWindowShowsTheLayoutCentredWithItsBackgroundAround) {
    const std::string logo = path("logo.png"), help = path("help.png");
    ASSERT_EQ(
        run({"--headless", "--size", "1280x720", "--frames", "60", "--screenshot", logo, "--data-dir", path("player")}),
        kExitOk);
    Picture p = load(logo);
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    // The logo's white goes on to the window's corners, not black bars.
    EXPECT_EQ(p.corner.r, 255);
    EXPECT_EQ(p.corner.b, 255);

    // The help screen's board goes on beside the layout, mirrored at its
    // edges (the layout is pixels 424 to 855, 0.9 pixels a unit): next to the
    // edge, between the wooden bars, the board shows on both sides of it.
    ASSERT_EQ(run({"--headless", "--size", "1280x720", "--frames", "240", "--screenshot", help, "--data-dir",
                   path("player")}),
              kExitOk);
    SDL_Surface* raw = IMG_Load(help.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto at = [&](int x, int y) {
        const uint8_t* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    int unlike = 0, dark = 0;
    for (int y = 120; y < 600; y += 20) {
        const auto a = at(424 - 3, y), b = at(423 + 3, y);
        for (int i = 0; i < 3; ++i) unlike += std::abs(a[i] - b[i]) > 12;
        for (int x : {0, 200, 420, 860, 1279}) {
            const auto c = at(x, y);
            dark += c[0] + c[1] + c[2] < 60;
        }
    }
    SDL_FreeSurface(s);
    EXPECT_LE(unlike, 3) << "beside the layout, the board mirrored";
    EXPECT_EQ(dark, 0) << "no black bars";
}

TEST_F(ShellRun, EachRunKeepsThePlayerInItsOwnDataFolder) {
    // Two runs in one process (tools and tests call the shell this way),
    // each with its own folder: the second must not reuse the first's store.
    const std::string first = path("first"), second = path("second");
    ASSERT_EQ(run({"--headless", "--frames", "2", "--data-dir", first}), kExitOk);
    ASSERT_EQ(run({"--headless", "--frames", "2", "--data-dir", second}), kExitOk);
    EXPECT_TRUE(fs::exists(fs::path(second) / "settings.db"));
    for (const std::string& dir : {first, second}) {
        // Closing the settings after changing the folder makes the next read come from that
        // folder. The count must be 1 in both: a second run that reused the first store would
        // leave 2 there, and a folder without a count gives the default 0.
        lv::Files::instance().setWritableDir(dir);
        lv::Settings::instance().close();
        EXPECT_EQ(lv::Settings::instance().getInt("appStartCounter", 0), 1) << dir;
    }
    // Leaves no store open in a folder that TearDown is about to delete.
    lv::Settings::instance().close();
}

TEST_F(ShellRun, ScriptDrivesTheGameAndTakesItsScreenshots) {
    const std::string script = path("run.txt");
    std::ofstream(script) << "wait 1s\nscreenshot " << path("logo.png") << "\nwait 2.5s\nscreenshot "
                          << path("next.png") << "\nquit\n";
    ASSERT_EQ(run({"--headless", "--script", script, "--data-dir", path("player"), "--screenshot-every", "60",
                   path("every")}),
              kExitOk);
    Picture logo = load(path("logo.png")), next = load(path("next.png"));
    ASSERT_EQ(logo.width, 480);
    ASSERT_EQ(next.width, 480);
    EXPECT_EQ(logo.corner.r, 255);
    EXPECT_NE(next.corner.r, 255) << "the logo screen should have moved on after 3 s";
    // quit came at frame 210: frames 60, 120, 180 were written.
    for (long f : {60, 120, 180}) EXPECT_TRUE(fs::exists(everyFramePath(path("every"), f))) << f;
    EXPECT_FALSE(fs::exists(everyFramePath(path("every"), 240)));
}

// Whether "nobody" can run the game from where it was built: not from a
// checkout in a home folder only its owner may enter (root's is 0700).
bool nobodyReaches(const std::vector<std::string>& paths) {
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        for (const std::string& p : paths)
            if (::access(p.c_str(), R_OK | X_OK) != 0) ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A store the player cannot write (here: a read-only settings file) is said
// on the command line, the game still runs, and the run leaves no side file
// that would refuse writes later.
TEST_F(ShellRun, AStoreThatCannotBeWrittenIsSaidOnTheCommandLine) {
    const std::string data = path("player");
    ASSERT_EQ(run({"--headless", "--frames", "2", "--data-dir", data}), kExitOk);
    ASSERT_TRUE(fs::exists(data + "/settings.db"));
    ASSERT_EQ(::chmod((data + "/settings.db").c_str(), 0444), 0);
    // As root every file can be written: the run is then made as "nobody",
    // from copies of the game and its resources where it can reach them when
    // the build folder is out of its reach.
    const uid_t nobody = 65534;
    std::string exe = LUMIVALE_EXE, resources;
    if (::geteuid() == 0) {
        const std::string res = lv::Files::instance().searchPaths().front();
        if (!nobodyReaches({exe, res})) {
            fs::create_directories(path("game"));
            fs::copy_file(exe, path("game/lumivale"));
            fs::copy(res, path("game/res"), fs::copy_options::recursive);
            exe = path("game/lumivale");
            resources = path("game/res");
        }
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            ASSERT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown(dir_.c_str(), nobody, nobody), 0);
        ASSERT_TRUE(nobodyReaches({exe})) << "a copy of the game out of reach of nobody: " << exe;
    }
    const std::string err = path("stderr.txt");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0) {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(90);
            // The leak suppressions built into the game serve; the file the
            // environment names may be out of nobody's reach.
            ::setenv("LSAN_OPTIONS", "print_suppressions=0", 1);
        }
        int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        if (!resources.empty()) ::setenv("LUMIVALE_RESOURCES", resources.c_str(), 1);
        ::execl(exe.c_str(), "lumivale", "--headless", "--frames", "5", "--data-dir", data.c_str(), nullptr);
        ::_exit(91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::ifstream in(err);
    const std::string said((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), kExitOk) << said;
    EXPECT_NE(said.find("lumivale: nothing this run achieves will be kept: " + data + "/settings.db cannot be written"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(data + "/settings.db-wal"));
    EXPECT_FALSE(fs::exists(data + "/settings.db-shm"));
}

// A screenshot or a report that cannot be written whole is an error (status
// 1) and leaves no truncated file: a full disk or /dev/full once gave status
// 0 and half a picture. A device is never written over.
TEST_F(ShellRun, AScreenshotOrReportThatCannotBeWrittenWholeIsAnError) {
    struct Case {
        const char* name;
        std::string option, target;
        bool fullDisk;
    };
    const Case cases[] = {
        {"a screenshot to /dev/full", "--screenshot", "/dev/full", false},
        {"a report to /dev/full", "--report", "/dev/full", false},
        {"a screenshot to a full disk", "--screenshot", path("shot.png"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        if (c.fullDisk) {
            // No file may grow past 4 KB: the picture cannot be written whole.
            struct rlimit tiny = old;
            tiny.rlim_cur = 4096;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        }
        const int status = run({"--headless", "--frames", "3", c.option, c.target, "--data-dir", path("player")});
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(status, kExitStartFailed);
        if (c.target == "/dev/full") {
            struct stat st {};
            EXPECT_TRUE(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) << "the device is as it was";
        } else {
            EXPECT_FALSE(fs::exists(c.target)) << "no truncated picture";
            for (const auto& e : fs::directory_iterator(dir_))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        }
    }
}

TEST_F(ShellRun, LanguageAndCountryReachTheGame) {
    ASSERT_EQ(run({"--headless", "--frames", "2", "--lang", "ja_JP", "--country", "JP", "--data-dir", path("player")}),
              kExitOk);
    EXPECT_STREQ(GameManager::getInstance()->getLanguage(), "ja");
    EXPECT_EQ(strcasecmp(GameManager::getInstance()->getMyCountry(), "jp"), 0)
        << GameManager::getInstance()->getMyCountry();
}

// --seed fixes the game's draws: time attack's maze is the one seed 7
// draws, whatever second it is, run after run; without it the clock decides
// again.
TEST_F(ShellRun, ASeedFixesTheGamesDraws) {
    srand48(7);
    const int level = static_cast<int>(lrand48() % 500) + 501;
    for (const char* folder : {"first", "second"}) {
        ASSERT_EQ(run({"--headless", "--frames", "2", "--country", "US", "--seed", "7", "--play", "time-attack",
                       "--data-dir", path(folder)}),
                  kExitOk);
        EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), level) << folder;
    }
    // The clock's draw is one of the seconds the run lasted (a loaded
    // machine may take several).
    const long started = static_cast<long>(std::time(nullptr));
    ASSERT_EQ(
        run({"--headless", "--frames", "2", "--country", "US", "--play", "time-attack", "--data-dir", path("clock")}),
        kExitOk);
    const long ended = static_cast<long>(std::time(nullptr));
    const int got = GameManager::getInstance()->getCurrentLevel();
    bool drawnByTheClock = false;
    for (long second = started; second <= ended; ++second) {
        srand48(second);
        drawnByTheClock = drawnByTheClock || static_cast<int>(lrand48() % 500) + 501 == got;
    }
    EXPECT_TRUE(drawnByTheClock) << got;
}

TEST_F(ShellRun, CommandLineMistakesExitWithStatusTwo) {
    const std::string bad = path("bad.txt");
    std::ofstream(bad) << "wait 1s\nkey f13\n";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--no-such-option"}, "unknown option: --no-such-option"},
        {{"--frames", "0"}, "--frames"},
        {{"--headless", "--script", bad}, "line 2: unknown key: 'f13'"},
        {{"--headless", "--script", path("missing.txt")}, "cannot read the script"},
        // Values echoed in a message, CLI11's own messages too, have their
        // control bytes written out: no forged line, no terminal command.
        {{"--frames=1\nlumivale: forged\x1b[2J"}, "'1\\x0alumivale: forged\\x1b[2J'"},
        {{"--headless=x\ny"}, "x\\x0ay"},
        {{"--no\rsuch"}, "unknown option: --no\\x0dsuch"},
        {{"--headless", "--script", path("a\nb.txt")}, "a\\x0ab.txt"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(c.args), kExitUsage) << c.args[0];
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
        EXPECT_EQ(err.find("\nlumivale: forged"), std::string::npos) << err;
        EXPECT_EQ(err.find('\r'), std::string::npos) << err;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--bogus"}), kExitUsage);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Usage: lumivale"), std::string::npos);
}

TEST_F(ShellRun, VersionPrintsTheProjectsVersion) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--version"}), kExitOk);
    // Compared whole, so any further output on stdout would fail the test.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lumivale " LUMIVALE_VERSION "\n");
}

TEST_F(ShellRun, HelpPrintsTheUsage) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--help"}), kExitOk);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("--screenshot-every N DIR"), std::string::npos);
}

TEST_F(ShellRun, WithoutADisplayItSaysSoUnlessHeadless) {
    // Copied into strings, since the pointers from getenv need not survive the unsetenv calls
    // below.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--frames", "1", "--data-dir", path("player")}), kExitStartFailed);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    // The same command with --headless must work while both variables are still unset.
    EXPECT_EQ(run({"--headless", "--frames", "1", "--data-dir", path("player")}), kExitOk);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

// Sets an environment variable (nullptr: removes it) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty optional means the variable did not exist, which differs from one set to an empty
    // string; the destructor then removes it again.
    std::optional<std::string> old_;
};

TEST_F(ShellRun, ADisplayThatCannotBeReachedIsNoDisplayEither) {
    // Nothing listens there; SDL would quietly fall back to drawing nowhere.
    ScopedEnv display("DISPLAY", ":4242"), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--frames", "1", "--data-dir", path("player")}), kExitStartFailed);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(":4242"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(fs::path(path("player")) / "settings.db")) << "a start was counted";
}

}  // namespace
