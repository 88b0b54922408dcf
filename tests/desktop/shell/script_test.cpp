#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_keycode.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "desktop/shell/Script.h"
#include "desktop/shell/ScriptPlayer.h"
#include "desktop/shell/Shell.h"

namespace {

using Kind = ScriptCommand::Kind;
using T = ScriptInput::Type;

Script parsed(const std::string& text) {
    Script s;
    std::string error;
    EXPECT_TRUE(parseScript(text, s, &error)) << error;
    return s;
}

TEST(Script, ParsesEveryCommandWithCommentsAndBlankLines) {
    Script s = parsed(
        "# the intro, then the help screen\n"
        "\n"
        "wait 3.2s\n"
        "wait 12   # frames\n"
        "tap 290 45.5\n"
        "drag 240 300 240 500 0.25s\n"
        "drag 0 0 10 10\n"
        "   key back\n"
        "key Q\n"
        "screenshot out/help.png\n"
        "quit\n");
    ASSERT_EQ(s.commands.size(), 9u);
    EXPECT_EQ(s.commands[0].kind, Kind::Wait);
    // 3.2 s at 60 frames a second is 192 frames; a bare number, as in the next command, is frames
    // already.
    EXPECT_EQ(s.commands[0].frames, 192);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].frames, 12);
    EXPECT_EQ(s.commands[2].kind, Kind::Tap);
    EXPECT_EQ(s.commands[2].from, lv::Vec2(290, 45.5f));
    EXPECT_EQ(s.commands[3].kind, Kind::Drag);
    EXPECT_EQ(s.commands[3].from, lv::Vec2(240, 300));
    EXPECT_EQ(s.commands[3].to, lv::Vec2(240, 500));
    EXPECT_EQ(s.commands[3].frames, 15);
    EXPECT_EQ(s.commands[4].frames, 10) << "a drag without a time takes 10 frames";
    EXPECT_EQ(s.commands[5].key, SDLK_ESCAPE);
    EXPECT_EQ(s.commands[6].key, SDLK_q);
    EXPECT_EQ(s.commands[7].path, "out/help.png");
    EXPECT_EQ(s.commands[8].kind, Kind::Quit);
    EXPECT_EQ(s.commands[8].line, 11);
}

TEST(Script, ErrorsNameTheLineAndLeaveTheScriptAlone) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"hop 1 2", "line 1: unknown command: 'hop'"},
        {"wait", "line 1: wait takes one time"},
        {"wait -3", "line 1: not a time: '-3'"},
        {"wait 1.5", "line 1: not a time: '1.5'"},
        {"wait s", "line 1: not a time: 's'"},
        {"wait 1e30s", "line 1: not a time"},
        {"tap 10\n", "line 1: tap takes a position"},
        {"wait 1\ntap 10 abc", "line 2: not a position"},
        {"tap nan 3", "line 1: not a position"},
        {"drag 1 2 3", "line 1: drag takes two positions"},
        {"drag 1 2 3 4 x", "line 1: not a time: 'x'"},
        {"\n\nkey f13", "line 3: unknown key: 'f13'"},
        {"key", "line 1: key takes one key name"},
        {"screenshot", "line 1: screenshot takes one file name"},
        {"quit now", "line 1: quit takes nothing"},
        {"wheel", "line 1: wheel takes notches and an optional position"},
        {"wheel 1 2", "line 1: wheel takes notches and an optional position"},
        {"wheel 1 2 3 4", "line 1: wheel takes notches and an optional position"},
        {"wheel 0", "line 1: not a number of notches from -100 to 100 other than 0: '0'"},
        {"wheel -0", "line 1: not a number of notches"},
        {"wheel 100.5", "line 1: not a number of notches"},
        {"wheel -101", "line 1: not a number of notches"},
        {"wheel up", "line 1: not a number of notches"},
        {"wheel inf", "line 1: not a number of notches"},
        {"wheel 1 10 y", "line 1: not a position: '10 y'"},
        {"until", "line 1: until takes a word and an optional time"},
        {"until a 1s b", "line 1: until takes a word and an optional time"},
        {"until GameScene soon", "line 1: not a time: 'soon'"},
    };
    for (const Case& c : cases) {
        Script s;
        s.commands.resize(1);
        std::string error;
        EXPECT_FALSE(parseScript(c.text, s, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got '" << error << "' for '" << c.text << "'";
        EXPECT_EQ(s.commands.size(), 1u);
    }
}

// A script is bounded input: a 28-byte drag once queued 100 million events
// and aborted the game, and times past int wrapped.
TEST(Script, TimesBeyondADayAreRefused) {
    struct Case {
        const char* text;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"wait 5184000", nullptr},
        {"wait 86400s", nullptr},
        {"drag 0 0 1 1 86400s", nullptr},
        {"wait 5184001", "line 1: not a time of at most 24 hours: '5184001'"},
        {"wait 86400.1s", "line 1: not a time of at most 24 hours: '86400.1s'"},
        {"wait 99999999999999999999", "line 1: not a time of at most 24 hours: '99999999999999999999'"},
        {"drag 0 0 1 1 1666667s\n", "line 1: not a time of at most 24 hours: '1666667s'"},
        {"wait 2147483647\nwait 2147483647", "line 1: not a time of at most 24 hours"},
        {"wait 86400s\ntap 1 1", "line 2: the script runs longer than 24 hours"},
        {"wait 43200s\ndrag 0 0 1 1 43200s\nkey up", "line 3: the script runs longer than 24 hours"},
        {"wait 86400s\nwheel 1", "line 2: the script runs longer than 24 hours"},
        {"wait +5", "line 1: not a time: '+5'"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        bool ok = parseScript(c.text, s, &error);
        if (!c.message) {
            EXPECT_TRUE(ok) << c.text << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got '" << error << "' for '" << c.text << "'";
    }
}

// Only a regular file of at most a megabyte is read as a script: a folder, a
// FIFO or a device never is (the FIFO would hold the start, /dev/zero would
// read for ever).
TEST(Script, OnlyARegularFileOfBoundedSizeIsRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lv-script-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "ok.txt") << "wait 1\ntap 1 2\n";
    std::ofstream(dir / "bad.txt") << "wait 1\nkey f13\n";
    std::ofstream(dir / "huge.txt") << std::string(kMaxScriptBytes + 1, '#');
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string error;  // "" when it reads
    };
    const Case cases[] = {
        {(dir / "ok.txt").string(), ""},
        {(dir / "bad.txt").string(), (dir / "bad.txt").string() + ": line 2: unknown key: 'f13'"},
        {dir.string(), "cannot read the script " + dir.string() + ": is not a regular file"},
        {(dir / "fifo.txt").string(),
         "cannot read the script " + (dir / "fifo.txt").string() + ": is not a regular file"},
        {"/dev/zero", "cannot read the script /dev/zero: is not a regular file"},
        {(dir / "huge.txt").string(),
         "cannot read the script " + (dir / "huge.txt").string() + ": is larger than 1048576 bytes"},
        {(dir / "missing.txt").string(),
         "cannot read the script " + (dir / "missing.txt").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        auto read = std::async(std::launch::async, [&] { return readScriptFile(c.path, s, &error); });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open((dir / "fifo.txt").c_str(), O_WRONLY | O_NONBLOCK));
            FAIL() << c.path << ": the read did not return";
        }
        EXPECT_EQ(read.get(), c.error.empty()) << c.path;
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) EXPECT_EQ(s.commands.size(), 2u);
    }
    fs::remove_all(dir);
}

TEST(Script, KeyNames) {
    const std::pair<const char*, int> keys[] = {
        {"back", SDLK_ESCAPE},
        {"escape", SDLK_ESCAPE},
        {"backspace", SDLK_BACKSPACE},
        {"up", SDLK_UP},
        {"down", SDLK_DOWN},
        {"left", SDLK_LEFT},
        {"right", SDLK_RIGHT},
        {"enter", SDLK_RETURN},
        {"space", SDLK_SPACE},
        {"tab", SDLK_TAB},
        {"pageup", SDLK_PAGEUP},
        {"pagedown", SDLK_PAGEDOWN},
        {"home", SDLK_HOME},
        {"end", SDLK_END},
        {"pause", SDLK_PAUSE},
        {"p", SDLK_p},
        {"f11", SDLK_F11},
        {"f1", 0},
        {"a", SDLK_a},
        {"Z", SDLK_z},
        {"7", SDLK_7},
        {"Back", 0},
        {"", 0},
        {"ab", 0},
    };
    for (auto [name, key] : keys) EXPECT_EQ(scriptKeyCode(name), key) << name;
}

// A wheel rolls where it is told, or else where the mouse was left: by the
// last tap, drag or wheel, and at the centre before any of them.
TEST(Script, WheelNotchesAndWhereTheyRoll) {
    Script s = parsed(
        "wheel 3\n"
        "tap 10 20\n"
        "wheel -1.5\n"
        "drag 0 0 300 500 2\n"
        "wheel 100\n"
        "wheel -2 50 60\n"
        "key tab\n"
        "wheel -100\n");
    struct Want {
        float notches;
        lv::Vec2 at;
    };
    const std::pair<size_t, Want> wheels[] = {
        {0, {3, {240, 400}}}, {2, {-1.5f, {10, 20}}}, {4, {100, {300, 500}}},
        {5, {-2, {50, 60}}},  {7, {-100, {50, 60}}},
    };
    for (auto [i, want] : wheels) {
        ASSERT_EQ(s.commands[i].kind, Kind::Wheel) << i;
        EXPECT_EQ(s.commands[i].notches, want.notches) << i;
        EXPECT_EQ(s.commands[i].from, want.at) << i;
    }
    EXPECT_EQ(s.commands[6].key, SDLK_TAB);
}

// Asks for frames 0 to frames - 1 in turn and notes the frame with each input. The count has to go
// past the script's last frame, or the check for finished fails.
std::vector<std::pair<int, ScriptInput>> play(const std::string& text, int frames) {
    ScriptPlayer p(parsed(text));
    std::vector<std::pair<int, ScriptInput>> all;
    for (int f = 0; f < frames; ++f)
        for (ScriptInput& in : p.inputFor(f)) all.push_back({f, in});
    EXPECT_TRUE(p.finished());
    return all;
}

TEST(ScriptPlayer, TimelineOfTapsKeysAndWaits) {
    auto all = play("wait 0.5s\ntap 10 20\nkey left\nwait 5\nscreenshot a.png\nquit\n", 60);
    struct Want {
        int frame;
        T type;
    };
    // 0.5 s is 30 frames, so the tap goes down at 30 and up at 31. The key starts on that release
    // frame and ends at 32; five more frames give 37, where the screenshot and quit both fall
    // because neither takes time.
    const Want want[] = {{30, T::TouchDown}, {31, T::TouchUp},    {31, T::KeyDown},
                         {32, T::KeyUp},     {37, T::Screenshot}, {37, T::Quit}};
    ASSERT_EQ(all.size(), std::size(want));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].first, want[i].frame) << i;
        EXPECT_EQ(all[i].second.type, want[i].type) << i;
    }
    EXPECT_EQ(all[0].second.position, lv::Vec2(10, 20));
    EXPECT_EQ(all[1].second.position, lv::Vec2(10, 20));
    EXPECT_EQ(all[2].second.key, SDLK_LEFT);
    EXPECT_EQ(all[4].second.path, "a.png");
}

TEST(ScriptPlayer, AWheelRollsOnceAndTakesOneFrame) {
    auto all = play("wait 2\nwheel -2 100 200\nwheel 1\ntap 5 5\n", 10);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].first, 2);
    EXPECT_EQ(all[0].second.type, T::Wheel);
    EXPECT_EQ(all[0].second.notches, -2);
    EXPECT_EQ(all[0].second.position, lv::Vec2(100, 200));
    EXPECT_EQ(all[1].first, 3);
    EXPECT_EQ(all[1].second.type, T::Wheel);
    EXPECT_EQ(all[1].second.position, lv::Vec2(100, 200));
    EXPECT_EQ(all[2].first, 4);
    EXPECT_EQ(all[2].second.type, T::TouchDown);
}

TEST(ScriptPlayer, DragMovesEvenlyAndReleasesAtTheEnd) {
    auto all = play("drag 100 400 300 400 4\ntap 1 1\n", 10);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[0].first, 0);
    EXPECT_EQ(all[0].second.type, T::TouchDown);
    // The 200 units are split over 4 frames, 50 in each, starting the frame after the touch. The
    // last move already reaches the end, and the release follows in the same frame.
    const float xs[] = {150, 200, 250, 300};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(all[1 + k].first, 1 + k);
        EXPECT_EQ(all[1 + k].second.type, T::TouchMove);
        EXPECT_FLOAT_EQ(all[1 + k].second.position.x, xs[k]);
        EXPECT_FLOAT_EQ(all[1 + k].second.position.y, 400);
    }
    EXPECT_EQ(all[5].first, 4);
    EXPECT_EQ(all[5].second.type, T::TouchUp);
    EXPECT_EQ(all[5].second.position, lv::Vec2(300, 400));
    EXPECT_EQ(all[6].first, 4) << "the next command starts on the release frame";
    EXPECT_EQ(all[6].second.type, T::TouchDown);
}

TEST(ScriptPlayer, SkippedFramesDeliverLateInOrder) {
    ScriptPlayer p(parsed("tap 1 1\nwait 3\nkey up\n"));
    // The tap takes frames 0 and 1, the wait leads from 1 to 4, and the key is released at 5.
    EXPECT_EQ(p.lastFrame(), 5);
    auto late = p.inputFor(10);
    ASSERT_EQ(late.size(), 4u);
    EXPECT_EQ(late[0].type, T::TouchDown);
    EXPECT_EQ(late[1].type, T::TouchUp);
    EXPECT_EQ(late[2].type, T::KeyDown);
    EXPECT_EQ(late[3].type, T::KeyUp);
    EXPECT_TRUE(p.finished());
    EXPECT_TRUE(p.inputFor(11).empty());
}

// The shell counts frames in a long: past the range of int the input due
// still comes, and a day-long drag makes its moves as their frames come.
TEST(ScriptPlayer, FramesPastTheRangeOfIntAndDayLongDrags) {
    ScriptPlayer late(parsed("wait 10\ntap 1 1\n"));
    // This frame is above 2147483647, the limit of a 32-bit int; narrowed to one it would become
    // -1294967296, and no input would be due.
    EXPECT_EQ(late.inputFor(3'000'000'000LL).size(), 2u);
    EXPECT_TRUE(late.finished());

    ScriptPlayer drag(parsed("drag 0 0 100 100 86400s\nquit\n"));
    // A drag ends as many frames after its start as it lasts, and quit falls on that release
    // frame: 86400 x 60 = 5184000.
    EXPECT_EQ(drag.lastFrame(), 5184000);
    ASSERT_EQ(drag.inputFor(0).size(), 1u);
    auto second = drag.inputFor(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].type, T::TouchMove);
    EXPECT_FLOAT_EQ(second[0].position.x, 100.0f / 5184000);
    EXPECT_FALSE(drag.finished());
}

// until waits for the screen, not for the clock: what follows starts on the
// frame that shows the word, however late that is, and a screen that never
// comes ends the script when the wait's time is out.
TEST(ScriptPlayer, UntilWaitsForTheScreenAndEndsTheScriptWhenItNeverComes) {
    std::string screen = "scene=LogoScene layers=LogoScene";
    int asked = 0;
    ScriptPlayer p(parsed("wait 2\nuntil ChoicePopup 10\nkey enter\nwait 3\ntap 5 5\n"), [&] {
        ++asked;
        return screen;
    });
    std::vector<std::pair<int, ScriptInput>> all;
    for (int f = 0; f < 30; ++f) {
        if (f == 7) screen = "scene=MainLayer layers=MainLayer,ChoicePopup";
        for (const ScriptInput& in : p.inputFor(f)) all.push_back({f, in});
    }
    EXPECT_EQ(asked, 6) << "asked on frames 2 to 7 only";
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].first, 7);
    EXPECT_EQ(all[0].second.type, T::KeyDown);
    EXPECT_EQ(all[1].first, 8);
    EXPECT_EQ(all[1].second.type, T::KeyUp);
    EXPECT_EQ(all[2].first, 11);
    EXPECT_EQ(all[2].second.type, T::TouchDown);
    EXPECT_TRUE(p.finished());

    // Already there: met on its first frame.
    ScriptPlayer at(parsed("until MainLayer\nkey up\n"), [&] { return screen; });
    ASSERT_EQ(at.inputFor(0).size(), 1u);

    ScriptPlayer never(parsed("until GameScene 0.5s\nkey enter\nquit\n"), [&] { return screen; });
    for (int f = 0; f < 30; ++f) EXPECT_TRUE(never.inputFor(f).empty()) << f;
    const auto out = never.inputFor(30);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, T::Unmet);
    EXPECT_EQ(out[0].path, "line 1: until GameScene: not on the screen within 30 frames");
    EXPECT_TRUE(never.finished());
    EXPECT_TRUE(never.inputFor(31).empty());

    // With no screen to ask, nothing is ever seen.
    ScriptPlayer blind(parsed("until x 1\n"));
    EXPECT_TRUE(blind.inputFor(0).empty());
    EXPECT_EQ(blind.inputFor(1).size(), 1u);
}

TEST(ScriptPlayer, EmptyScriptIsFinishedAtOnce) {
    ScriptPlayer p(Script{});
    EXPECT_TRUE(p.finished());
    EXPECT_EQ(p.lastFrame(), -1);
    EXPECT_TRUE(p.inputFor(0).empty());
}

// --- Through the real shell ---------------------------------------------------

// Runs the game headless with a script and keeps its last frame. Every frame
// advances the game by exactly 1/60 s, so two runs whose scripts differ in
// one command differ on screen only by what that command did.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ =
            std::filesystem::temp_directory_path() / ("lumivale-script-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    struct Picture {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // How many pixels of the rows [top, bottom) (counted from the top of
        // the picture) differ from `other`'s.
        long differingPixels(const Picture& other, int top, int bottom) const {
            long n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < width; ++x) {
                    // Rows are packed without padding at 4 bytes a pixel: with a width of 480,
                    // pixel 10 of row 2 begins at (2 x 480 + 10) x 4 = 3880. Both pictures need
                    // the same width and at least bottom rows. The comparison takes 3 bytes, so
                    // alpha plays no part.
                    size_t at = (size_t(y) * width + x) * 4;
                    if (std::memcmp(&rgba[at], &other.rgba[at], 3) != 0) ++n;
                }
            return n;
        }
    };

    // The picture the game shows at the end of `script` (a fresh player each run).
    Picture lastFrame(const std::string& name, const std::string& script) {
        // The script, the screenshot and the data folder all carry the run's name, so two runs in
        // one test need different names, or the second would find the first one's player data.
        const std::string file = (dir_ / (name + ".txt")).string(), shot = (dir_ / (name + ".png")).string();
        // The screenshot and quit are appended here, so a script must end with a line break and
        // must not quit by itself.
        std::ofstream(file) << script << "screenshot " << shot << "\nquit\n";
        const std::string data = (dir_ / (name + "-data")).string();
        const char* argv[] = {"lumivale", "--headless", "--data-dir", data.c_str(), "--script", file.c_str()};
        EXPECT_EQ(runShell(int(std::size(argv)), argv), kExitOk) << name;
        Picture p;
        SDL_Surface* raw = IMG_Load(shot.c_str());
        if (!raw) {
            // The picture returned here has width 0, which the callers' check for 480 catches
            // before any pixels are compared.
            ADD_FAILURE() << name << ": no screenshot";
            return p;
        }
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        p.width = s->w;
        p.height = s->h;
        // A surface row may be longer than its pixels, so the copy steps by pitch but takes w * 4
        // bytes.
        for (int y = 0; y < s->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            p.rgba.insert(p.rgba.end(), row, row + s->w * 4);
        }
        SDL_FreeSurface(s);
        return p;
    }

    std::filesystem::path dir_;
};

// Past the logo to the help screen; then on, past the first day's gift, to
// the main menu and the stage selection of a first start.
const char* kToHelp = "wait 3.5s\n";
// Each command ends with its own line break, so a test can append further commands directly. The
// taps leave the mouse at 130,445, where a wheel without a position then rolls.
const char* kToStages = "wait 3.5s\ntap 290 45\nwait 1s\ntap 240 120\nwait 1s\ntap 130 445\nwait 1.5s\n";

// Tab moves the keyboard focus on the help screen: the bottom bar with its
// two buttons changes, the rest of the screen does not.
TEST_F(ScriptRun, TabMovesTheFocus) {
    // The wait of 1 takes the place of key tab, which lasts one frame. Both screenshots therefore
    // fall on the same frame, and animation cannot account for a difference.
    Picture still = lastFrame("still", std::string(kToHelp) + "wait 1\nwait 10\n");
    Picture tabbed = lastFrame("tabbed", std::string(kToHelp) + "key tab\nwait 10\n");
    ASSERT_EQ(still.width, 480);
    ASSERT_EQ(tabbed.width, 480);
    EXPECT_EQ(tabbed.differingPixels(still, 0, 600), 0) << "the same frame above the buttons";
    EXPECT_GT(tabbed.differingPixels(still, 680, 800), 200) << "the focus should have moved";
}

// The wheel scrolls the stage selection; rolled back as far, it is where it
// started.
TEST_F(ScriptRun, TheWheelScrollsTheStageSelection) {
    Picture still = lastFrame("still", std::string(kToStages) + "wait 1\nwait 1.5s\nwait 1\nwait 1.5s\n");
    Picture rolled = lastFrame("rolled", std::string(kToStages) + "wheel 3\nwait 1.5s\nwait 1\nwait 1.5s\n");
    Picture back = lastFrame("back", std::string(kToStages) + "wheel 3 240 400\nwait 1.5s\nwheel -3\nwait 1.5s\n");
    ASSERT_EQ(still.width, 480);
    ASSERT_EQ(rolled.width, 480);
    ASSERT_EQ(back.width, 480);
    // The path repeats itself row by row; its numbers are what mostly moves.
    EXPECT_GT(rolled.differingPixels(still, 0, 800), 480 * 800 / 50) << "the path should have scrolled";
    EXPECT_EQ(back.differingPixels(still, 0, 800), 0) << "three notches back should undo three notches";
}

}  // namespace
