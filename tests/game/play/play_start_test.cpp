// `lumivale --play stage N`: the command line, and the game it starts.
#include "tests/game/play/PlayFixture.h"

#include "desktop/shell/Options.h"
#include "desktop/shell/Shell.h"
#include "game/menus/MainLayer.h"
#include "game/play/DarkItems.h"

namespace {

// Both ends of each mode's range are tried, and the first number outside it. "7x" shows that a
// number with trailing text is refused as a whole. For a failing case the level is not looked at;
// the error only has to contain the given words.
TEST(PlayOption, StageOrDarkAndItsLevel) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int level;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--play", "stage", "1"}, true, 1, ""},
        {{"--play", "stage", "1000"}, true, 1000, ""},
        {{"--play", "dark", "1"}, true, 1, ""},
        {{"--play", "dark", "600"}, true, 600, ""},
        {{"--play", "dark", "0"}, false, 0, "--play dark: not a stage from 1 to 600: '0'"},
        {{"--play", "dark", "601"}, false, 0, "from 1 to 600"},
        {{"--play", "dark", "-5"}, false, 0, "from 1 to 600"},
        {{"--play", "dark"}, false, 0, "--play dark needs a stage from 1 to 600"},
        {{"--play", "stage", "0"}, false, 0, "1 to 1000"},
        {{"--play", "stage", "1001"}, false, 0, "1 to 1000"},
        {{"--play", "stage", "7x"}, false, 0, "1 to 1000"},
        {{"--play", "stage"}, false, 0, "needs a level"},
        {{"--play"}, false, 0, "needs a mode"},
        {{"--play", "arcade", "3"}, false, 0, "unknown mode: 'arcade'"},
    };
    for (const Case& c : cases) {
        ShellOptions o;
        std::string error;
        const OptionsResult r = parseOptions(c.args, o, &error);
        if (c.ok) {
            ASSERT_EQ(r, OptionsResult::Run) << error;
            EXPECT_EQ(o.playMode, c.args[1]);
            EXPECT_EQ(o.playLevel, c.level);
        } else {
            EXPECT_EQ(r, OptionsResult::Error) << c.args.back();
            EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        }
    }
    EXPECT_NE(usageText().find("--play stage N"), std::string::npos);
    EXPECT_NE(usageText().find("--play dark N"), std::string::npos);
}

// The first argument of runShell is the number of entries in the array, program name included. The
// level passes for a number but is out of range, and the run must end with the usage exit code.
TEST(PlayOption, ABadLevelIsAUsageError) {
    const char* argv[] = {"lumivale", "--headless", "--play", "stage", "1001"};
    EXPECT_EQ(runShell(5, argv), kExitUsage);
    const char* dark[] = {"lumivale", "--headless", "--play", "dark", "601"};
    EXPECT_EQ(runShell(5, dark), kExitUsage);
}

using PlayStartTest = PlayTest;

TEST_F(PlayStartTest, StartsTheStageGameAndLeavesToTheMainMenu) {
    GameManager::getInstance()->setGameMode(GameMode::Dark);
    GameScene* s = play(7);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameMode::Stage);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 7);
    EXPECT_EQ(s->maze().cellsAcross, 10);
    afterStart();
    s->finishGame(false);
    h.step(2);
    h.back();  // declines the continue offer
    h.back();  // leaves
    h.stepSeconds(0.5f);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

// A dark stage has two numbers: its own, 5, and the level whose maze it borrows. The table counts
// from 0, so stage 5 is entry 4. The header shows the stage's own number, and the move label
// starts at 0 of that maze's limit.
TEST_F(PlayStartTest, StartsADarkStageOnItsMazeWithTheDarkHud) {
    ASSERT_TRUE(PlayStart::startDarkGame(5));
    h.step();
    GameScene* s = h.find<GameScene>();
    ASSERT_NE(s, nullptr);
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getGameMode(), GameMode::Dark);
    EXPECT_EQ(gm->getCUrrentLevelDarkMode(), 5);
    EXPECT_EQ(gm->getCurrentLevel(), darkModeLevelTable[4]);
    ASSERT_NE(s->getDarkItems(), nullptr);
    EXPECT_EQ(s->getDarkItems()->getDarkLevel(), 5);
    EXPECT_EQ(s->getDarkItems()->getMoveLabel()->getString(), "0/" + std::to_string(s->maze().moveLimit));
    EXPECT_NE(h.findPicture("ingame/num5.png"), nullptr);
}

// The dark stages end at 600 and the stage levels at 1000. The step after the refusals would bring
// up a scene that had been queued in spite of the false result.
TEST_F(PlayStartTest, RefusesLevelsOutsideTheStages) {
    for (int level : {0, 601, -3}) EXPECT_FALSE(PlayStart::startDarkGame(level)) << level;
    for (int level : {0, 1001, -3}) EXPECT_FALSE(PlayStart::startStageGame(level)) << level;
    h.step();
    EXPECT_EQ(h.find<GameScene>(), nullptr);
}

}  // namespace

namespace {

TEST(PlayStartFirst, TheTermsComeBeforeAnyGame) {
    HarnessOptions o;
    o.draw = false;
    o.answers.language = "ko_KR";  // a Korean player who has not agreed yet
    Harness h(o);
    ASSERT_EQ(h.sceneName(), "AgreeScene");
    EXPECT_FALSE(PlayStart::startStageGame(7));
    h.step(2);
    EXPECT_EQ(h.sceneName(), "AgreeScene");
}

}  // namespace
