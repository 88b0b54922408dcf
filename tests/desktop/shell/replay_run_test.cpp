// Replays in the real executable: a scripted clear leaves one in the data
// folder, `--replay` plays it back to the same result screen, and a file it
// cannot play is refused with its reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop/shell/Shell.h"
#include "game/play/GameManager.h"
#include "game/rules/ReplayFile.h"

namespace fs = std::filesystem;

namespace {

class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = fs::temp_directory_path() / ("lumivale-replay-run-" + std::to_string(::getpid()));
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
    std::string read(const std::string& name) const {
        std::ifstream in(path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(ReplayRun, AScriptedClearIsPlayedBackToTheSameResult) {
    // Level 1 by the seven moves its hand teaches.
    std::ofstream script(path("clear.txt"));
    script << "wait 2s\n";
    for (const char* key : {"down", "down", "down", "right", "down", "right", "up"})
        script << "key " << key << "\nwait 1.5s\n";
    script << "quit\n";
    script.close();
    ASSERT_EQ(run({"--headless", "--data-dir", path("player"), "--play", "stage", "1", "--script", path("clear.txt")}),
              kExitOk);
    GameManager* gm = GameManager::getInstance();
    ASSERT_TRUE(gm->isWin());
    const int grade = gm->getClearGrade();
    const int seconds = gm->getClearTime();
    const std::string replay = path("player/replays/stage-0001.lvr");
    ASSERT_TRUE(fs::exists(replay));
    ASSERT_TRUE(fs::exists(path("player/replays/last.lvr")));

    gm->showClearGrade(-7);
    gm->setClearTime(-7);
    ASSERT_EQ(run({"--headless", "--data-dir", path("watcher"), "--replay", replay, "--frames", "900", "--screenshot",
                   path("result.png"), "--report", path("report.txt")}),
              kExitOk);
    EXPECT_EQ(gm->getClearGrade(), grade);
    EXPECT_EQ(gm->getClearTime(), seconds);
    EXPECT_NE(read("report.txt").find("GameoverLayer"), std::string::npos) << read("report.txt");
    // Watching records nothing of the game in the watcher's data.
    EXPECT_FALSE(fs::exists(path("watcher/replays")));
}

TEST_F(ReplayRun, AFileTheGameCannotPlayIsRefusedWithItsReason) {
    std::ofstream(path("text.lvr")) << "hello";
    Replay foreign;
    foreign.gameVersion = "0.1.0";
    foreign.frameTimes = {0.016f};
    const std::vector<std::uint8_t> bytes = encodeReplay(foreign);
    std::ofstream(path("old.lvr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--replay", path("text.lvr")}, "text.lvr: not a Lumivale replay"},
        {{"--replay", path("old.lvr")}, "made by Lumivale 0.1.0; this is Lumivale "},
        {{"--replay", path("none.lvr")}, "none.lvr: No such file or directory"},
        {{"--replay", path("old.lvr"), "--play", "stage", "3"}, "--replay and --play cannot be used together"},
        {{"--replay"}, "--replay needs a replay file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--data-dir", path("player")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(args), kExitUsage) << c.says;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

}  // namespace
