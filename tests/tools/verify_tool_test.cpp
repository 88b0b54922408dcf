// lumivale-levels verify: games played through the rules on the shipped
// levels, written as replays and checked by the tool as a player or the
// online service would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"
#include "game/rules/PlayRules.h"
#include "game/rules/ReplayCheck.h"
#include "game/rules/ReplayFile.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = LUMIVALE_LEVELS_TOOL;
const std::string kLevelData = LUMIVALE_LEVELDATA_DIR;

struct Output {
    std::string out, err;
    int status = -1;
};

Output verify(const std::string& arguments) {
    const fs::path err = fs::temp_directory_path() / ("verify-err-" + std::to_string(::getpid()));
    Output o;
    std::FILE* pipe = popen(("'" + kTool + "' verify " + arguments + " 2>'" + err.string() + "'").c_str(), "r");
    if (!pipe) return o;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) o.out.append(buffer, n);
    const int status = pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    o.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(err);
    return o;
}

// The move the route asks for from cell (x, y): towards the finish, or back
// towards the start from the finish gate.
int routeMove(const Maze& m, int x, int y, bool backwards) {
    const int opposite[5] = {0, 3, 4, 1, 2};
    for (int k = 0; k < m.routeStack.size(); ++k) {
        if (m.routeStack.at(k).cellX != x || m.routeStack.at(k).cellY != y) continue;
        if (!backwards) return m.routeStack.at(k).routeStep;
        return k == 0 ? 0 : opposite[m.routeStack.at(k - 1).routeStep];
    }
    return 0;
}

// A game of `setup` on its shipped maze played by the route, with frames of
// uneven length, as a player who knows the way plays it.
PlayRules playByTheRoute(const PlaySetup& setup) {
    PlayRules rules(setup, *readWholeFile(kLevelData + "/" + levelFileName(setup.level)));
    float dt = 0.013f;
    for (int frame = 0; frame < 100000 && !rules.isFinished(); ++frame) {
        const Character& c = rules.player();
        if (rules.isStarted() && c.movable && frame % 7 == 0)
            rules.move(routeMove(rules.maze(), c.cellX, c.cellY, setup.startAtFinish));
        dt = dt > 0.02f ? 0.013f : dt + 0.0011f;
        rules.advance(dt);
    }
    return rules;
}

class VerifyTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("verify-tool-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const Replay& r, const std::string& name) {
        const std::vector<std::uint8_t> bytes = encodeReplay(r);
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return "'" + path + "'";
    }
    fs::path dir_;
};

std::string hundredths(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::floor(double(seconds) * 100.0) / 100.0);
    return text;
}

TEST_F(VerifyTool, PrintsWhatEachKindOfGameWasWorth) {
    PlaySetup stage;
    stage.level = 7;
    PlaySetup attack;
    attack.mode = GameMode::TimeAttack;
    attack.level = 742;
    attack.startAtFinish = true;
    PlaySetup dark;
    dark.mode = GameMode::Dark;
    dark.level = 20;
    dark.darkStage = 5;
    for (const PlaySetup& s : {stage, attack, dark}) {
        const PlayRules rules = playByTheRoute(s);
        ASSERT_TRUE(rules.isWon()) << s.level;
        const std::string file = write(rules.replay(), "game.lvr");
        const Output o = verify(std::string(file).append(" --levels '").append(kLevelData).append("'"));
        ASSERT_EQ(o.status, 0) << o.err;
        std::string expected;
        const ReplayOutcome r = rules.outcome();
        if (s.mode == GameMode::Stage) {
            expected = "mode stage\nlevel 7\ngate start\nresult cleared\nstars " + std::to_string(r.grade + 1) +
                       "\nclear-seconds " + std::to_string(rules.elapsedSeconds()) + "\nclear-time " +
                       hundredths(r.clearTime) + "\n";
        } else if (s.mode == GameMode::TimeAttack) {
            expected = "mode time-attack\nlevel 742\ngate finish\nresult cleared\nclear-time " +
                       hundredths(rules.timeAttackClock()) + "\nclock " + clockText(rules.timeAttackClock()) + "\n";
        } else {
            expected = "mode dark\nstage 5\nlevel 20\ngate start\nresult cleared\npoints " +
                       std::to_string(rules.points()) + "\nmoves " + std::to_string(rules.moveCount()) +
                       "\ntorches 0\nflash unused\nperfect yes\n";
        }
        EXPECT_EQ(o.out, expected + "hints 0\ncontinues 0\n");
    }
}

TEST_F(VerifyTool, ARunThatSkipsACorridorIsRefusedWithItsReason) {
    PlaySetup stage;
    stage.level = 7;
    Replay r = playByTheRoute(stage).replay();
    ASSERT_GE(r.inputs.size(), 2u);
    r.inputs.erase(r.inputs.begin());
    // The tool finds the build's level files by itself.
    const Output o = verify(write(r, "skipped.lvr"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("skipped.lvr: input 1 (frame "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("but the figure stands on"), std::string::npos) << o.err;
}

TEST_F(VerifyTool, MistakesAndUnreadableFilesSayWhy) {
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    const std::string missing = "'" + (dir_ / "missing.lvr").string() + "'";
    std::ofstream(dir_ / "text.lvr") << "not a replay";
    const Case cases[] = {
        {"", 2, "verify needs FILE"},
        {missing + " --levels", 2, "--levels: 1 required DIR missing"},
        {missing + " --levels /no/such/folder", 2, "no folder /no/such/folder"},
        {missing + " --fast", 2, "not expected: --fast"},
        {missing, 1, "missing.lvr: No such file or directory"},
        {"'" + (dir_ / "text.lvr").string() + "'", 1, "not a Lumivale replay"},
    };
    for (const Case& c : cases) {
        const Output o = verify(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.arguments << ": " << o.err;
    }
}

}  // namespace
