// The stage clock: its marks, its alarm, the loss at the limit and the
// grade of a clear.
#include "tests/game/play/PlayFixture.h"

#include "game/play/StageTimerHud.h"

namespace {

TEST(StageGrade, EachBandsEdgesInSinglePrecision) {
    struct Case {
        int level, seconds, grade;
    };
    const Case cases[] = {
        {10, 0, 2},    {10, 19, 2},   {10, 20, 1},    {10, 39, 1},    {10, 40, 0},
        {10, 80, 0},   {11, 16, 2},   {11, 17, 1},    {30, 39, 1},    {30, 40, 0},  // 0.21 x 80 = 16.8
        {31, 19, 2},   {31, 20, 1},                                                 // 0.25 x 80 = 20
        {51, 21, 2},   {51, 22, 1},   {70, 47, 1},    {70, 48, 0},                  // 0.22 x 96 = 21.12
        {71, 24, 2},   {71, 25, 1},   {100, 51, 1},   {100, 52, 0},                 // 0.24 x 104 = 24.96
        {101, 35, 2},  {101, 36, 1},  {200, 71, 1},   {200, 72, 0},                 // 0.3 x 120 = 36
        {201, 71, 2},  {201, 72, 1},  {500, 89, 1},   {500, 90, 0},                 // 0.48 x 150 = 72
        {501, 140, 2}, {501, 141, 1}, {1000, 158, 1}, {1000, 159, 0},               // 140.4, 158.4
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameScene::stageGrade(levelBand(c.level), c.seconds, true), c.grade)
            << "level " << c.level << " at " << c.seconds << " s";
        EXPECT_EQ(GameScene::stageGrade(levelBand(c.level), c.seconds, false), -1);
    }
}

using StageTimer = PlayTest;

TEST_F(StageTimer, MarksGoDarkTheAlarmRingsAndTheLimitLoses) {
    playCorridors();       // level 2: 80 s, marks at 19 and 40, alarm at 70
    h.stepSeconds(1.25f);  // the clock starts as the start effect ends
    struct Expect {
        int second;
        bool threeStarLit, twoStarLit, alarm;
    };
    const Expect timeline[] = {
        {18, true, true, false},   {19, false, true, false},  {39, false, true, false},
        {40, false, false, false}, {69, false, false, false}, {70, false, false, true},
    };
    for (const Expect& e : timeline) {
        while (scene_->getElapsedSeconds() < e.second) h.step();
        EXPECT_EQ(scene_->getStarMark(2)->getFileName() == "ingame/ui_timestar200.png", e.threeStarLit) << e.second;
        EXPECT_EQ(scene_->getStarMark(1)->getFileName() == "ingame/ui_timestar100.png", e.twoStarLit) << e.second;
        EXPECT_EQ(scene_->getClockIcon()->getNumberOfRunningActions() > 0, e.alarm) << e.second;
    }
    EXPECT_GT(scene_->getTimeBar()->getPercentage(), 10.0f);
    while (scene_->getElapsedSeconds() < 80) h.step();
    EXPECT_EQ(scene_->getStarMark(0)->getFileName(), "ingame/ui_timestar001.png");
    EXPECT_TRUE(GameManager::getInstance()->isFinishGame());
    EXPECT_EQ(GameManager::getInstance()->getClearGrade(), -1);
    EXPECT_EQ(scene_->getClockIcon()->getNumberOfRunningActions(), 0u);
    h.stepSeconds(2);
    EXPECT_EQ(scene_->getElapsedSeconds(), 80) << "the clock ran on after the end";
}

TEST_F(StageTimer, TheStarMarksOfEveryBandStandApart) {
    PlayerInfo::getInstance()->setControlPopup();  // no question over the larger levels
    for (int level : {2, 20, 40, 60, 80, 150, 300, 900}) {
        SCOPED_TRACE(level);
        build(level);
        ASSERT_NE(scene_, nullptr);
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                EXPECT_FALSE(
                    scene_->getStarMark(a)->getBoundingBox().intersects(scene_->getStarMark(b)->getBoundingBox()))
                    << a << " and " << b;
        const lv::Rect bar = scene_->getTimeBar()->getBoundingBox();
        for (int i = 1; i < 3; ++i) EXPECT_LE(scene_->getStarMark(i)->getBoundingBox().maxX(), bar.maxX());
    }
    // Marks already apart stay where their ratios put them.
    const auto placed = StageTimerHud::separateMarks({54, 120, 190}, {18, 30, 40}, 2);
    EXPECT_EQ(placed, (std::array<float, 3>{54, 120, 190}));
    const auto moved = StageTimerHud::separateMarks({54, 87, 114}, {18, 30, 40}, 2);
    EXPECT_EQ(moved[0], 54) << "the left end's mark stays";
    EXPECT_FLOAT_EQ(moved[1] + moved[2], 87 + 114) << "about their middle";
    EXPECT_FLOAT_EQ(moved[2] - moved[1], 37);
}

TEST_F(StageTimer, TheTutorialHasNoClock) {
    play(1);
    EXPECT_TRUE(scene_->isTutorialMode());
    h.stepSeconds(5);
    // Input being on shows that play has begun, so the zero below is not just a start effect still
    // running.
    EXPECT_TRUE(scene_->isTouchable());
    EXPECT_EQ(scene_->getElapsedSeconds(), 0);
    EXPECT_GT(scene_->getTimeBar()->getPercentage(), 99.9f);
}

TEST_F(StageTimer, ThePauseButtonStopsTheClock) {
    playCorridors();
    afterStart();
    h.stepSeconds(2.1f);
    h.tap({450, 690});  // the pause button, top right
    ASSERT_NE(scene_->getChildByTag(GameScene::kTagPauseLayer), nullptr);
    const int before = scene_->getElapsedSeconds();
    const float bar = scene_->getTimeBar()->getPercentage();
    h.stepSeconds(5);
    EXPECT_EQ(scene_->getElapsedSeconds(), before);
    EXPECT_FLOAT_EQ(scene_->getTimeBar()->getPercentage(), bar);
    h.back();
    h.stepSeconds(1.0f);
    EXPECT_EQ(scene_->getElapsedSeconds(), before + 1);
}

}  // namespace
