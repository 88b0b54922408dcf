// The result layer of stage games: stars, clear time, game over, the button
// bar by outcome and what each button does.
#include "game/menus/ReviewRecommandPopup.h"
#include "game/results/ResultDigits.h"
#include "game/ui/GameText.h"
#include "tests/game/results/ResultFixture.h"

namespace {

using Tag = GameoverLayer::ButtonTag;

// A result grade g lights g + 1 stars, so grade 2 fills the frames at x 155, 240 and 325 and grade
// 0 only the first. Each star is checked one frame before it is due and again on its frame, which
// pins the timing to a single frame.
TEST_F(ResultTest, StarsAppearEveryHalfSecondFromTheLeftFrame) {
    struct Case {
        int grade;
        std::vector<float> x;
    };
    // The three cases share one running game, so a pass must take its layer down before the next
    // one counts stars.
    for (const Case& c : {Case{2, {155, 240, 325}}, Case{1, {155, 240}}, Case{0, {155}}}) {
        SCOPED_TRACE(c.grade);
        finish(GameMode::Stage, true);
        GameManager::getInstance()->setClearGrade(c.grade);
        GameoverLayer* layer = openResult();
        for (std::size_t n = 1; n <= 3; ++n) {
            // Star n is due on frame 30 n after the layer was shown.
            h.step(29);
            // With grade 0 and n = 3 this is min(2, 1) = 1: once the earned stars are placed, the
            // count must stop growing.
            EXPECT_EQ(placedStars().size(), std::min(n - 1, c.x.size())) << "before " << n * 0.5 << " s";
            h.step();
            // The wanted list is cut at the earned number, so the later rounds of a low grade
            // check that no extra star appears.
            std::vector<float> want(c.x.begin(), c.x.begin() + std::min(n, c.x.size()));
            EXPECT_EQ(placedStars(), want) << "at " << n * 0.5 << " s";
        }
        // The last star is due on frame 90. One more second lets its light play to the end, and
        // only then are the star count and the lit stars read.
        h.stepSeconds(1.0f);
        EXPECT_EQ(layer->getStarCount(), static_cast<int>(c.x.size())) << "every light played";
        EXPECT_EQ(sprites("ingame/star001.png").size(), c.x.size()) << "every star lit";
        std::vector<lv::Sprite*> lights = sprites("ingame/starlight005.png");
        // This has to be an assertion that stops the test, because the loop below would pass
        // without checking anything if no light were found.
        ASSERT_EQ(lights.size(), c.x.size());
        for (lv::Sprite* light : lights)
            EXPECT_EQ(light->getTextureRect().size, lv::Size()) << "each light vanished at its end";
        // The next case searches the scene for star sprites again, so this layer and its stars
        // must be gone first. The step lets the removal take effect before another layer opens.
        layer->removeFromParent();
        h.step();
    }
}

// A long frame (a stalled machine) fires several star timers at once, before
// any star's light has played: each star must still take its own frame.
TEST_F(ResultTest, StarsKeepTheirOwnFramesThroughAStalledFrame) {
    // Grade 2 earns three stars, due at 0.5, 1.0 and 1.5 seconds, so one long frame can cover them
    // all.
    finish(GameMode::Stage, true);
    GameManager::getInstance()->setClearGrade(2);
    GameoverLayer* layer = openResult();
    h.step();
    // One frame of 2 seconds passes all three due times together. If the frame of a star were
    // picked by how many lights had finished, the three would land on the same x.
    h.director().step(2.0f);
    EXPECT_EQ(placedStars(), (std::vector<float>{155, 240, 325}));
    EXPECT_EQ(layer->getStarsPlaced(), 3);
}

TEST(ResultDigits, StageClockTexts) {
    struct Case {
        int seconds;
        const char* minutes;
        const char* secs;
    };
    for (const Case& c :
         {Case{0, "0", "00"}, Case{75, "1", "15"}, Case{59, "0", "59"}, Case{600, "10", "00"}, Case{5999, "99", "59"},
          Case{6000, "99", "59"}, Case{1000000, "99", "59"}, Case{-3, "0", "00"}}) {
        auto [m, s] = ResultDigits::stageClockTexts(c.seconds);
        EXPECT_EQ(m, c.minutes) << c.seconds;
        EXPECT_EQ(s, c.secs) << c.seconds;
    }
}

TEST_F(ResultTest, ClearTimeDigitsStandRightOfTheCaption) {
    finish(GameMode::Stage, true);
    GameManager::getInstance()->setClearGrade(1);
    GameManager::getInstance()->setClearTime(75);
    openResult();
    h.step();
    auto digitAt = [&](float x) {
        for (lv::Sprite* s : h.findAll<lv::Sprite>())
            if (at(s).x == x && at(s).y == 310 && s->getFileName().rfind("ingame/num", 0) == 0) return s->getFileName();
        return std::string("none");
    };
    EXPECT_EQ(digitAt(280), "ingame/num1.png");
    EXPECT_EQ(digitAt(260), "none");
    EXPECT_EQ(digitAt(335), "ingame/num1.png");
    EXPECT_EQ(digitAt(355), "ingame/num5.png");
}

// The bar has three buttons 130 apart after a won stage or dark game, and two at x 160 and 300
// otherwise. A button that an outcome does not offer still exists, but stands off the screen at x
// 600, so its position tells whether it can be used.
TEST_F(ResultTest, ButtonBarFollowsTheOutcome) {
    struct Case {
        const char* name;
        GameMode::Type mode;
        bool won;
        bool network;
        lv::Vec2 menu, retry, next, share;
    };
    const Case cases[] = {
        {"stage won", GameMode::Stage, true, false, {110, 125}, {240, 125}, {370, 125}, {400, 600}},
        {"stage lost", GameMode::Stage, false, false, {160, 125}, {300, 125}, {600, 125}, {600, 600}},
        {"dark won", GameMode::Dark, true, false, {110, 125}, {240, 125}, {370, 125}, {400, 600}},
        {"time attack", GameMode::TimeAttack, true, false, {160, 125}, {300, 125}, {600, 125}, {430, 550}},
        {"race lost", GameMode::Stage, false, true, {160, 125}, {300, 125}, {600, 125}, {600, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game manager is one shared instance. It is reset and given the network flag before
        // the game is finished and the layer opened, so no case inherits the mode or outcome of
        // the one before.
        GameManager::getInstance()->resetGame();
        GameManager::getInstance()->setNetWork(c.network);
        finish(c.mode, c.won);
        GameoverLayer* layer = openResult();
        h.step();
        EXPECT_EQ(at(layer->getButton(GameoverLayer::kTagMenu)), c.menu);
        EXPECT_EQ(at(layer->getButton(GameoverLayer::kTagRetry)), c.retry);
        EXPECT_EQ(at(layer->getButton(GameoverLayer::kTagNext)), c.next);
        EXPECT_EQ(at(layer->getButton(GameoverLayer::kTagShare)), c.share);
        // Of these five cases only "stage lost" expects the offer. The race is lost too, but it is
        // a network game, which gets no continue.
        EXPECT_EQ(layer->getContinueOffer() != nullptr, !c.won && !c.network && c.mode != GameMode::TimeAttack);
        layer->removeFromParent();
        h.step();
    }
}

TEST_F(ResultTest, LostStageGameShowsGameOverAndTheContinueOffer) {
    finish(GameMode::Stage, false);
    GameoverLayer* layer = openResult();
    h.step();
    EXPECT_EQ(at(h.findPicture("ingame/game.png")), (lv::Vec2{220, 480}));
    EXPECT_EQ(at(h.findPicture("ingame/over.png")), (lv::Vec2{240, 400}));
    ASSERT_NE(layer->getContinueOffer(), nullptr);
    EXPECT_EQ(at(layer->getButton(GameoverLayer::kTagContinue)), (lv::Vec2{240, 80}));
    EXPECT_EQ(at(layer->getButton(GameoverLayer::kTagCloseOffer)), (lv::Vec2{455, 325}));
    EXPECT_NE(h.findText(GameText::get("CONTINUE_FREE")), nullptr);
    EXPECT_EQ(h.findPicture("ingame/stageclear.png"), nullptr);
}

// Retry must leave the current level at 7, while next must raise it to 8 before the play scene
// starts.
TEST_F(ResultTest, RetryAndNextStartAPlaySceneOnTheRightLevel) {
    struct Case {
        Tag button;
        int level;
    };
    for (const Case& c : {Case{GameoverLayer::kTagRetry, 7}, Case{GameoverLayer::kTagNext, 8}}) {
        // Both cases set the level again, so the expected value does not depend on which button
        // ran before.
        GameManager::getInstance()->setCurrentLevel(7);
        finish(GameMode::Stage, true);
        GameoverLayer* layer = openResult();
        h.step();
        press(layer->getButton(c.button));
        EXPECT_EQ(h.sceneName(), "GameScene");
        EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), c.level);
        // Back to a stand-in for the next case.
        play = lv::Scene::create();
        // The press replaced the scene with a real game, so the case ends by putting a plain scene
        // back. The step carries out the replacement before the next layer is opened.
        h.director().replaceScene(play);
        h.step();
    }
}

// The retry draws its level at random, so the test can check only the range: 501 to 1000, both
// included.
TEST_F(ResultTest, TimeAttackRetryDrawsALargeMaze) {
    finish(GameMode::TimeAttack, true);
    GameoverLayer* layer = openResult();
    h.step();
    press(layer->getButton(GameoverLayer::kTagRetry));
    EXPECT_EQ(h.sceneName(), "GameScene");
    int level = GameManager::getInstance()->getCurrentLevel();
    EXPECT_GE(level, 501);
    EXPECT_LE(level, 1000);
}

TEST_F(ResultTest, MenuSendsTheBreakNoticeAndLeavesAfterFourTenths) {
    PlayerInfo::getInstance()->setReviewPopup();  // opens the gate of request 70
    finish(GameMode::Stage, false);
    GameoverLayer* layer = openResult();
    h.step();
    layer->getButton(GameoverLayer::kTagMenu)->activate();
    EXPECT_EQ(h.platform().count(70), 1);
    h.step(23);
    EXPECT_EQ(h.sceneName(), "PlayStandIn");
    h.step(2);
    EXPECT_EQ(h.sceneName(), "MainLayer");
}

// Sharing sends request 75 and is not a way out of the layer.
TEST_F(ResultTest, ShareAsksThePlatformAndStays) {
    finish(GameMode::Stage, true);
    GameoverLayer* layer = openResult();
    h.step();
    press(layer->getButton(GameoverLayer::kTagShare));
    EXPECT_EQ(h.platform().count(75), 1);
    // One second is longer than the 0.4 seconds a delayed jump takes, so a jump started by mistake
    // would show in the scene name.
    h.stepSeconds(1.0f);
    EXPECT_EQ(h.sceneName(), "PlayStandIn");
    EXPECT_FALSE(layer->isLeaving());
}

// The first choice that leaves wins; nothing after it acts.
TEST_F(ResultTest, LeavingIsOneShot) {
    // Without this request 70 would be held back, and the count below could not tell one notice
    // from none.
    PlayerInfo::getInstance()->setReviewPopup();
    finish(GameMode::Stage, true);
    GameoverLayer* layer = openResult();
    h.step();
    // The menu press starts the delayed jump, and the three choices after it fall inside the
    // delay. Next would raise the level to 8 and a second leave would send request 70 again, so
    // the level and the count show whether any of them acted.
    press(layer->getButton(GameoverLayer::kTagMenu));
    press(layer->getButton(GameoverLayer::kTagRetry));
    press(layer->getButton(GameoverLayer::kTagNext));
    h.back();
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 7);
    EXPECT_EQ(h.platform().count(70), 1);
    EXPECT_EQ(h.sceneName(), "PlayStandIn");
    // Half a second is enough for the 0.4 second delay of the first choice to run out.
    h.stepSeconds(0.5f);
    EXPECT_EQ(h.sceneName(), "MainLayer");
}

// Whatever replaces the scene before the delayed jump fires (a match start,
// a retry from elsewhere) takes the jump with the old scene.
TEST_F(ResultTest, NoStaleJumpToTheMainMenuAfterTheSceneWasReplaced) {
    finish(GameMode::Stage, true);
    GameoverLayer* layer = openResult();
    h.step();
    // From here the jump to the main menu is pending, and the scene is replaced before it is due.
    press(layer->getButton(GameoverLayer::kTagMenu));
    auto* other = lv::Scene::create();
    other->setName("Elsewhere");
    h.director().replaceScene(other);
    // The wait runs well past the 0.4 seconds. A timer that outlived its scene would bring up the
    // main menu here.
    h.stepSeconds(1.0f);
    EXPECT_EQ(h.sceneName(), "Elsewhere");
}

// While the offer is up the back key closes just that. Only the next press counts as leaving,
// sends request 70 and starts the delayed jump.
TEST_F(ResultTest, OneBackPressClosesTheOfferTheNextOneLeaves) {
    PlayerInfo::getInstance()->setReviewPopup();
    finish(GameMode::Stage, false);
    GameoverLayer* layer = openResult();
    h.step();
    ASSERT_NE(layer->getContinueOffer(), nullptr);
    h.back();
    EXPECT_EQ(layer->getContinueOffer(), nullptr);
    EXPECT_FALSE(layer->isLeaving());
    EXPECT_EQ(h.platform().count(70), 0);
    // The wait shows that the first press did not start a jump either: the delay would be over by
    // now.
    h.stepSeconds(1.0f);
    EXPECT_EQ(h.sceneName(), "PlayStandIn");
    h.back();
    EXPECT_EQ(h.platform().count(70), 1);
    h.stepSeconds(0.5f);
    EXPECT_EQ(h.sceneName(), "MainLayer");
}

TEST_F(ResultTest, TheFreeContinueContinuesTheGameOnceAndIsSpent) {
    GameScene* game = startGame(GameMode::Stage);
    ASSERT_NE(game, nullptr);
    const int hints = PlayerInfo::getInstance()->getSearchItem();
    game->finishGame(false);
    GameoverLayer* layer = openResult(game);
    h.step();
    press(layer->getButton(GameoverLayer::kTagContinue));
    EXPECT_EQ(h.find<GameoverLayer>(), nullptr) << "the layer went";
    GameManager* gm = GameManager::getInstance();
    EXPECT_FALSE(gm->isContinue());
    EXPECT_FALSE(gm->isFinishGame()) << "the session was reset";
    EXPECT_TRUE(game->isTouchable()) << "the game goes on";
    EXPECT_EQ(game->getElapsedSeconds(), 0);
    EXPECT_EQ(PlayerInfo::getInstance()->getSearchItem(), hints + 1);
    EXPECT_EQ(PlayerInfo::getInstance()->getFreeContinueCount(), 0);

    // The next loss offers no free continue, and its button does nothing.
    h.stepSeconds(0.5f);
    game->finishGame(false);
    layer = openResult(game);
    h.step();
    EXPECT_EQ(h.findText(GameText::get("CONTINUE_FREE")), nullptr);
    EXPECT_NE(h.findText(GameText::get("CONTINUE_USED")), nullptr) << "the greyed button says why";
    press(layer->getButton(GameoverLayer::kTagContinue));
    h.step(3);
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_EQ(h.find<GameoverLayer>(), layer);
    EXPECT_EQ(PlayerInfo::getInstance()->getSearchItem(), hints + 1);

    h.relaunch();
    EXPECT_EQ(PlayerInfo::getInstance()->getFreeContinueCount(), 0) << "spent for good";
}

// The layer also acts on the continue flag of the game manager when its own button was not used.
// Such a continue goes through in the next frame and leaves the free one unspent.
TEST_F(ResultTest, AContinueRaisedElsewhereIsServedToo) {
    GameScene* game = startGame(GameMode::Stage);
    ASSERT_NE(game, nullptr);
    game->finishGame(false);
    openResult(game);
    h.step();
    GameManager::getInstance()->setContinue(true);
    h.step();
    EXPECT_EQ(h.find<GameoverLayer>(), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->isFinishGame());
    EXPECT_EQ(PlayerInfo::getInstance()->getFreeContinueCount(), 1) << "not the free one";
}

// Here the layer is opened without a play scene. The flag must still be cleared, or it would stay
// raised for a later game, but the session stays finished and the layer stays open.
TEST_F(ResultTest, AContinueWithoutAGameOnlyClearsTheFlag) {
    finish(GameMode::Stage, false);
    openResult();
    h.step();
    GameManager::getInstance()->setContinue(true);
    h.step();
    EXPECT_FALSE(GameManager::getInstance()->isContinue());
    EXPECT_TRUE(GameManager::getInstance()->isFinishGame());
    EXPECT_NE(h.find<GameoverLayer>(), nullptr);
}

TEST_F(ResultTest, KeysMoveTheFocusAndEnterPressesIt) {
    finish(GameMode::Stage, true);
    GameManager::getInstance()->setCurrentLevel(7);
    GameoverLayer* layer = openResult();
    h.step();
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagNext));
    h.key(SDLK_RIGHT);  // the first arrow only shows the focus where it is
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagNext));
    h.key(SDLK_UP);
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagShare));
    h.key(SDLK_DOWN);
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagNext));
    h.key(SDLK_LEFT);
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagRetry));
    h.key(SDLK_RETURN);
    EXPECT_EQ(h.sceneName(), "GameScene");
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 7);
}

// Enter and space press the focused button even when no arrow has shown the focus. After a win
// that is next, so level 7 becomes 8.
TEST_F(ResultTest, EnterWithoutAnArrowTakesTheNaturalNextStep) {
    GameManager::getInstance()->setCurrentLevel(7);
    finish(GameMode::Stage, true);
    openResult();
    h.step();
    h.key(SDLK_SPACE);
    EXPECT_EQ(h.sceneName(), "GameScene");
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 8) << "the next level";
}

TEST_F(ResultTest, TheContinueOfferKeepsTheFocusWhileItIsUp) {
    finish(GameMode::Stage, false);
    GameoverLayer* layer = openResult();
    h.step();
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagContinue));
    for (int k : {SDLK_DOWN, SDLK_DOWN, SDLK_LEFT, SDLK_TAB}) {
        h.key(k);
        lv::MenuItem* focused = layer->getFocusedButton();
        EXPECT_TRUE(focused == layer->getButton(GameoverLayer::kTagContinue) ||
                    focused == layer->getButton(GameoverLayer::kTagCloseOffer))
            << "the bar under the offer is out of reach";
    }
    h.key(SDLK_UP);
    ASSERT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagCloseOffer));
    h.key(SDLK_RETURN);
    EXPECT_EQ(layer->getContinueOffer(), nullptr);
    EXPECT_FALSE(layer->isLeaving());
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagRetry));
    h.key(SDLK_RIGHT);
    h.key(SDLK_RIGHT);  // the off-screen next and share buttons take no focus
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagRetry));
    h.key(SDLK_LEFT);
    EXPECT_EQ(layer->getFocusedButton(), layer->getButton(GameoverLayer::kTagMenu));
}

TEST_F(ResultTest, LevelTenAsksForAReviewOnceAndTheBackKeyClosesOnlyThat) {
    GameManager::getInstance()->setCurrentLevel(10);
    finish(GameMode::Stage, false);
    GameoverLayer* layer = openResult();
    h.step();
    ASSERT_NE(dynamic_cast<ReviewRecommandPopup*>(layer->getChildByTag(GameoverLayer::kTagReviewPopup)), nullptr);
    EXPECT_TRUE(PlayerInfo::getInstance()->isShowReviewPopup());
    h.back();
    EXPECT_EQ(layer->getChildByTag(GameoverLayer::kTagReviewPopup), nullptr);
    EXPECT_NE(layer->getContinueOffer(), nullptr) << "one back press, one thing closed";
    h.back();
    EXPECT_EQ(layer->getContinueOffer(), nullptr);
    EXPECT_FALSE(layer->isLeaving());
    layer->removeFromParent();

    openResult();
    h.step();
    EXPECT_EQ(h.find<ReviewRecommandPopup>(), nullptr) << "once per installation";
}

TEST_F(ResultTest, PendingAchievementsAreSentWhenTheLayerOpens) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setClearLevel(1);  // reaches the first-stage achievement
    ASSERT_TRUE(player->isAchievementReached(0));
    h.platform().clear();
    finish(GameMode::Stage, true);
    openResult();
    EXPECT_EQ(h.platform().count(30), 1);
}

}  // namespace
