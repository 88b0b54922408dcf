// The result screens of dark mode, time attack and the race.
#include <cmath>

#include "game/results/DarkModeResult.h"
#include "game/results/ResultDigits.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/GameText.h"
#include "game/ui/NotePanel.h"
#include "tests/game/results/ResultFixture.h"

namespace {

TEST(ResultDigits, SplitTimeTruncatesTheHundredths) {
    struct Case {
        float t;
        int m, s, hs;
    };
    const Case cases[] = {
        {65.37f, 1, 5, 37},       {std::nextafter(65.37f, 0.0f), 1, 5, 36},
        {0.0f, 0, 0, 0},          {59.999f, 0, 59, 99},
        {6000.5f, 100, 0, 50},    {-2.5f, 0, 0, 0},
        {std::nanf(""), 0, 0, 0}, {INFINITY, 0, 0, 0},
        {1e30f, 9999, 59, 98},
    };
    for (const Case& c : cases) {
        ResultClock clock = ResultDigits::splitTime(c.t);
        EXPECT_EQ(clock.minutes, c.m) << c.t;
        EXPECT_EQ(clock.seconds, c.s) << c.t;
        EXPECT_EQ(clock.hundredths, c.hs) << c.t;
    }
}

// Adds lookups to the result fixture that find digits and icons by where they stand, since the
// same picture can be on the screen several times.
class ModeResultTest : public ResultTest {
protected:
    // The picture shown at a design point (among the digit sets), "" if none.
    std::string digitAt(float x, float y) const {
        for (lv::Sprite* s : h.findAll<lv::Sprite>()) {
            lv::Vec2 p = at(s);
            // "num" is part of both digit sets' names, num and bnum, so either is found here and
            // the caller's comparison tells them apart.
            if (std::fabs(p.x - x) < 0.01f && std::fabs(p.y - y) < 0.01f &&
                s->getFileName().find("num") != std::string::npos)
                return s->getFileName();
        }
        return "";
    }
    // A won dark game as the play scene's end stores it.
    void wonDarkGame(int points, int torchesUsed, bool flashUsed) {
        // The record verdict already stands when this returns, before a result layer is opened;
        // the perfect clear test relies on that.
        GameManager* gm = GameManager::getInstance();
        gm->setGameMode(GameMode::Dark);
        gm->setTorchItemCount(torchesUsed);
        // This only ever marks the flash as used. Passing false leaves an earlier mark in place,
        // so a test with several independent games has to call resetGame() between them.
        if (flashUsed) gm->setFlashItemUse();
        gm->setClearGrade(points);
        finish(GameMode::Dark, true);
    }
    // The x picks one of several icons with the same picture. It is compared exactly, so it has to
    // be the very value the icon was placed with; without a match the result is null.
    lv::Sprite* iconAt(const std::string& picture, float x) const {
        for (lv::Sprite* s : sprites(picture))
            if (at(s).x == x) return s;
        return nullptr;
    }
    // The points badge on an icon, or "".
    std::string badgeOf(const lv::Sprite* icon) const {
        // The badge is the icon's child, so the first sprite among the children is taken. An icon
        // without one gives "", which the tables use for a spent item.
        for (lv::Node* child : icon->getChildren())
            if (auto* s = dynamic_cast<lv::Sprite*>(child)) return s->getFileName();
        return "";
    }
};

// Both times in the same columns, "m:ss.hh": the caption's colon, then the
// point between the seconds and the (smaller, lower) hundredths.
struct ClockColumns {
    float minutesLast = 270, seconds[2] = {320, 343}, point = 367.5f, hundredths[2] = {390, 408};
};

TEST_F(ModeResultTest, FirstTimeAttackClearIsTheBestAndShowsTheBadge) {
    GameManager::getInstance()->setTimeAttackClearTime(188.58f);  // 3:08.58
    finish(GameMode::TimeAttack, true);
    GameoverLayer* layer = openResult();
    h.step();
    EXPECT_EQ(layer->getContinueOffer(), nullptr);
    EXPECT_FALSE(h.director().getScheduler().isUpdateScheduled(layer));
    const ClockColumns c;
    for (auto [y, set] : {std::pair{390.0f, "ingame/bnum"}, std::pair{340.0f, "ingame/num"}}) {
        SCOPED_TRACE(set);
        const std::string p = set;
        EXPECT_EQ(digitAt(c.minutesLast, y), p + "3.png");
        EXPECT_EQ(digitAt(c.seconds[0], y), p + "0.png");
        EXPECT_EQ(digitAt(c.seconds[1], y), p + "8.png");
        EXPECT_EQ(digitAt(c.hundredths[0], y - 3), p + "5.png");
        EXPECT_EQ(digitAt(c.hundredths[1], y - 3), p + "8.png");
        bool point = false;
        for (lv::Sprite* dot : sprites("ingame/timedot.png")) point |= at(dot) == lv::Vec2{c.point, y - 10};
        EXPECT_TRUE(point) << "the point between seconds and hundredths";
    }
    // The captions' colons stand in one column too (at +55 and +66 from
    // their centres).
    EXPECT_EQ(at(h.findPicture("ingame/besttime.png")).x + 55, at(h.findPicture("ingame/cleartime.png")).x + 66);
    lv::Node* badge = h.findPicture("ingame/newrecord.png");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(at(badge), (lv::Vec2{140, 275}));
    for (const char* caption : {"ingame/besttime.png", "ingame/cleartime.png"}) {
        lv::Node* c = h.findPicture(caption);
        ASSERT_NE(c, nullptr) << caption;
        EXPECT_FALSE(badge->getBoundingBox().intersects(c->getBoundingBox())) << caption;
    }
}

TEST_F(ModeResultTest, SlowerTimeAttackClearKeepsTheBestWithoutABadge) {
    GameManager* gm = GameManager::getInstance();
    gm->setTimeAttackClearTime(65.37f);
    gm->resetGame();  // the next game
    gm->setTimeAttackClearTime(125.5f);
    finish(GameMode::TimeAttack, true);
    openResult();
    h.step();
    const ClockColumns c;
    EXPECT_EQ(digitAt(c.minutesLast, 390), "ingame/bnum1.png");
    EXPECT_EQ(digitAt(c.minutesLast, 340), "ingame/num2.png");
    EXPECT_EQ(digitAt(c.seconds[0], 340), "ingame/num0.png");
    EXPECT_EQ(digitAt(c.seconds[1], 340), "ingame/num5.png");
    EXPECT_EQ(digitAt(c.hundredths[0], 337), "ingame/num5.png");
    EXPECT_EQ(h.findPicture("ingame/newrecord.png"), nullptr);
}

TEST_F(ModeResultTest, DarkClearShowsWhichItemsEarnedPoints) {
    struct Case {
        int torchesUsed;
        bool flashUsed;
        std::vector<std::string> torchBadges;  // at x 348, 278, 208
    };
    const Case cases[] = {
        {0, false, {"ingame/point30.png", "ingame/point30.png", "ingame/point30.png"}},
        {2, false, {"", "", "ingame/point30.png"}},
        {3, true, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.torchesUsed);
        GameManager::getInstance()->resetGame();
        wonDarkGame(196, c.torchesUsed, c.flashUsed);
        GameoverLayer* layer = openResult();
        h.step();
        lv::Sprite* flash = iconAt("ingame/item_lightning.png", 135);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(badgeOf(flash), c.flashUsed ? "" : "ingame/point100.png");
        EXPECT_EQ(flash->getColor() == lv::Color3B::gray(), c.flashUsed);
        for (int i = 0; i < 3; ++i) {
            lv::Sprite* torch = iconAt("ingame/item_light-bulb.png", DarkModeResult::kTorchX[i]);
            ASSERT_NE(torch, nullptr);
            EXPECT_EQ(badgeOf(torch), c.torchBadges[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(torch->getColor() == lv::Color3B::gray(), i < c.torchesUsed) << i;
        }
        layer->removeFromParent();
        h.step();
    }
}

TEST_F(ModeResultTest, DarkClearShowsThePointsAndTheStoredBest) {
    wonDarkGame(196, 0, false);
    GameManager::getInstance()->resetGame();
    wonDarkGame(136, 2, false);  // below the best of this stage
    openResult();
    h.step();
    EXPECT_EQ(digitAt(265, 285), "ingame/num1.png");
    EXPECT_EQ(digitAt(290, 285), "ingame/num3.png");
    EXPECT_EQ(digitAt(315, 285), "ingame/num6.png");
    EXPECT_EQ(digitAt(288, 225), "ingame/bnum1.png");
    EXPECT_EQ(digitAt(313, 225), "ingame/bnum9.png");
    EXPECT_EQ(digitAt(338, 225), "ingame/bnum6.png");
    EXPECT_EQ(h.findPicture("ingame/newrecord.png"), nullptr);
    EXPECT_NE(h.findPicture("ingame/stageclear.png"), nullptr);
}

TEST_F(ModeResultTest, PerfectDarkClearShowsThePerfectTitleAndTheRecordBadge) {
    PlayerInfo::getInstance()->setPerfect(true);
    wonDarkGame(196, 0, false);
    ASSERT_TRUE(PlayerInfo::getInstance()->isNewRecord());
    openResult();
    h.step();
    lv::Node* title = h.findPicture("ingame/perfect.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(at(title), (lv::Vec2{240, 515}));
    EXPECT_EQ(h.state(title).z, 4);
    lv::Node* badge = h.findPicture("ingame/newrecord.png");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(at(badge), GameoverLayer::kDarkRecordAt);
    // Clear of the points panel (392 x 253 at (240, 300)), the title and the
    // share button.
    EXPECT_FALSE(badge->getBoundingBox().intersects({44, 173.5f, 392, 253}));
    for (const char* covered : {"ingame/perfect.png", "ingame/Share.png"}) {
        lv::Node* c = h.findPicture(covered);
        ASSERT_NE(c, nullptr) << covered;
        EXPECT_FALSE(badge->getBoundingBox().intersects(FocusNavigator::boxOf(c))) << covered;
    }
}

TEST_F(ModeResultTest, DarkGameOverShowsTheSpentMovesAndTheContinueOffer) {
    GameManager::getInstance()->setMoveCountLimit(17);
    finish(GameMode::Dark, false);
    GameoverLayer* layer = openResult();
    h.step();
    lv::Node* moves = h.findText("17/17");
    ASSERT_NE(moves, nullptr);
    ASSERT_NE(layer->getContinueOffer(), nullptr);
    // Dark mode has no hint: the offer promises what a dark continue gives.
    EXPECT_EQ(h.findPicture("ingame/continue_full2.png"), nullptr);
    EXPECT_EQ(h.findPicture("ingame/continue_full.png"), nullptr);
    EXPECT_EQ(GameText::get("CONTINUE_OFFER_DARK"), "Runs count from 0, torches stay");
    lv::Node* bulb = h.findPicture("ingame/item_light-bulb.png");
    ASSERT_NE(bulb, nullptr);
    lv::Node* body = bulb->getParent();
    const lv::Rect plate = FocusNavigator::boxOf(body->getChildren().front());
    for (int tag : {DarkModeResult::kTagKeepMaze, DarkModeResult::kTagOffer}) {
        lv::Node* line = body->getChildByTag(tag);
        ASSERT_NE(line, nullptr) << tag;
        const lv::Rect box = FocusNavigator::boxOf(line);
        EXPECT_GT(box.size.width, 100) << tag;
        EXPECT_TRUE(plate.containsPoint({box.minX(), box.minY()}) && plate.containsPoint({box.maxX(), box.maxY()}))
            << tag;
    }
    // The count beside the footprint, the row between "OVER" and the
    // offer's panel (420 x 300 about (240, 170)).
    lv::Node* footprint = h.findPicture("ingame/move.png");
    lv::Node* warning = h.findPicture("ingame/warning.png");
    lv::Node* over = h.findPicture("ingame/over.png");
    ASSERT_TRUE(footprint && warning && over);
    const lv::Rect offer{30, 20, 420, 300};
    for (lv::Node* n : {moves, footprint, warning}) {
        EXPECT_FALSE(n->getBoundingBox().intersects(offer));
        EXPECT_FALSE(n->getBoundingBox().intersects(over->getBoundingBox()));
    }
    EXPECT_FALSE(moves->getBoundingBox().intersects(footprint->getBoundingBox()));
    EXPECT_FALSE(footprint->getBoundingBox().intersects(warning->getBoundingBox()));
    EXPECT_EQ(at(moves).y, at(footprint).y);
}

// The session reset of a continue must not hand back a flash the game used:
// the later clear would show +100 that its points do not hold.
TEST_F(ModeResultTest, AFlashUsedBeforeAContinueStaysUsedInTheClear) {
    GameManager* gm = GameManager::getInstance();
    // A real play scene is needed here, because continuing goes on with the game that the result
    // layer was given.
    GameScene* game = startGame(GameMode::Dark);
    ASSERT_NE(game, nullptr);
    gm->setFlashItemUse();
    game->finishGame(false);
    GameoverLayer* lost = openResult(game);
    h.step();
    // Runs the button's action directly instead of tapping its place on the screen.
    lost->getButton(GameoverLayer::kTagContinue)->activate();
    h.step();
    ASSERT_EQ(h.find<GameoverLayer>(), nullptr) << "continued";
    // Continuing clears the finished state, yet the flash must remain spent.
    EXPECT_FALSE(gm->isFinishGame());
    EXPECT_FALSE(gm->hasFlashItem());

    // The continued game is won: points 17 - 11 + 60, no flash bonus.
    wonDarkGame(66, 1, false);
    openResult(game);
    h.step();
    // The helper was told false for the flash, which does not clear the mark. The missing badge
    // therefore shows that the mark made before the continue is still there.
    lv::Sprite* flash = iconAt("ingame/item_lightning.png", 135);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(badgeOf(flash), "");
    EXPECT_EQ(h.findPicture("ingame/point100.png"), nullptr);
}

TEST_F(ModeResultTest, RaceOutcomeCountsAndShowsItsBanner) {
    // The mode stays Stage; this flag alone makes the result count as a race.
    GameManager::getInstance()->setNetWork(true);
    finish(GameMode::Stage, true);
    GameoverLayer* won = openResult();
    h.step();
    EXPECT_EQ(PlayerInfo::getInstance()->getWinCount(), 1);
    EXPECT_NE(h.findPicture("ingame/win.png"), nullptr);
    EXPECT_EQ(won->getContinueOffer(), nullptr);
    EXPECT_EQ(sprites("ingame/win_twinkle.png").size(), 1u) << "the first sparkle comes at once";
    h.stepSeconds(0.7f);
    // sprites() keeps the draw order, so the list also checks the order in which the sparkles are
    // placed, not just their number.
    EXPECT_EQ(xs(sprites("ingame/win_twinkle.png")), (std::vector<float>{130, 260, 220, 350}));
    won->removeFromParent();

    // The network flag is not set again: the loss below still counts as a race, so it has to
    // outlast resetGame().
    GameManager::getInstance()->resetGame();
    finish(GameMode::Stage, false);
    openResult();
    h.step();
    EXPECT_EQ(PlayerInfo::getInstance()->getLoseCount(), 1);
    EXPECT_NE(h.findPicture("ingame/lose.png"), nullptr);
}

TEST_F(ModeResultTest, RaceRetryAsksForARematchAndSaysWhoWaits) {
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(true);
    finish(GameMode::Stage, false);
    GameoverLayer* layer = openResult();
    h.step();
    EXPECT_EQ(layer->getChildByTag(GameoverLayer::kTagRaceNote), nullptr);
    lv::MenuItem* retry = layer->getButton(GameoverLayer::kTagRetry);
    press(retry);
    EXPECT_EQ(h.platform().count(22), 1);
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_GE(gm->getCurrentLevel(), 51);
    EXPECT_LE(gm->getCurrentLevel(), 250);
    EXPECT_EQ(NotePanel::textOf(layer->getChildByTag(GameoverLayer::kTagRaceNote)), GameText::get("REMATCH_WAITING"));
    press(retry);
    EXPECT_EQ(h.platform().count(22), 1) << "one rematch request";
    EXPECT_EQ(h.sceneName(), "PlayStandIn") << "the platform layer starts the match";

    press(layer->getButton(GameoverLayer::kTagMenu));
    EXPECT_EQ(h.platform().count(10), 1) << "the match is left";
}

TEST_F(ModeResultTest, OnceTheOpponentHasLeftNoRematchIsOffered) {
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(true);
    finish(GameMode::Stage, true);
    GameoverLayer* layer = openResult();
    h.step();
    lv::MenuItem* retry = layer->getButton(GameoverLayer::kTagRetry);
    EXPECT_TRUE(retry->isEnabled());
    gm->setEnemyLeft(true);  // while the result shows
    h.step();
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_EQ(NotePanel::textOf(layer->getChildByTag(GameoverLayer::kTagRaceNote)), GameText::get("REMATCH_LEFT"));
    layer->callback_MenuBtn(retry);
    EXPECT_EQ(h.platform().count(22), 0);
}

TEST_F(ModeResultTest, TheBackKeyLeavesARaceLikeTheMenuButton) {
    PlayerInfo::getInstance()->setReviewPopup();  // opens the gate of request 70
    GameManager::getInstance()->setNetWork(true);
    finish(GameMode::Stage, true);
    openResult();
    h.step();
    h.back();
    h.back();
    EXPECT_EQ(h.platform().count(10), 1);
    EXPECT_EQ(h.platform().count(70), 1);
    h.stepSeconds(0.5f);
    EXPECT_EQ(h.sceneName(), "MainLayer");
}

}  // namespace
