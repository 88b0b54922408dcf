// The stage clock (its seconds, alarm, marks and the loss at the limit), the
// grade of a clear at each band's edges, and the time-attack clock.
#include "tests/game/rules/RulesFixture.h"

#include "game/rules/ReplayCheck.h"
#include "game/rules/StageClock.h"

namespace {

// A maze of the level's band whose finish is one cell right of the start.
LevelFile oneStep(int level) {
    const LevelBand& b = levelBand(level);
    LevelFile f(b.cellsAcross, b.cellsUp);
    f.start(0, 0).finish(1, 0).open(0, 0, 4);
    return f;
}

TEST(StageClock, MarksTheAlarmAndTheLimitOfLevelTwo) {
    Game g(setupFor(GameMode::Stage, 2), corridors());  // 80 s, marks at 19 and 40, alarm at 70
    g.untilStarted();
    g.events.clear();
    g.frames(59);
    EXPECT_EQ(g.rules.elapsedSeconds(), 0);
    g.frames(1);
    EXPECT_EQ(g.rules.elapsedSeconds(), 1);
    while (!g.rules.isFinished() && g.rules.elapsedSeconds() < 200) g.frames(1);
    std::vector<std::pair<int, int>> marks;  // (second, mark)
    int alarmAt = 0, lastTick = 0;
    for (const PlayEvent& e : g.events) {
        if (e.type == PlayEvent::Tick) lastTick = e.value;
        if (e.type == PlayEvent::Alarm) alarmAt = lastTick;
        if (e.type == PlayEvent::StarLost) marks.push_back({lastTick, e.index});
    }
    EXPECT_EQ(g.count(PlayEvent::Tick), 80);
    EXPECT_EQ(alarmAt, 70);
    EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{19, 2}, {40, 1}, {80, 0}}));
    EXPECT_TRUE(g.rules.isFinished());
    EXPECT_FALSE(g.rules.isWon());
    EXPECT_EQ(g.rules.endReason(), PlayEnd::TimeUp);
    EXPECT_EQ(g.rules.grade(), -1);
    g.frames(200);
    EXPECT_EQ(g.rules.elapsedSeconds(), 80) << "the clock ran on after the end";
}

TEST(StageClock, AClearGradesByTheBandsRatiosInSinglePrecision) {
    struct Case {
        int level, second, grade;
    };
    const Case cases[] = {
        {10, 0, 2},   {10, 19, 2},  {10, 20, 1},   {10, 40, 0},   {11, 16, 2},    {11, 17, 1},
        {51, 21, 2},  {51, 22, 1},  {71, 24, 2},   {71, 25, 1},   {101, 35, 2},   {101, 36, 1},
        {201, 71, 2}, {201, 72, 1}, {501, 140, 2}, {501, 141, 1}, {1000, 158, 1}, {1000, 159, 0},
    };
    for (const Case& c : cases) {
        Game g(setupFor(GameMode::Stage, c.level), oneStep(c.level));
        g.untilStarted();
        while (g.rules.elapsedSeconds() < c.second) g.frames(1);
        g.run(RouteDirection::Right);
        ASSERT_TRUE(g.rules.isWon()) << c.level;
        EXPECT_EQ(g.rules.elapsedSeconds(), c.second) << c.level;
        EXPECT_EQ(g.rules.grade(), c.grade) << "level " << c.level << " at " << c.second << " s";
        EXPECT_EQ(g.rules.grade(), StageClock::grade(levelBand(c.level), c.second, true));
        EXPECT_EQ(g.rules.outcome().clearSeconds, c.second);
    }
}

TEST(StageClock, AnArrivalInTheFrameOfTheLastSecondLoses) {
    // Frames of 0.25 s: the run of seven cells to the finish takes three.
    for (int startAt : {317, 316}) {  // the last move at 79.25 s or at 79 s
        Game g(setupFor(GameMode::Stage, 2), corridors());
        g.untilStarted();
        g.run(RouteDirection::Right, 0.25f);  // to the junction: two frames
        for (int k = 2; k < startAt; ++k) g.rules.advance(0.25f);
        g.run(RouteDirection::Up, 0.25f);
        ASSERT_TRUE(g.rules.isFinished()) << startAt;
        if (startAt == 317) {
            EXPECT_EQ(g.rules.endReason(), PlayEnd::TimeUp);
            EXPECT_NE(g.cell(), std::make_pair(9, 3));
        } else {
            EXPECT_EQ(g.rules.endReason(), PlayEnd::Goal);
            EXPECT_EQ(g.rules.grade(), 0);
        }
    }
}

TEST(TimeAttackClock, SumsEveryFrameFromTheStartToTheArrivalAndThenStops) {
    Game g(setupFor(GameMode::TimeAttack, 501), oneStep(501));
    g.untilStarted();
    EXPECT_EQ(g.rules.timeAttackClock(), 0.0f);
    const float frames[] = {0.02f, 0.0161f, 0.017f, 0.013f, 0.0199f};
    float expected = 0.0f;
    for (float dt : frames) {
        g.rules.advance(dt);
        expected += dt;
    }
    EXPECT_EQ(g.rules.timeAttackClock(), expected);
    ASSERT_EQ(g.rules.move(RouteDirection::Right), MoveResult::Started);
    // 0.05 s a cell: the third frame of 1/60 s arrives, and counts.
    g.frames(3);
    for (int i = 0; i < 3; ++i) expected += kFrame;
    ASSERT_TRUE(g.rules.isWon());
    EXPECT_EQ(g.rules.timeAttackClock(), expected);
    EXPECT_EQ(g.rules.outcome().clearTime, expected);
    g.frames(60);
    EXPECT_EQ(g.rules.timeAttackClock(), expected);
    EXPECT_FALSE(g.rules.continueGame());
}

TEST(TimeAttackClock, ReadsAsTheResultShowsIt) {
    EXPECT_EQ(clockText(65.37f), "01:05.37");
    EXPECT_EQ(clockText(0.999f), "00:00.99");
    EXPECT_EQ(clockText(6000.25f), "100:00.25");
    EXPECT_EQ(clockText(-1.0f), "00:00.00");
}

}  // namespace
