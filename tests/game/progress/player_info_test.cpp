#include <cmath>
#include <functional>
#include <limits>

#include "game/play/GameManager.h"
#include "tests/game/progress/ProgressFixture.h"

namespace {

using PlayerInfoTest = ProgressTest;

// Every key the record keeps in the settings store.
constexpr int kStoredKeys = 73;

// One list serves both the record as constructed and the record after loading an empty store, so
// the two sets of defaults cannot drift apart. The values that are not false or zero matter most:
// sound on, 3 search items, 1 free continue, last attendance day -1 and control type 4.
void expectFirstRunDefaults(PlayerInfo* p) {
    EXPECT_FALSE(p->isUseAgree());
    EXPECT_TRUE(p->isSound());
    EXPECT_FALSE(p->isShowedReviewPopup());
    EXPECT_EQ(p->getClearLevel(), 0);
    EXPECT_EQ(p->getClearLevelDarkMode(), 0);
    EXPECT_EQ(p->getTotalStar(), 0);
    EXPECT_EQ(p->getTotalDarkModePoint(), 0);
    EXPECT_EQ(p->getTotalPerfectCount(), 0);
    EXPECT_EQ(p->getBestTimeAttackTime(), 0.0f);
    EXPECT_FALSE(p->isNewRecord());
    EXPECT_FALSE(p->isPerfect());
    EXPECT_EQ(p->getWinCount(), 0);
    EXPECT_EQ(p->getLoseCount(), 0);
    EXPECT_FALSE(p->isLoginGPlus());
    EXPECT_FALSE(p->isLoginFacebook());
    for (int i = 0; i < kAchievementCount; ++i) {
        EXPECT_FALSE(p->isAchievementReached(i)) << kAchievements[i].key;
        EXPECT_FALSE(p->isAchievementReported(i)) << kAchievements[i].key;
    }
    EXPECT_EQ(p->getSearchItem(), 3);
    EXPECT_EQ(p->getFreeContinueCount(), 1);
    EXPECT_EQ(p->getLastAttendanceDay(), -1);
    EXPECT_EQ(p->appStartCount(), 0);
    EXPECT_FALSE(p->isShowReviewPopup());
    EXPECT_EQ(p->getControlType(), 4);
    EXPECT_FALSE(p->isShowControlPopup());
}

TEST_F(PlayerInfoTest, FirstRunLooksLikeAFreshRecord) {
    {
        SCOPED_TRACE("before load");
        expectFirstRunDefaults(player());
    }
    // With no key stored, load has to fall back on the very values the record was constructed
    // with.
    player()->load();
    {
        SCOPED_TRACE("after load of an empty store");
        expectFirstRunDefaults(player());
    }
    // Loading writes nothing.
    EXPECT_EQ(committedKeyCount(), 0);
    // The progress files must not appear either: an absent file reads as an empty optional.
    EXPECT_FALSE(readFile("leveldata.dat"));
    EXPECT_FALSE(readFile("darkmodedata.dat"));
}

// Load takes every stored item from its own key: a store written by an earlier
// run (or another build of the game) with no item at its default.
TEST_F(PlayerInfoTest, LoadReadsEveryItemFromItsKey) {
    auto& s = lv::Settings::instance();
    s.setFloat("bestTimeAttackTime", 75.5f);
    const std::pair<const char*, int> ints[] = {
        {"clearLevel", 321}, {"clearLeveldarkmode", 45}, {"winCount", 12},        {"loseCount", 34},  {"searchItem", 8},
        {"continueFree", 0}, {"attendance", 20001},      {"appStartCounter", 17}, {"controlType", 5},
    };
    for (const auto& [key, value] : ints) s.setInt(key, value);
    const std::pair<const char*, bool> bools[] = {
        {"showReviewPopup", true}, {"sound", false},       {"useDarkMode", true},
        {"reviewPopup", true},     {"controlPopup", true}, {"isUserAgree", true},
    };
    for (const auto& [key, value] : bools) s.setBool(key, value);
    // Every other achievement reached, every third reported.
    for (int i = 0; i < kAchievementCount; ++i) {
        s.setBool(kAchievements[i].key, i % 2 == 0);
        s.setBool(kAchievements[i].completeKey, i % 3 == 0);
    }
    s.flush();
    s.close();

    PlayerInfo* p = player();
    p->load();
    EXPECT_EQ(p->getBestTimeAttackTime(), 75.5f);
    const int got[] = {
        p->getClearLevel(),        p->getClearLevelDarkMode(), p->getWinCount(),
        p->getLoseCount(),         p->getSearchItem(),         p->getFreeContinueCount(),
        p->getLastAttendanceDay(), p->appStartCount(),         p->getControlType(),
    };
    static_assert(std::size(got) == std::size(ints));
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(got[i], ints[i].second) << ints[i].first;
    EXPECT_TRUE(p->isShowedReviewPopup());
    EXPECT_FALSE(p->isSound());
    EXPECT_TRUE(p->isShowReviewPopup());
    EXPECT_TRUE(p->isShowControlPopup());
    EXPECT_TRUE(p->isUseAgree());
    for (int i = 0; i < kAchievementCount; ++i) {
        EXPECT_EQ(p->isAchievementReached(i), i % 2 == 0) << kAchievements[i].key;
        EXPECT_EQ(p->isAchievementReported(i), i % 3 == 0) << kAchievements[i].completeKey;
    }
    // The wish for dark matches has no getter of its own: what save writes
    // back is what load read.
    p->save();
    EXPECT_EQ(committed("useDarkMode"), 1.0);
}

// The store may hold what no game wrote (another program, a damaged run):
// such values read as their defaults or the nearest sound value.
TEST_F(PlayerInfoTest, ValuesNoGameCouldHaveStoredAreReadAsSoundOnes) {
    // The first five values are planted in the store; the five want fields are what the getters
    // must give after loading them.
    struct Case {
        const char* name;
        float bestTime;
        int controlType, clearLevel, darkLevel, grade1000;
        float wantBestTime;
        int wantControlType, wantClearLevel, wantDarkLevel, wantGrade1000;
    };
    // NaN compares false with every number, so a check that only rejects times below zero would
    // let it through; it needs a row of its own beside infinity.
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    // Two rules are at work. A bad time or control type falls back to its default, 0.0 or 4, while
    // levels and grades move to the nearest end of their range: in the third row 1001 becomes
    // 1000, 601 becomes 600 and grade 4 becomes 3. The lowest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int before the minus sign is applied.
    const Case cases[] = {
        {"sound values", 61.5f, 5, 1000, 600, 3, 61.5f, 5, 1000, 600, 3},
        {"below the ranges", -3.0f, 0, -7, -1, -2, 0.0f, 4, 0, 0, 0},
        {"above the ranges", inf, 6, 1001, 601, 4, 0.0f, 4, 1000, 600, 3},
        {"far outside", nan, -2147483647 - 1, 2147483647, 2147483647, 300, 0.0f, 4, 1000, 600, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = lv::Settings::instance();
        // Each row overwrites all five keys, so the folder need not be emptied between rows.
        s.setFloat("bestTimeAttackTime", c.bestTime);
        s.setInt("controlType", c.controlType);
        s.setInt("clearLevel", c.clearLevel);
        s.setInt("clearLeveldarkmode", c.darkLevel);
        s.setInt("clearGrade1000", c.grade1000);
        s.flush();
        restart();
        EXPECT_EQ(player()->getBestTimeAttackTime(), c.wantBestTime);
        EXPECT_EQ(player()->getControlType(), c.wantControlType);
        EXPECT_EQ(player()->getClearLevel(), c.wantClearLevel);
        EXPECT_EQ(player()->getClearLevelDarkMode(), c.wantDarkLevel);
        EXPECT_EQ(player()->getClearGrade(1000), c.wantGrade1000);
    }
}

// Every setter writes every stored key and commits before it returns: a second
// connection sees the new value at once.
TEST_F(PlayerInfoTest, EverySetterWritesAllKeysAndCommits) {
    // The key is one that the call must leave committed with the given value; it need not be the
    // item the setter is named after.
    struct Case {
        const char* name;
        std::function<void(PlayerInfo*)> call;
        const char* key;
        double value;
    };
    // Several rows look at a side effect: setClearLevel(3) and win() at the achievement they
    // reach. setClearGrade(4, 2) keeps its grade in a file, so its row checks that searchItem was
    // written at its default of 3. The setSearchItem row adds -4 to that default and gets -1.
    // setDarkModePoint has no row because it saves no key, and neither have the setters of the
    // memory-only flags.
    const std::vector<Case> cases = {
        {"setUseAgree", [](PlayerInfo* p) { p->setUseAgree(); }, "isUserAgree", 1},
        {"setSound", [](PlayerInfo* p) { p->setSound(false); }, "sound", 0},
        {"setShowedReviewPopup", [](PlayerInfo* p) { p->setShowedReviewPopup(); }, "showReviewPopup", 1},
        {"setUseDarkMode", [](PlayerInfo* p) { p->setUseDarkMode(true); }, "useDarkMode", 1},
        {"setSearchItem", [](PlayerInfo* p) { p->setSearchItem(-4); }, "searchItem", -1},
        {"setContinueFreeCount", [](PlayerInfo* p) { p->setContinueFreeCount(0); }, "continueFree", 0},
        {"attendance", [](PlayerInfo* p) { p->attendance(45321); }, "attendance", 45321},
        {"appStart", [](PlayerInfo* p) { p->appStart(); }, "appStartCounter", 1},
        {"setReviewPopup", [](PlayerInfo* p) { p->setReviewPopup(); }, "reviewPopup", 1},
        {"setControlType", [](PlayerInfo* p) { p->setControlType(5); }, "controlType", 5},
        {"setControlPopup", [](PlayerInfo* p) { p->setControlPopup(); }, "controlPopup", 1},
        {"setClearLevel", [](PlayerInfo* p) { p->setClearLevel(3); }, "achi_3stage", 1},
        {"setClearLevelDarkMode", [](PlayerInfo* p) { p->setClearLevelDarkMode(2); }, "clearLeveldarkmode", 2},
        {"setClearGrade", [](PlayerInfo* p) { p->setClearGrade(4, 2); }, "searchItem", 3},
        {"setClearGrade 1000", [](PlayerInfo* p) { p->setClearGrade(1000, 3); }, "clearGrade1000", 3},
        {"setDarkModePerfectClear", [](PlayerInfo* p) { p->setDarkModePerfectClear(9); }, "achi_dark_perfect1", 1},
        {"setBestTimeAttackTime", [](PlayerInfo* p) { p->setBestTimeAttackTime(42.5f); }, "bestTimeAttackTime", 42.5},
        {"win", [](PlayerInfo* p) { p->win(); }, "achi_1win", 1},
        {"lose", [](PlayerInfo* p) { p->lose(); }, "loseCount", 1},
        {"loadCloud", [](PlayerInfo* p) { p->loadCloud(4, 2); }, "winCount", 4},
        {"achievementComplete", [](PlayerInfo* p) { p->achievementComplete(113); }, "achi_dark_perfect100_complete", 1},
    };
    // The folder is emptied for each row and load writes nothing, so the full key count can only
    // come from the one call under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo::resetForTests();
        std::filesystem::remove_all(dir_);
        player()->load();
        c.call(player());
        EXPECT_EQ(committedKeyCount(), kStoredKeys);
        EXPECT_EQ(committed(c.key), c.value);
    }
}

// Traces the count from its default of 3: minus 3 gives 0, minus 1 gives -1, and attendance adds
// one to give 0 again. Going below zero is allowed and must survive as a plain sum, not be clamped
// on the way.
TEST_F(PlayerInfoTest, SearchItemsAddWithoutBounds) {
    player()->load();
    player()->setSearchItem(-3);
    player()->setSearchItem(-1);
    EXPECT_EQ(player()->getSearchItem(), -1);
    player()->attendance(100);
    EXPECT_EQ(player()->getSearchItem(), 0);
    EXPECT_EQ(player()->getLastAttendanceDay(), 100);
    restart();
    EXPECT_EQ(player()->getSearchItem(), 0);
    EXPECT_EQ(player()->getLastAttendanceDay(), 100);
}

// Counts near the ends of the int range (a stored or cloud value from
// elsewhere) stop there instead of wrapping around.
TEST_F(PlayerInfoTest, CountersStopAtTheEndsOfTheirRange) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        const char* key;
        int stored;
        std::function<void(PlayerInfo*)> call;
        std::function<int(PlayerInfo*)> get;
        int expected;
    };
    const std::vector<Case> cases = {
        {"search items up", "searchItem", kMax, [](PlayerInfo* p) { p->setSearchItem(1); },
         [](PlayerInfo* p) { return p->getSearchItem(); }, kMax},
        {"search items down", "searchItem", kMin + 1, [](PlayerInfo* p) { p->setSearchItem(-5); },
         [](PlayerInfo* p) { return p->getSearchItem(); }, kMin},
        {"search items by a large step", "searchItem", 5, [](PlayerInfo* p) { p->setSearchItem(kMax); },
         [](PlayerInfo* p) { return p->getSearchItem(); }, kMax},
        {"attendance", "searchItem", kMax, [](PlayerInfo* p) { p->attendance(9); },
         [](PlayerInfo* p) { return p->getSearchItem(); }, kMax},
        {"app starts", "appStartCounter", kMax, [](PlayerInfo* p) { p->appStart(); },
         [](PlayerInfo* p) { return p->appStartCount(); }, kMax},
        {"wins", "winCount", kMax, [](PlayerInfo* p) { p->win(); }, [](PlayerInfo* p) { return p->getWinCount(); },
         kMax},
        {"losses", "loseCount", kMax, [](PlayerInfo* p) { p->lose(); }, [](PlayerInfo* p) { return p->getLoseCount(); },
         kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo::resetForTests();
        std::filesystem::remove_all(dir_);
        lv::Settings::instance().setInt(c.key, c.stored);
        player()->load();
        c.call(player());
        EXPECT_EQ(c.get(player()), c.expected);
        EXPECT_EQ(committed(c.key), c.expected);
    }
}

// After the setters, memory and store agree on everything but the control type, which is 5 in the
// record and then planted as 4 in the store. Load must bring back the 4, and leave alone the flags
// that have no stored copy.
TEST_F(PlayerInfoTest, LoadOverwritesStoredItemsOnlyAndTwiceChangesNothing) {
    player()->load();
    player()->setClearLevel(12);
    player()->setClearGrade(12, 3);
    player()->setDarkModePoint(3, 77);
    player()->setDarkModePerfectClear(3);
    player()->setControlType(5);
    player()->setBestTimeAttackTime(30.0f);

    // Memory-only flags are untouched by load.
    player()->setNewRecord(true);
    player()->setPerfect(true);
    player()->setGPlusLogInState(true);
    player()->setFacebookLoginState(true);
    // A stored item changed in memory only comes back from the store.
    lv::Settings::instance().setInt("controlType", 4);

    // The second round shows that load replaces values rather than adding to them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        player()->load();
        EXPECT_EQ(player()->getClearLevel(), 12);
        EXPECT_EQ(player()->getClearGrade(12), 3);
        EXPECT_EQ(player()->getDarkModeBestPoint(3), 77);
        EXPECT_EQ(player()->getDarkModePerfectClear(3), 1);
        EXPECT_EQ(player()->getControlType(), 4);
        EXPECT_EQ(player()->getBestTimeAttackTime(), 30.0f);
        EXPECT_TRUE(player()->isNewRecord());
        EXPECT_TRUE(player()->isPerfect());
        EXPECT_TRUE(player()->isLoginGPlus());
        EXPECT_TRUE(player()->isLoginFacebook());
    }

    // A new run starts the memory-only flags false.
    restart();
    EXPECT_FALSE(player()->isNewRecord());
    EXPECT_FALSE(player()->isPerfect());
    EXPECT_FALSE(player()->isLoginGPlus());
    EXPECT_FALSE(player()->isLoginFacebook());
    // Stored progress survives the same restart that cleared the flags, so the false values above
    // do not come from an emptied record.
    EXPECT_EQ(player()->getClearGrade(12), 3);
}

TEST_F(PlayerInfoTest, StarsOnlyImproveAndALostGameWritesNothing) {
    player()->load();
    struct Step {
        int stars;
        int expected;
        bool rewritten;
    };
    const Step steps[] = {
        {0, 0, false},  // a lost game
        {2, 2, true},  {1, 2, false}, {3, 3, true}, {2, 3, false}, {3, 3, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.stars);
        ino_t before = inode("leveldata.dat");
        player()->setClearGrade(7, static_cast<char>(s.stars));
        EXPECT_EQ(player()->getClearGrade(7), s.expected);
        EXPECT_EQ(inode("leveldata.dat") != before, s.rewritten);
    }
    auto file = readFile("leveldata.dat");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 1000u);
    for (size_t n = 0; n < file->size(); ++n) EXPECT_EQ((*file)[n], n == 7 ? 3 : 0) << n;
}

TEST_F(PlayerInfoTest, HighestClearedLevelsOnlyRise) {
    player()->load();
    player()->setClearLevel(7);
    // A lower level neither changes nor saves: a value planted behind the
    // record's back stays.
    lv::Settings::instance().setInt("clearLevel", 99);
    lv::Settings::instance().flush();
    // Level 5 is below the 7 in memory. Any save here would write the 7 over the planted 99.
    player()->setClearLevel(5);
    EXPECT_EQ(player()->getClearLevel(), 7);
    EXPECT_EQ(committed("clearLevel"), 99.0);
    // The comparison is with the record's own 7, not with the 99 in the store, so 8 counts as a
    // rise and the save replaces the larger stored number.
    player()->setClearLevel(8);
    EXPECT_EQ(player()->getClearLevel(), 8);
    EXPECT_EQ(committed("clearLevel"), 8.0);

    // Neither the same level again nor a lower one may move the 4.
    player()->setClearLevelDarkMode(4);
    player()->setClearLevelDarkMode(4);
    player()->setClearLevelDarkMode(1);
    EXPECT_EQ(player()->getClearLevelDarkMode(), 4);
    restart();
    EXPECT_EQ(player()->getClearLevel(), 8);
    EXPECT_EQ(player()->getClearLevelDarkMode(), 4);
}

TEST_F(PlayerInfoTest, DarkPointsClampAtZeroKeepTheBestAndReportTheTotal) {
    player()->load();
    player()->setDarkModePoint(600, 500);
    clearSent();
    struct Step {
        int points;
        int expected;
        bool record;
    };
    const Step steps[] = {
        {-30, 0, false}, {0, 0, false}, {120, 120, true}, {119, 120, false}, {120, 120, false}, {121, 121, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.points);
        player()->setNewRecord(false);
        clearSent();
        ino_t before = inode("darkmodedata.dat");
        player()->setDarkModePoint(1, s.points);
        EXPECT_EQ(player()->getDarkModeBestPoint(1), s.expected);
        EXPECT_EQ(player()->isNewRecord(), s.record);
        EXPECT_EQ(inode("darkmodedata.dat") != before, s.record);
        if (s.record) {
            EXPECT_EQ(sent(), (std::vector<Sent>{{115, {s.expected + 500}}}));
        } else {
            EXPECT_TRUE(sent().empty());
        }
    }
    // The record goes through the store as a pending entry, which is gone
    // once the file holds it.
    EXPECT_FALSE(lv::Settings::instance().hasKey("pendingProgress"));
}

// Unlike grades and points, a mark is written without asking whether it improves anything. The
// total counts marked levels, not calls, so three calls on two levels give 2.
TEST_F(PlayerInfoTest, PerfectMarksAreSetEveryTimeAndCounted) {
    player()->load();
    player()->setDarkModePerfectClear(1);
    ino_t first = inode("darkmodeperfect.dat");
    player()->setDarkModePerfectClear(1);
    EXPECT_NE(inode("darkmodeperfect.dat"), first);  // rewritten all the same
    player()->setDarkModePerfectClear(600);
    EXPECT_EQ(player()->getTotalPerfectCount(), 2);
    EXPECT_EQ(player()->getDarkModePerfectClear(1), 1);
    EXPECT_EQ(player()->getDarkModePerfectClear(2), 0);
    auto file = readFile("darkmodeperfect.dat");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 600u);
    // Level k is at byte k - 1, so levels 1 and 600 are the first and last bytes. The grade file
    // has no such shift.
    EXPECT_EQ((*file)[0], 1);
    EXPECT_EQ((*file)[599], 1);
    EXPECT_EQ(std::count(file->begin(), file->end(), 0), 598);
}

TEST_F(PlayerInfoTest, BestTimeKeepsTheSmallerAndAlwaysReportsIt) {
    player()->load();
    struct Step {
        float seconds;
        float best;
        bool record;
        std::vector<Sent> sent;
    };
    const Step steps[] = {
        {0.0f, 0.0f, true, {}},                        // 0.0 stored means no time yet
        {61.2345f, 61.2345f, true, {{104, {61234}}}},  // first real time
        {61.2345f, 61.2345f, false, {{104, {61234}}}},
        {70.0f, 61.2345f, false, {{104, {61234}}}},
        {59.999f, 59.999f, true, {{104, {59999}}}},
        {-1.0f, 59.999f, false, {{104, {59999}}}},  // no clear time at all
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        player()->setNewRecord(false);
        clearSent();
        player()->setBestTimeAttackTime(s.seconds);
        EXPECT_EQ(player()->getBestTimeAttackTime(), s.best);
        EXPECT_EQ(player()->isNewRecord(), s.record);
        EXPECT_EQ(sent(), s.sent);
    }
    restart();
    EXPECT_EQ(player()->getBestTimeAttackTime(), 59.999f);
}

// Each report goes out in its place among the steps of its operation: the
// win-count progress before the wins are saved, everything else once what it
// reports is on disk.
TEST_F(PlayerInfoTest, ReportsGoOutBeforeOrAfterTheirSave) {
    using Form = PlatformRequest::Form;
    struct Report {
        Form form;
        Sent sent;
        double onDisk;  // what the probe found as the request went out; -1 = nothing
    };
    struct Case {
        const char* name;
        std::function<void(PlayerInfo*)> call;
        std::function<std::optional<double>()> probe;
        std::vector<Report> expected;
    };
    auto committedKey = [this](const char* key) { return [this, key] { return committed(key); }; };
    const std::vector<Case> cases = {
        {"win",
         [](PlayerInfo* p) { p->win(); },
         committedKey("winCount"),
         {{Form::Integer, {51, {5}}, 4}, {Form::Integer2, {56, {5, 2}}, 5}}},
        {"lose", [](PlayerInfo* p) { p->lose(); }, committedKey("loseCount"), {{Form::Integer2, {56, {4, 3}}, 3}}},
        {"setBestTimeAttackTime",
         [](PlayerInfo* p) { p->setBestTimeAttackTime(20.5f); },
         committedKey("bestTimeAttackTime"),
         {{Form::Integer, {104, {20500}}, 20.5}}},
        {"setDarkModePoint",
         [](PlayerInfo* p) { p->setDarkModePoint(2, 50); },
         [this]() -> std::optional<double> {
             auto file = readFile("darkmodedata.dat");
             if (!file || file->size() < 8) return std::nullopt;
             return (*file)[4] | (*file)[5] << 8 | (*file)[6] << 16 | (*file)[7] << 24;
         },
         {{Form::Integer, {115, {50}}, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo::resetForTests();
        std::filesystem::remove_all(dir_);
        player()->load();
        player()->loadCloud(4, 2);
        std::vector<Report> seen;
        layer_.onRequest = [&](const PlatformRequest& r) {
            seen.push_back({r.form, {r.code, r.ints}, c.probe().value_or(-1)});
        };
        c.call(player());
        layer_.onRequest = nullptr;
        ASSERT_EQ(seen.size(), c.expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].form, c.expected[i].form);
            EXPECT_EQ(seen[i].sent, c.expected[i].sent);
            EXPECT_EQ(seen[i].onDisk, c.expected[i].onDisk);
        }
    }
}

// The two counts are raised independently: (10, 2) followed by (3, 5) leaves 10 wins and 5 losses,
// a pair that neither call contained.
TEST_F(PlayerInfoTest, CloudCountsRaiseOnly) {
    player()->load();
    player()->loadCloud(10, 2);
    player()->loadCloud(3, 5);
    EXPECT_EQ(player()->getWinCount(), 10);
    EXPECT_EQ(player()->getLoseCount(), 5);
    EXPECT_EQ(committed("winCount"), 10.0);
    EXPECT_EQ(committed("loseCount"), 5.0);
}

TEST_F(PlayerInfoTest, RaceResultsAdjustBothRecordsAndReportThem) {
    player()->load();
    GameManager* gm = GameManager::getInstance();
    // GameManager is a shared instance and may already hold counts, so the opponent's results are
    // checked as differences from here.
    int enemyWins = gm->getEnemyWinCount();
    int enemyLosses = gm->getEnemyLoseCount();

    player()->win();
    player()->lose();
    player()->lose();
    EXPECT_EQ(player()->getWinCount(), 1);
    EXPECT_EQ(player()->getLoseCount(), 2);
    // The opponent's record mirrors the player's: one win adds one loss there, and two losses add
    // two wins.
    EXPECT_EQ(gm->getEnemyLoseCount(), enemyLosses + 1);
    EXPECT_EQ(gm->getEnemyWinCount(), enemyWins + 2);
    // A win sends its progress as 51 and then both counts as 56; a loss sends only the counts. The
    // pairs after 56 are wins and losses at that moment, hence {1, 0}, {1, 1} and {1, 2}.
    EXPECT_EQ(sent(), (std::vector<Sent>{{51, {1}}, {56, {1, 0}}, {56, {1, 1}}, {56, {1, 2}}}));

    // Once the platform layer confirmed the win-count achievement, wins no
    // longer report progress.
    player()->achievementComplete(51);
    clearSent();
    player()->win();
    EXPECT_EQ(sent(), (std::vector<Sent>{{56, {2, 2}}}));
}

// Level 1000's grade lives under a key of its own; the 1000-byte file keeps
// its layout; no level outside the tables touches anything.
TEST_F(PlayerInfoTest, LevelsAtAndPastTheEdgesOfTheTables) {
    // Grades of 1 for level 999 and 3 for level 1000 make a total of 4, which shows that the grade
    // kept outside the file is counted too.
    player()->load();
    player()->setClearGrade(999, 1);
    auto file = readFile("leveldata.dat");
    player()->setClearGrade(1000, 3);
    EXPECT_EQ(player()->getClearGrade(1000), 3);
    EXPECT_EQ(player()->getClearGrade(999), 1);
    // Contents are compared here rather than inodes, since a better grade for level 1000 rewrites
    // the file even though none of its bytes change.
    EXPECT_EQ(readFile("leveldata.dat"), file);
    EXPECT_EQ(player()->getTotalStar(), 4);

    // Grades exist for levels 1 to 1000, so 0 and 1001 are the nearest refused values on either
    // side. The extreme ones would reach far outside the table if they were used as an index.
    for (int level : {-1000000, -1, 0, 1001, 2147483647}) {
        SCOPED_TRACE(level);
        player()->setClearGrade(level, 3);
        EXPECT_EQ(player()->getClearGrade(level), 0);
        player()->setClearLevel(level);
    }
    // The dark tables end at 600, so level 1000, valid for grades, must be refused here.
    for (int level : {-5, 0, 601, 1000}) {
        SCOPED_TRACE(level);
        player()->setDarkModePoint(level, 50);
        player()->setDarkModePerfectClear(level);
        player()->setClearLevelDarkMode(level);
        EXPECT_EQ(player()->getDarkModeBestPoint(level), 0);
        EXPECT_EQ(player()->getDarkModePerfectClear(level), 0);
    }
    // A refused level must not leak into the highest cleared level or the totals either, so these
    // still show only the two grades set at the start.
    EXPECT_EQ(player()->getClearLevel(), 0);
    EXPECT_EQ(player()->getClearLevelDarkMode(), 0);
    EXPECT_EQ(player()->getTotalStar(), 4);
    EXPECT_EQ(player()->getTotalDarkModePoint(), 0);
    EXPECT_EQ(player()->getTotalPerfectCount(), 0);
    EXPECT_EQ(readFile("leveldata.dat"), file);

    restart();
    EXPECT_EQ(player()->getClearGrade(1000), 3);
    EXPECT_EQ(player()->getTotalStar(), 4);
}

// Three conditions are separated: the wish with 49 wins, the wish with 50 wins, and 50 wins
// without the wish. Only the second may ever give true, and there the answer depends on a draw.
// loadCloud only raises counts, so the 49 has to come before the 50.
TEST_F(PlayerInfoTest, DarkModeMatchDrawNeedsFiftyWinsAndTheWish) {
    player()->load();
    player()->setUseDarkMode(true);
    player()->loadCloud(49, 0);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(player()->isUseDarkMode());

    player()->loadCloud(50, 0);
    // Same second, same draw: the answer follows srand48(now), lrand48() % 1000 < 632.
    bool checked = false;
    // The draw is seeded with the current second, so repeating it with the same seed predicts the
    // answer: a draw of 631 means true, 632 false. If the clock moved on in between, the seeds may
    // differ, so that try is dropped and another is made, up to five in all.
    for (int tries = 0; tries < 5 && !checked; ++tries) {
        time_t before = time(nullptr);
        bool answer = player()->isUseDarkMode();
        srand48(static_cast<long>(before));
        bool expected = lrand48() % 1000 < 632;
        if (time(nullptr) != before) continue;
        EXPECT_EQ(answer, expected);
        checked = true;
    }
    // Without this the test would pass with nothing compared if every try had crossed a second.
    EXPECT_TRUE(checked);

    // With the 50 wins still in place, taking back the wish alone must be enough to refuse.
    player()->setUseDarkMode(false);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(player()->isUseDarkMode());
}

}  // namespace
