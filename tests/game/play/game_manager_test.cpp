#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/StringUtil.h"
#include "tests/harness/GameDataFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs first in a fresh process (CTest starts one per test).
TEST(GameManagerDefaults, UntilThePlatformAnswers) {
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getCurrentLevel(), 1);
    EXPECT_EQ(gm->getCUrrentLevelDarkMode(), 1);
    EXPECT_STREQ(gm->getEnemyName(), "OTHER");
    EXPECT_STREQ(gm->getMyCountry(), "none");
    EXPECT_STREQ(gm->getEnemyCountry(), "none");
    EXPECT_STREQ(gm->getLanguage(), "en");
    EXPECT_STREQ(gm->getVersionName(), "");
    EXPECT_TRUE(gm->hasFlashItem());
    EXPECT_TRUE(gm->isGPlusTouchAble());
    EXPECT_EQ(gm->getGameMode(), GameMode::Stage);
    EXPECT_EQ(gm->getClearGrade(), 0);
    EXPECT_EQ(gm->getGamePlayCount(), 0);
    EXPECT_EQ(gm->getEnemyX(), 0);
    EXPECT_EQ(gm->getEnemyY(), 0);
    EXPECT_EQ(gm->getEnemyV(), 0);
    EXPECT_EQ(gm->getEnemyWinCount(), 0);
    EXPECT_EQ(gm->getEnemyLoseCount(), 0);
    EXPECT_EQ(gm->getClearTime(), 0);
    EXPECT_EQ(gm->getTimeAttackClearTime(), 0.0f);
    EXPECT_EQ(gm->getLatencyTime(), 0);
    EXPECT_EQ(gm->getTorchItemCount(), 0);
    EXPECT_EQ(gm->getMoveCountLimit(), 0);
    EXPECT_EQ(gm->getSocialBtnindex(), 0);
    EXPECT_FALSE(gm->isEnemyLeft() || gm->isReceivedPing());
    EXPECT_FALSE(gm->isPlaying() || gm->isFinishGame() || gm->isNetWork() || gm->isPause() || gm->isWin() ||
                 gm->isInvited() || gm->isContinue() || gm->getStartFinishPosition());
}

TEST(DarkModeLevelTable, BandsAndBlocks) {
    const struct {
        int stage, level;
    } cases[] = {
        {1, 12},    {5, 20},    {6, 32},    {10, 40},   {11, 52},   {16, 72},   {20, 80},   {21, 102},
        {50, 160},  {51, 202},  {100, 300}, {101, 502}, {300, 900}, {301, 501}, {500, 899}, {501, 901},
        {505, 909}, {506, 902}, {510, 910}, {511, 911}, {516, 912}, {576, 972}, {580, 980}, {581, 981},
        {585, 989}, {586, 982}, {589, 988}, {590, 980}, {591, 991}, {595, 999}, {596, 992}, {600, 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(darkModeLevelTable[c.stage - 1], c.level) << "stage " << c.stage;
}

TEST(DarkModeLevelTable, EveryStageIsADistinctLevelOfItsBand) {
    // Stage ranges and the maze levels each may use, from the band layout:
    // even levels above 100 first, then the odd ones, then 901 .. 1000.
    const struct {
        int from, to, lowest, highest, parity;  // parity -1: any
    } bands[] = {
        {1, 20, 12, 80, 0},      {21, 50, 102, 160, 0},   {51, 100, 202, 300, 0},
        {101, 300, 502, 900, 0}, {301, 500, 501, 899, 1}, {501, 600, 901, 1000, -1},
    };
    std::set<int> seen;
    for (const auto& b : bands) {
        for (int stage = b.from; stage <= b.to; ++stage) {
            int level = darkModeLevelTable[stage - 1];
            EXPECT_GE(level, b.lowest) << "stage " << stage;
            EXPECT_LE(level, b.highest) << "stage " << stage;
            if (b.parity >= 0) EXPECT_EQ(level % 2, b.parity) << "stage " << stage;
            bool fresh = seen.insert(level).second;
            // The one repeat: stage 590 plays stage 580's maze.
            EXPECT_EQ(fresh, stage != 590) << "stage " << stage << " level " << level;
        }
    }
    EXPECT_EQ(seen.size(), 599u);
    EXPECT_EQ(seen.count(990), 0u);
}

// Pins every entry: the first twenty by value, the later ones by a first level and the step from
// the stage before. Stage 23, for example, must be 102 + 2 + 2 = 106.
TEST(DarkModeLevelTable, EveryStageFollowsFromTheOneBefore) {
    const int first20[] = {12, 14, 16, 18, 20, 32, 34, 36, 38, 40, 52, 54, 56, 58, 60, 72, 74, 76, 78, 80};
    for (int stage = 1; stage <= 20; ++stage)
        EXPECT_EQ(darkModeLevelTable[stage - 1], first20[stage - 1]) << "stage " << stage;
    // Each band climbs by two from its first level.
    const struct {
        int from, to, firstLevel;
    } bands[] = {{21, 50, 102}, {51, 100, 202}, {101, 300, 502}, {301, 500, 501}};
    for (const auto& b : bands) {
        EXPECT_EQ(darkModeLevelTable[b.from - 1], b.firstLevel) << "stage " << b.from;
        // Starts one past the first stage, because the step into a band is a jump and not two.
        for (int stage = b.from + 1; stage <= b.to; ++stage)
            EXPECT_EQ(darkModeLevelTable[stage - 1] - darkModeLevelTable[stage - 2], 2) << "stage " << stage;
    }
    // Blocks of ten from 901: five even steps, back down to the odd levels,
    // five more; stage 590 alone repeats stage 580's level.
    for (int m = 0; m < 10; ++m) {
        // The first stage of the block: 501 for m = 0 with level 901, up to 591 for m = 9 with
        // level 991.
        const int block = 501 + 10 * m;
        EXPECT_EQ(darkModeLevelTable[block - 1], 901 + 10 * m) << "stage " << block;
        for (int i = 1; i < 10; ++i) {
            const int stage = block + i;
            // Stage 590 goes from 988 to 980, a step of -8 that fits neither case. It is the last
            // of its block, and stage 591 is checked by value, so no other step is measured from
            // it.
            if (stage == 590) continue;
            // Block 501 runs 901, 903, 905, 907, 909 and then 902, 904, 906, 908, 910. The step
            // into the sixth stage, i = 5, is therefore 902 - 909 = -7, and the others are 2.
            EXPECT_EQ(darkModeLevelTable[stage - 1] - darkModeLevelTable[stage - 2], i == 5 ? -7 : 2)
                << "stage " << stage;
        }
    }
    EXPECT_EQ(darkModeLevelTable[589], darkModeLevelTable[579]);
    EXPECT_EQ(darkModeLevelTable[588], 988);
}

// In stage and time attack mode the level and the dark stage each go up by one. In dark mode only
// the stage is counted up and the level is read from the table for the new stage, whatever the
// level was: 640 at stage 600 becomes 1000. Results are held to 1 .. 1000 for the level and 1 ..
// 600 for the stage.
TEST(GameManagerNextLevel, AdvancesAndClamps) {
    const struct {
        const char* name;
        GameMode::Type mode;
        int level, dark;
        int expectLevel, expectDark;
    } cases[] = {
        {"stage mode moves both counters", GameMode::Stage, 7, 3, 8, 4},
        {"time attack moves both counters", GameMode::TimeAttack, 999, 599, 1000, 600},
        {"level 1000 stays", GameMode::Stage, 1000, 5, 1000, 6},
        {"dark 600 stays on the last maze", GameMode::Dark, 640, 600, 1000, 600},
        {"dark 589 gives the repeated maze", GameMode::Dark, 978, 589, 980, 590},
        {"dark mode follows the table", GameMode::Dark, 12, 1, 14, 2},
        {"level above 1000 clamped", GameMode::Stage, 1200, 1, 1000, 2},
        {"level below 1 clamped", GameMode::Stage, -5, 1, 1, 2},
        {"dark stage above 600 clamped", GameMode::Stage, 5, 700, 6, 600},
        {"dark stage above 600 reads the last maze", GameMode::Dark, 5, 700, 1000, 600},
        {"dark stage below 1 reads the first maze", GameMode::Dark, 5, -3, 12, 1},
    };
    GameManager* gm = GameManager::getInstance();
    for (const auto& c : cases) {
        gm->setGameMode(c.mode);
        // Level and stage are both set for each case, since the singleton still holds the results
        // of the case before.
        gm->setCurrentLevel(c.level);
        gm->setCurrentLevelDarkMode(c.dark);
        gm->nextLevel();
        EXPECT_EQ(gm->getCurrentLevel(), c.expectLevel) << c.name;
        EXPECT_EQ(gm->getCUrrentLevelDarkMode(), c.expectDark) << c.name;
    }
    // The last case leaves dark mode on, which would change where later tests in this process send
    // their level and grade.
    gm->setGameMode(GameMode::Stage);
}

TEST(GameManagerTexts, CutToTheirRoomAtCharacterBoundaries) {
    GameManager* gm = GameManager::getInstance();
    const std::string ae = "\xC3\xA4";         // 2 bytes
    const std::string kanji = "\xE6\x97\xA5";  // 3 bytes
    const struct {
        const char* name;
        void (GameManager::*set)(const char*);
        const char* (GameManager::*get)() const;
        std::string given, expected;
    } cases[] = {
        {"name fits", &GameManager::setEnemyName, &GameManager::getEnemyName, "Mina", "Mina"},
        {"name of exactly 127 bytes", &GameManager::setEnemyName, &GameManager::getEnemyName, std::string(127, 'n'),
         std::string(127, 'n')},
        {"long name cut to 127", &GameManager::setEnemyName, &GameManager::getEnemyName, std::string(300, 'n'),
         std::string(127, 'n')},
        {"two-byte character across the cut", &GameManager::setEnemyName, &GameManager::getEnemyName,
         std::string(126, 'n') + ae + "x", std::string(126, 'n')},
        {"two-byte character ending at the cut", &GameManager::setEnemyName, &GameManager::getEnemyName,
         std::string(125, 'n') + ae + "x", std::string(125, 'n') + ae},
        {"country cut to 4", &GameManager::setMyCountry, &GameManager::getMyCountry, "DEUTSCH", "DEUT"},
        {"country of two letters", &GameManager::setEnemyCountry, &GameManager::getEnemyCountry, "kr", "kr"},
        {"three-byte character across the country's room", &GameManager::setEnemyCountry, &GameManager::getEnemyCountry,
         kanji + kanji, kanji},
        {"version cut to 9", &GameManager::setVersionName, &GameManager::getVersionName, "1.0.0-beta.7", "1.0.0-bet"},
        {"empty version", &GameManager::setVersionName, &GameManager::getVersionName, "", ""},
        {"four-byte character filling the country's room", &GameManager::setMyCountry, &GameManager::getMyCountry,
         "\xF0\x9F\x87\xA9x", "\xF0\x9F\x87\xA9"},
        {"four-byte character across the country's room", &GameManager::setMyCountry, &GameManager::getMyCountry,
         "a\xF0\x9F\x87\xA9", "a"},
        // Bytes that belong to no character have nothing to split: the field
        // keeps its full room of them.
        {"stray continuation bytes fill the room", &GameManager::setEnemyName, &GameManager::getEnemyName,
         std::string(300, '\x80'), std::string(127, '\x80')},
        {"stray continuation bytes after a whole character", &GameManager::setVersionName, &GameManager::getVersionName,
         "1.0\xC3\xA4" + std::string(8, '\xBF'), "1.0\xC3\xA4\xBF\xBF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        (gm->*c.set)(c.given.c_str());
        EXPECT_EQ(std::string((gm->*c.get)()), c.expected) << c.name;
    }
}

// Outside a race a pause only raises the pause flag and the game goes on after the resume. In a
// running race it ends the game as lost.
TEST(GameManagerTransitions, PauseForfeitsOnlyARunningRace) {
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->resetGame();
    gm->pause_app();
    EXPECT_TRUE(gm->isPause());
    EXPECT_TRUE(gm->isPlaying());
    EXPECT_FALSE(gm->isFinishGame());
    gm->resume_app();
    EXPECT_FALSE(gm->isPause());

    gm->setNetWork(true);
    gm->resetGame();
    // The win is set first so that the check below proves the pause takes it away; after a reset
    // alone it would be false anyway.
    gm->setWin();
    gm->pause_app();
    EXPECT_TRUE(gm->isPause());
    EXPECT_FALSE(gm->isPlaying());
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(gm->isWin());

    // A race already won stays won when the app is paused afterwards.
    gm->resetGame();
    gm->setWin();
    // With the finish flag set the race is no longer running, so the pause has nothing to forfeit.
    // Without this line the win would be lost as in the block above.
    gm->setFinishGame();
    gm->pause_app();
    EXPECT_TRUE(gm->isPause());
    EXPECT_TRUE(gm->isWin());
    EXPECT_TRUE(gm->isFinishGame());
    gm->setNetWork(false);
}

// An opponent who leaves a running game hands over the win; a lost connection ends the game
// without deciding it.
TEST(GameManagerTransitions, OpponentLeavingAndDisconnecting) {
    GameManager* gm = GameManager::getInstance();
    // Cleared by hand before each part, so that a true flag afterwards can only come from the call
    // under test.
    gm->setEnemyLeft(false);
    gm->resetGame();
    gm->enemyLeftGame();
    EXPECT_TRUE(gm->isEnemyLeft());
    EXPECT_TRUE(gm->isWin());
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(gm->isPlaying());

    // After the game has ended only the flag changes.
    gm->setEnemyLeft(false);
    gm->resetGame();
    gm->setFinishGame();
    gm->enemyLeftGame();
    EXPECT_TRUE(gm->isEnemyLeft());
    EXPECT_FALSE(gm->isWin());

    gm->setEnemyLeft(false);
    gm->resetGame();
    gm->setWin();
    gm->networkDisconnect();
    EXPECT_TRUE(gm->isEnemyLeft());
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(gm->isPlaying());
    EXPECT_TRUE(gm->isWin());  // a disconnect leaves the outcome alone
}

// Dirties the session first, so that each value read after the reset shows whether the reset
// touched it.
TEST(GameManagerTransitions, ResetGameStartsAFreshGame) {
    GameManager* gm = GameManager::getInstance();
    gm->setEnemyPosition(4, 9, 3);
    gm->setTorchItemCount(5);
    gm->setFlashItemUse();
    gm->setWin();
    gm->setFinishGame();
    gm->pause_app();
    gm->resetGame();
    EXPECT_TRUE(gm->isPlaying());
    EXPECT_FALSE(gm->isWin() || gm->isFinishGame() || gm->isPause());
    EXPECT_EQ(gm->getEnemyX(), 0);
    EXPECT_EQ(gm->getEnemyY(), 0);
    // The third value of the opponent's position survives the reset, while x and y go back to 0.
    EXPECT_EQ(gm->getEnemyV(), 3);
    EXPECT_EQ(gm->getClearGrade(), 0);
    EXPECT_EQ(gm->getTorchItemCount(), 0);
    EXPECT_TRUE(gm->hasFlashItem());

    // A negative torch count is stored as 0.
    gm->setTorchItemCount(-3);
    EXPECT_EQ(gm->getTorchItemCount(), 0);
}

TEST(GameManagerTransitions, OpponentRecordCounts) {
    GameManager* gm = GameManager::getInstance();
    gm->setEnemyWinCount(3);
    gm->setEnemyLoseCount(1);
    gm->enemyWin();
    gm->enemyLose();
    gm->enemyLose();
    EXPECT_EQ(gm->getEnemyWinCount(), 4);
    EXPECT_EQ(gm->getEnemyLoseCount(), 3);

    // Counts handed in by the platform layer can be anything; a race result
    // on top of the largest one must not overflow.
    gm->setEnemyWinCount(INT_MAX);
    gm->setEnemyLoseCount(INT_MAX);
    gm->enemyWin();
    gm->enemyLose();
    EXPECT_EQ(gm->getEnemyWinCount(), INT_MAX);
    EXPECT_EQ(gm->getEnemyLoseCount(), INT_MAX);
}

// Sending a ping clears the received flag, the latency counter grows while the answer is awaited,
// and the answer raises the flag and sets the counter back to 0.
TEST(GameManagerTransitions, PingCycle) {
    GameManager* gm = GameManager::getInstance();
    // Gives the send a raised flag to clear and starts the latency count from 0, so the two
    // increases below read as exactly 2.
    gm->receivePing();
    gm->sendPing();
    EXPECT_FALSE(gm->isReceivedPing());
    gm->increaseLatenctTime();
    gm->increaseLatenctTime();
    EXPECT_EQ(gm->getLatencyTime(), 2);
    gm->receivePing();
    EXPECT_TRUE(gm->isReceivedPing());
    EXPECT_EQ(gm->getLatencyTime(), 0);
}

TEST(GameManagerRandom, RandomMapLevelIsBetween51And250) {
    GameManager* gm = GameManager::getInstance();
    for (int i = 0; i < 20; ++i) {
        gm->makeRandomMapLevel();
        EXPECT_GE(gm->getCurrentLevel(), 51);
        EXPECT_LE(gm->getCurrentLevel(), 250);
    }
}

// Repeats the draw with the same seed and expects the same level, which fixes both the seed and
// the formula.
TEST(GameManagerRandom, SeededWithTheClockInWholeSeconds) {
    GameManager* gm = GameManager::getInstance();
    // Retried when the second turns over during the draw.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        gm->makeRandomMapLevel();
        const int drawn = gm->getCurrentLevel();
        // If the second changed, the draw may have been seeded with either value, so the attempt
        // proves nothing and is made again.
        if (std::time(nullptr) != before) continue;
        srand48(static_cast<long>(before));
        // lrand48 never returns a negative number, so the remainder is 0 .. 199 and the level 51
        // .. 250. It has to be the first draw after the seeding to match.
        EXPECT_EQ(drawn, static_cast<int>(lrand48() % 200 + 51));
        return;
    }
    FAIL() << "the clock kept turning over";
}

// A temporary data folder with a fresh player record.
class GameManagerRecord : public ::testing::Test {
protected:
    // Must stay declared before dir_, which is initialised from it; members are built in the order
    // of their declaration. Each test gets its own fixture object and so its own folder.
    lvtest::GameDataFolder data_{"lv-session"};
    fs::path dir_ = data_.path();
};

// The mode decides where a grade goes: stage mode files it under the level, dark mode files points
// under the dark stage, and time attack keeps it in the session only.
TEST_F(GameManagerRecord, ClearGradeGoesToTheRecordOfTheMode) {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* p = PlayerInfo::getInstance();

    gm->setGameMode(GameMode::Stage);
    gm->setCurrentLevel(7);
    gm->setClearGrade(2);
    // The record holds the grade plus one, so 2 is kept as 3 and a lost game's -1 as 0, the same
    // value a level without a result gives.
    EXPECT_EQ(p->getClearGrade(7), 3);
    gm->setCurrentLevel(8);
    gm->setClearGrade(-1);  // a lost stage game
    EXPECT_EQ(gm->getClearGrade(), -1);
    EXPECT_EQ(p->getClearGrade(8), 0);

    gm->setGameMode(GameMode::Dark);
    gm->setCurrentLevel(20);
    gm->setCurrentLevelDarkMode(5);
    gm->setClearGrade(1234);
    EXPECT_EQ(p->getDarkModeBestPoint(5), 1234);
    // Level and dark stage are given different numbers, 20 and 5, so points filed under the wrong
    // one would show here.
    EXPECT_EQ(p->getClearGrade(20), 0);

    gm->setGameMode(GameMode::TimeAttack);
    gm->setCurrentLevel(9);
    gm->setCurrentLevelDarkMode(6);
    gm->setClearGrade(2);
    EXPECT_EQ(gm->getClearGrade(), 2);
    EXPECT_EQ(p->getClearGrade(9), 0);
    EXPECT_EQ(p->getDarkModeBestPoint(6), 0);
    gm->setGameMode(GameMode::Stage);
}

TEST_F(GameManagerRecord, TimeAttackTimeIsOfferedAsBest) {
    GameManager::getInstance()->setTimeAttackClearTime(61.25f);
    EXPECT_FLOAT_EQ(GameManager::getInstance()->getTimeAttackClearTime(), 61.25f);
    // The record is fresh, so the first time offered becomes the best.
    EXPECT_FLOAT_EQ(PlayerInfo::getInstance()->getBestTimeAttackTime(), 61.25f);
}

TEST_F(GameManagerRecord, ResetGameClearsTheRecordsGameFlags) {
    // Both flags live in the player record, not in the session, yet starting a new game has to
    // lower them; otherwise the last game's marks would carry over.
    PlayerInfo::getInstance()->setNewRecord(true);
    PlayerInfo::getInstance()->setPerfect(true);
    GameManager::getInstance()->resetGame();
    EXPECT_FALSE(PlayerInfo::getInstance()->isNewRecord());
    EXPECT_FALSE(PlayerInfo::getInstance()->isPerfect());
}

TEST_F(GameManagerRecord, LanguageTable) {
    const struct {
        const char* tag;
        const char* code;
    } cases[] = {
        {"ko", "ko"},     {"ko_KR", "ko"},  {"ja_JP", "ja"},    {"de_DE", "de"},       {"de", "de"},
        {"es_419", "es"}, {"fr_CA", "fr"},  {"hi_IN", "hi"},    {"id_ID", "in"},       {"in", "in"},
        {"it_IT", "it"},  {"pt_BR", "pt"},  {"ru_RU", "ru"},    {"th_TH", "th"},       {"tr_TR", "tr"},
        {"vi_VN", "vi"},  {"zh_CN", "zhs"}, {"zh-hans", "zhs"}, {"zh-hans-CN", "zhs"}, {"zh-Hans", "zht"},
        {"zh_TW", "zht"}, {"zh", "zht"},    {"zh_cn", "zht"},   {"nl_NL", "en"},       {"en_US", "en"},
        {"KO", "en"},     {"", "en"},       {"k", "en"},
    };
    GameManager* gm = GameManager::getInstance();
    for (const auto& c : cases) {
        gm->setLanguage(c.tag);
        EXPECT_STREQ(gm->getLanguage(), c.code) << c.tag;
        EXPECT_EQ(gm->isKorLan(), std::string(c.code) == "ko") << c.tag;
    }
}

TEST_F(GameManagerRecord, SetLanguageLoadsThatLanguagesTexts) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // language is set.
    std::ofstream(dir_ / "res/en.txt") << "[LANG_PROBE] english";
    std::ofstream(dir_ / "res/de.txt") << "[LANG_PROBE] deutsch";
    // The region is dropped, so de_AT reads de.txt.
    GameManager::getInstance()->setLanguage("de_AT");
    ASSERT_NE(StringUtil::Instance()->getText("LANG_PROBE"), nullptr);
    EXPECT_STREQ(StringUtil::Instance()->getText("LANG_PROBE"), "deutsch");
    // A language without its own file reads the English one.
    GameManager::getInstance()->setLanguage("ko_KR");
    // The German text loaded before must be gone as well: the same key now gives the English one.
    EXPECT_STREQ(StringUtil::Instance()->getText("LANG_PROBE"), "english");
}

}  // namespace
