// Time attack: a large maze against a clock that counts up, its best time,
// and `lumivale --play time-attack`.
#include "tests/game/play/PlayFixture.h"

#include <cmath>
#include <limits>

#include "desktop/shell/Options.h"
#include "game/platform/JNIManager.h"
#include "game/play/PauseLayer.h"
#include "game/play/TimeAttack.h"
#include "game/play/TimeAttackHud.h"
#include "game/results/GameoverLayer.h"
#include "game/ui/FocusNavigator.h"
#include "tests/game/play/RoutePlayer.h"

namespace {

// Both parts cut off and never round up: 59.995 s reads 00:59 and .99, not 01:00. 65.37 s is one
// minute, five seconds and .37. Minutes are not capped at two digits, so 6000.25 s reads 100:00.
TEST(TimeAttackClock, ShowsMinutesSecondsAndTruncatedHundredths) {
    struct Case {
        float seconds;
        const char* minutesSeconds;
        const char* hundredths;
    };
    const Case cases[] = {
        {0.0f, "00:00", ".00"},
        {0.999f, "00:00", ".99"},
        {59.995f, "00:59", ".99"},
        {60.0f, "01:00", ".00"},
        {65.37f, "01:05", ".37"},
        {5999.5f, "99:59", ".50"},
        {6000.25f, "100:00", ".25"},
        // Nothing a clock could show reads as zero.
        {-3.5f, "00:00", ".00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00", ".00"},
        {std::numeric_limits<float>::infinity(), "00:00", ".00"},
    };
    // The two halves are made by separate calls and must agree on the same cut. If only one of
    // them rounded, 59.995 s could read 01:00.99.
    for (const Case& c : cases) {
        EXPECT_EQ(TimeAttack::minutesSeconds(c.seconds), c.minutesSeconds) << c.seconds;
        EXPECT_EQ(TimeAttack::hundredths(c.seconds), c.hundredths) << c.seconds;
    }
}

TEST(PlayOption, TimeAttackTakesNoLevel) {
    ShellOptions o;
    std::string error;
    ASSERT_EQ(parseOptions({"--play", "time-attack", "--headless"}, o, &error), OptionsResult::Run) << error;
    EXPECT_EQ(o.playMode, "time-attack");
    EXPECT_TRUE(o.headless);
    // The mode stands alone: a number after it is refused by name and not ignored.
    EXPECT_EQ(parseOptions({"--play", "time-attack", "600"}, o, &error), OptionsResult::Error);
    EXPECT_NE(error.find("unexpected argument: 600"), std::string::npos) << error;
    // A shortened mode name is not accepted, and the message has to name the full word.
    EXPECT_EQ(parseOptions({"--play", "time"}, o, &error), OptionsResult::Error);
    EXPECT_NE(error.find("time-attack"), std::string::npos) << error;
    EXPECT_NE(usageText().find("--play time-attack"), std::string::npos);
}

class TimeAttackTest : public PlayTest {
protected:
    GameScene* startTimeAttack() {
        EXPECT_TRUE(PlayStart::startTimeAttack());
        h.step();
        scene_ = h.find<GameScene>();
        return scene_;
    }
    std::string clockText() const {
        return scene_->getClockLabel()->getString() + scene_->getClockFractionLabel()->getString();
    }
    // A time and its hundredths stand inside the pill's room beside its
    // picture (`leftRoom`), clear of its rounded end.
    void expectInsidePill(const lv::Node* time, const std::string& pill, float leftRoom) const {
        const lv::Rect pillBox = FocusNavigator::boxOf(h.findPicture(pill));
        const lv::Rect timeBox = FocusNavigator::boxOf(time);
        ASSERT_FALSE(time->getChildren().empty());
        const lv::Rect fractionBox = FocusNavigator::boxOf(time->getChildren().front());
        EXPECT_GE(timeBox.minX(), pillBox.minX() + leftRoom - 0.5f) << pill;
        EXPECT_LE(fractionBox.maxX(), pillBox.maxX() - TimeAttackHud::kEndRoom + 0.5f) << pill;
        EXPECT_LE(timeBox.maxX(), fractionBox.minX() + 0.5f) << pill;
        // A line's box is taller than its digits: its middle is what sits in the pill.
        for (const lv::Rect& r : {timeBox, fractionBox})
            EXPECT_TRUE(pillBox.containsPoint({r.midX(), r.midY()})) << pill;
    }
};

TEST_F(TimeAttackTest, ALargeMazeFromTheStartGateWithTheStoredBestOnShow) {
    PlayerInfo::getInstance()->setBestTimeAttackTime(65.37f);
    GameManager::getInstance()->setStartFinishPosition();
    ASSERT_NE(startTimeAttack(), nullptr);
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getGameMode(), GameMode::TimeAttack);
    EXPECT_GE(gm->getCurrentLevel(), 501);
    EXPECT_LE(gm->getCurrentLevel(), 1000);
    EXPECT_FALSE(gm->getStartFinishPosition());
    EXPECT_EQ(scene_->maze().cellsAcross, 37);
    EXPECT_TRUE(h.platform().sent(JNIType::NOTICE_TIME_ATTACK));
    EXPECT_EQ(clockText(), "00:00.00");
    lv::Node* best = h.findText("01:05");
    ASSERT_NE(best, nullptr);
    EXPECT_NE(h.findText(".37"), nullptr);
    expectInsidePill(best, "ingame/timemode_best.png", TimeAttackHud::kBestWordRoom);
    expectInsidePill(scene_->getClockLabel(), "ingame/timemode_time.png", TimeAttackHud::kClockPictureRoom);
    // No stage clock, no lens.
    EXPECT_EQ(scene_->getTimeBar(), nullptr);
    EXPECT_EQ(scene_->getHintButton(), nullptr);
}

TEST_F(TimeAttackTest, WithoutABestTimeTheBestShowsDashesAndNoHundredths) {
    PlayerInfo::getInstance()->setBestTimeAttackTime(0.0f);
    ASSERT_NE(startTimeAttack(), nullptr);
    lv::Node* best = h.findText("--:--");
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(best->getChildren().size(), 1u);
    EXPECT_EQ(h.state(best->getChildren().front()).text, "");
    expectInsidePill(best, "ingame/timemode_best.png", TimeAttackHud::kBestWordRoom);
    EXPECT_EQ(h.findText("00:00"), scene_->getClockLabel());
}

TEST_F(TimeAttackTest, LongTimesStayInsideTheirPills) {
    // The longest best a slow player keeps, and a clock left running.
    PlayerInfo::getInstance()->setBestTimeAttackTime(5999.99f);
    ASSERT_NE(startTimeAttack(), nullptr);
    lv::Node* best = h.findText("99:59");
    ASSERT_NE(best, nullptr);
    expectInsidePill(best, "ingame/timemode_best.png", TimeAttackHud::kBestWordRoom);
    for (float seconds : {9.99f, 599.99f, 5999.99f, 6000.5f}) {
        scene_->getTimeAttackHud()->show(seconds);
        SCOPED_TRACE(seconds);
        expectInsidePill(scene_->getClockLabel(), "ingame/timemode_time.png", TimeAttackHud::kClockPictureRoom);
    }
}

TEST_F(TimeAttackTest, TheClockRunsEveryFrameFromTheStartEffectAndStopsWhilePaused) {
    startTimeAttack();
    // One second in, the start effect still holds the clock at exactly zero. Half a second later
    // it has to be running.
    h.stepSeconds(1.0f);
    EXPECT_EQ(scene_->getTimeAttackClock(), 0.0f);
    h.stepSeconds(0.5f);
    const float started = scene_->getTimeAttackClock();
    EXPECT_GT(started, 0.0f);
    // 61 frames are 61/60 s, about 1.0167 s. A clock that moved only in whole seconds would be off
    // by 1/60, far beyond the tolerance of 0.0001.
    h.step(61);
    EXPECT_NEAR(scene_->getTimeAttackClock(), started + 61.0f / 60, 1e-4);
    EXPECT_EQ(clockText(), TimeAttack::minutesSeconds(scene_->getTimeAttackClock()) +
                               TimeAttack::hundredths(scene_->getTimeAttackClock()));
    // The hundredths follow the end of the minutes and seconds.
    EXPECT_EQ(scene_->getClockFractionLabel()->getPosition(),
              (lv::Vec2{scene_->getClockLabel()->getContentSize().width, 3}));

    // The first back opens the pause layer, and the second one below closes it and lets the clock
    // go on.
    h.back();
    ASSERT_NE(h.find<PauseLayer>(), nullptr);
    const float paused = scene_->getTimeAttackClock();
    h.stepSeconds(2.0f);
    EXPECT_EQ(scene_->getTimeAttackClock(), paused);
    h.back();
    h.step(3);
    EXPECT_GT(scene_->getTimeAttackClock(), paused);
}

TEST_F(TimeAttackTest, AClearIsTimedRecordedAndReportedAndOpensTheResultAtOnce) {
    GameManager* gm = GameManager::getInstance();
    startTimeAttack();
    gm->setGamePlayCount(5);  // a stage win would send the break notice now
    RoutePlayer player(h, scene_);
    ASSERT_TRUE(player.playToGoal(120.0f));
    const float clear = scene_->getTimeAttackClock();
    EXPECT_GT(clear, 1.0f);
    EXPECT_EQ(gm->getTimeAttackClearTime(), clear);
    PlayerInfo* p = PlayerInfo::getInstance();
    EXPECT_EQ(p->getBestTimeAttackTime(), clear);
    EXPECT_TRUE(p->isNewRecord());
    EXPECT_EQ(h.platform().last(JNIType::BEST_TIME).ints, (std::vector<int>{int(double(clear) * 1000)}));
    h.step();
    auto* result = h.find<GameoverLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getContinueOffer(), nullptr);
    EXPECT_FALSE(h.platform().sent(JNIType::NOTICE_BREAK));
    EXPECT_NE(h.findPicture("ingame/newrecord.png"), nullptr);
    // The clock stopped with the game.
    h.stepSeconds(1.0f);
    EXPECT_EQ(scene_->getTimeAttackClock(), clear);
}

TEST_F(TimeAttackTest, ASlowerClearKeepsTheBestAndStillReportsIt) {
    PlayerInfo* p = PlayerInfo::getInstance();
    // Low enough that the walk to the goal cannot beat it.
    p->setBestTimeAttackTime(1.5f);
    // Read before the start, because starting the game is what raises the count.
    const int played = GameManager::getInstance()->getGamePlayCount();
    startTimeAttack();
    // Every time-attack game counts as played.
    EXPECT_EQ(GameManager::getInstance()->getGamePlayCount(), played + 1);
    RoutePlayer player(h, scene_);
    ASSERT_TRUE(player.playToGoal(120.0f));
    EXPECT_EQ(p->getBestTimeAttackTime(), 1.5f);
    EXPECT_FALSE(p->isNewRecord());
    // The report carries the stored best, 1.5 s as 1500, and not the time of this slower run.
    EXPECT_EQ(h.platform().last(JNIType::BEST_TIME).ints, (std::vector<int>{1500}));
    // Gives the result layer time to open, so that a missing picture means no record was shown.
    h.step(2);
    EXPECT_EQ(h.findPicture("ingame/newrecord.png"), nullptr);
}

}  // namespace
