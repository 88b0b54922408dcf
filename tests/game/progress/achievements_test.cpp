#include <set>

#include "tests/game/progress/ProgressFixture.h"

namespace {

using AchievementsTest = ProgressTest;

// The keys of the reached achievements, in table order.
std::vector<std::string> reached(PlayerInfo* p) {
    // Keys come out in table order, so the lists compared with this one must follow that order
    // too.
    std::vector<std::string> out;
    for (int i = 0; i < kAchievementCount; ++i) {
        if (p->isAchievementReached(i)) out.push_back(kAchievements[i].key);
    }
    return out;
}

using Keys = std::vector<std::string>;

TEST(AchievementTable, KeysAndCodesFollowTheRecordOrder) {
    std::vector<int> codes;
    std::set<std::string> keys;
    for (const Achievement& a : kAchievements) {
        codes.push_back(a.code);
        keys.insert(a.key);
        EXPECT_EQ(std::string(a.completeKey), std::string(a.key) + "_complete");
        // Compares addresses: the lookup has to return the table's own entry, not a copy.
        EXPECT_EQ(achievementByCode(a.code), &a);
    }
    std::vector<int> expected;
    for (int c = 30; c <= 51; ++c) expected.push_back(c);
    for (int c = 109; c <= 114; ++c) expected.push_back(c);
    // Codes 30 to 51 are 22 entries and 109 to 114 are 6 more, 28 in all.
    EXPECT_EQ(codes, expected);
    // A key used twice would make the set smaller than 28.
    EXPECT_EQ(keys.size(), 28u);
    // These include the codes just outside both ends of each range.
    for (int code : {-1, 0, 29, 52, 108, 115}) EXPECT_EQ(achievementByCode(code), nullptr) << code;
}

TEST_F(AchievementsTest, StageLevelsMarkEveryThresholdReachedAtOnce) {
    player()->load();
    // One jump to level 10 must mark the thresholds at 1, 3, 5 and 10 together.
    player()->setClearLevel(10);
    EXPECT_EQ(reached(player()), (Keys{"achi_1stage", "achi_3stage", "achi_5stage", "achi_10stage"}));
    player()->setClearLevel(1000);
    Keys stages;
    // The first ten table entries are the stage achievements, and clearing level 1000 reaches them
    // all.
    for (int i = 0; i < 10; ++i) stages.push_back(kAchievements[i].key);
    EXPECT_EQ(reached(player()), stages);
    restart();
    EXPECT_EQ(reached(player()), stages);
    // Marking sends nothing by itself.
    EXPECT_TRUE(sent().empty());
}

TEST_F(AchievementsTest, StarTotalCrossingThresholds) {
    // 33 levels of three stars: 99 stars restored from an older install,
    // with the clear level that goes with them.
    std::vector<uint8_t> grades(1000, 0);
    for (int n = 1; n <= 33; ++n) grades[n] = 3;
    writeFile("leveldata.dat", grades);
    lv::Settings::instance().setInt("clearLevel", 34);
    lv::Settings::instance().close();
    player()->load();
    EXPECT_EQ(player()->getTotalStar(), 99);
    EXPECT_TRUE(reached(player()).empty());

    player()->setClearGrade(34, 2);
    EXPECT_EQ(player()->getTotalStar(), 101);
    EXPECT_EQ(reached(player()), (Keys{"achi_10star", "achi_100star"}));

    // All 1000 levels at three stars, level 1000's included, reach 3000.
    for (int n = 1; n <= 999; ++n) grades[n] = 3;
    writeFile("leveldata.dat", grades);
    lv::Settings::instance().setInt("clearLevel", 1000);
    lv::Settings::instance().close();
    player()->load();
    player()->setClearGrade(1000, 3);
    EXPECT_EQ(player()->getTotalStar(), 3000);
    EXPECT_EQ(reached(player()), (Keys{"achi_10star", "achi_100star", "achi_300star", "achi_500star", "achi_1000star",
                                       "achi_2000star", "achi_3000star"}));
}

TEST_F(AchievementsTest, WinsMarkUpToOneHundredNeverTheThousand) {
    player()->load();
    // Sets the win count to 2, so the next win is the third.
    player()->loadCloud(2, 0);
    player()->win();
    EXPECT_EQ(reached(player()), (Keys{"achi_1win", "achi_3win"}));

    player()->loadCloud(99, 0);
    clearSent();
    player()->win();
    EXPECT_EQ(reached(player()), (Keys{"achi_1win", "achi_3win", "achi_10win", "achi_100win"}));
    // A win sends the new count under code 51, then the count together with the second cloud value
    // under code 56.
    EXPECT_EQ(sent(), (std::vector<Sent>{{51, {100}}, {56, {100, 0}}}));

    player()->loadCloud(1500, 0);
    player()->win();
    // The count is now 1501, but code 51 is never marked as reached here. The win count goes out
    // under that code instead.
    EXPECT_FALSE(player()->isAchievementReached(achievementIndexByCode(51)));
}

TEST_F(AchievementsTest, DarkStagesAndPerfectClears) {
    player()->load();
    player()->setClearLevelDarkMode(1);
    EXPECT_TRUE(reached(player()).empty());
    player()->setClearLevelDarkMode(2);
    EXPECT_EQ(reached(player()), (Keys{"achi_dark_2stage"}));
    player()->setClearLevelDarkMode(300);
    EXPECT_EQ(reached(player()), (Keys{"achi_dark_2stage", "achi_dark_100stage", "achi_dark_300stage"}));

    // 99 perfect levels restored, then one more.
    PlayerInfo::resetForTests();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    writeFile("darkmodedata.dat", std::vector<uint8_t>(2400, 0));
    std::vector<uint8_t> perfect(600, 0);
    for (int k = 0; k < 99; ++k) perfect[k] = 1;
    writeFile("darkmodeperfect.dat", perfect);
    lv::Settings::instance().setInt("clearLeveldarkmode", 99);
    lv::Settings::instance().setBool("achi_dark_2stage", true);
    lv::Settings::instance().close();
    player()->load();
    EXPECT_EQ(reached(player()), (Keys{"achi_dark_2stage"}));
    player()->setDarkModePerfectClear(599);
    EXPECT_EQ(reached(player()), (Keys{"achi_dark_2stage", "achi_dark_perfect1", "achi_dark_perfect100"}));
    EXPECT_EQ(committed("achi_dark_perfect100"), 1.0);
}

TEST_F(AchievementsTest, SendAllAsksForReachedUnreportedInCodeOrderThenTotals) {
    player()->load();
    EXPECT_TRUE((player()->sendAllAchievement(), sent().empty()));

    player()->setClearLevel(5);            // 30, 31, 32
    player()->setClearGrade(5, 3);         // nothing yet
    player()->setClearLevelDarkMode(100);  // 109, 110
    player()->setDarkModePerfectClear(4);  // 112
    player()->setDarkModePoint(4, 250);
    player()->setDarkModePoint(9, 30);
    player()->setBestTimeAttackTime(83.4567f);
    player()->loadCloud(1, 7);
    player()->win();  // 47
    player()->achievementComplete(31);
    player()->achievementComplete(110);
    player()->achievementComplete(51);  // does not stop the count report
    clearSent();

    player()->sendAllAchievement();
    EXPECT_EQ(sent(),
              (std::vector<Sent>{
                  {30, {}}, {32, {}}, {47, {}}, {109, {}}, {112, {}}, {115, {280}}, {104, {83456}}, {51, {2}}}));

    // With everything reported, only the totals remain.
    for (const Achievement& a : kAchievements) player()->achievementComplete(a.code);
    clearSent();
    player()->sendAllAchievement();
    EXPECT_EQ(sent(), (std::vector<Sent>{{115, {280}}, {104, {83456}}, {51, {2}}}));
}

TEST_F(AchievementsTest, CompletionSetsOnlyItsOwnFlagAndUnknownCodesOnlySave) {
    for (int i = 0; i < kAchievementCount; ++i) {
        SCOPED_TRACE(kAchievements[i].key);
        PlayerInfo::resetForTests();
        // The folder itself goes too, so loading and saving must manage without one. The committed
        // value read below shows that they do.
        std::filesystem::remove_all(dir_);
        player()->load();
        player()->achievementComplete(kAchievements[i].code);
        for (int j = 0; j < kAchievementCount; ++j) {
            EXPECT_EQ(player()->isAchievementReported(j), i == j) << kAchievements[j].key;
            // Confirming an achievement does not mark it as reached.
            EXPECT_FALSE(player()->isAchievementReached(j));
        }
        EXPECT_EQ(committed(kAchievements[i].completeKey), 1.0);
    }
    for (int code : {-1, 0, 29, 52, 58, 108, 115}) {
        SCOPED_TRACE(code);
        PlayerInfo::resetForTests();
        std::filesystem::remove_all(dir_);
        player()->load();
        player()->achievementComplete(code);
        for (int j = 0; j < kAchievementCount; ++j) EXPECT_FALSE(player()->isAchievementReported(j));
        // An unknown code sets no flag but still triggers a save of the whole record, hence the
        // many keys.
        EXPECT_GT(committedKeyCount(), 70);
    }
}

TEST_F(AchievementsTest, ConfirmedAchievementIsNotRequestedAgainEvenIfNeverReached) {
    player()->load();
    player()->achievementComplete(33);
    // Level 10 reaches codes 30 to 33, but 33 was confirmed beforehand and so is left out of the
    // requests.
    player()->setClearLevel(10);
    clearSent();
    player()->sendAllAchievement();
    EXPECT_EQ(sent(), (std::vector<Sent>{{30, {}}, {31, {}}, {32, {}}}));
}

}  // namespace
