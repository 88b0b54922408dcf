// The figure's corridor runs: where a move stops, how it faces, how long it
// takes, and the end of the game on the goal.
#include "tests/game/play/PlayFixture.h"

#include "engine/Director.h"
#include "game/menus/ChoicePopup.h"
#include "game/menus/MainLayer.h"

namespace {

using Movement = PlayTest;

TEST_F(Movement, RunsRoundCornersAndStopsAtTheNextJunctionOrDeadEnd) {
    playCorridors();
    afterStart();
    struct Step {
        int key;
        lv::Vec2 stopsAt;
        float facing;
    };
    // From the start: right along the bottom, the corner up without a new
    // input, the junction; left into the dead end; back to the junction.
    const Step steps[] = {
        {SDLK_RIGHT, {3, 2}, 0},
        {SDLK_LEFT, {2, 2}, 270},
        {SDLK_RIGHT, {3, 2}, 90},
    };
    for (const Step& s : steps) {
        h.key(s.key);
        untilStill();
        EXPECT_EQ(cellAt().x, s.stopsAt.x) << "key " << s.key;
        EXPECT_EQ(cellAt().y, s.stopsAt.y) << "key " << s.key;
        EXPECT_FLOAT_EQ(scene_->getPlayerFigure()->getRotation(), s.facing) << "key " << s.key;
        const lv::Vec2 centre = scene_->cellCentre(int(s.stopsAt.x), int(s.stopsAt.y));
        EXPECT_NEAR(scene_->getPlayerFigure()->getPositionX(), centre.x, 0.01f);
        EXPECT_NEAR(scene_->getPlayerFigure()->getPositionY(), centre.y, 0.01f);
    }
    EXPECT_FALSE(GameManager::getInstance()->isFinishGame());
}

TEST_F(Movement, ARunTakesTheBandsTimePerCell) {
    playCorridors();
    afterStart();
    // Five cells at 0.1 s: still running after 0.45 s, at rest by 0.55 s.
    h.key(SDLK_RIGHT);  // release on the second frame; the run starts on the third
    h.stepSeconds(0.42f);
    EXPECT_TRUE(running());
    h.stepSeconds(0.1f);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().x, 3);
    EXPECT_EQ(cellAt().y, 2);
}

TEST_F(Movement, AMoveIntoAWallIsNoMoveAndLeavesANewerRequestAlone) {
    playCorridors();
    afterStart();
    h.key(SDLK_DOWN);  // the start cell is walled below
    h.step();
    EXPECT_EQ(scene_->getMoveRequest(), 0);
    EXPECT_FALSE(running());
    EXPECT_EQ(cellAt().x, 0);
    EXPECT_EQ(scene_->getPlayerFigure()->getNumberOfRunningActions(), 1u);  // only the pulse

    // Nothing of a run's end is left to happen later: a move given in the
    // very next frame runs in full.
    h.key(SDLK_RIGHT);
    untilStill();
    EXPECT_EQ(cellAt().x, 3);
    EXPECT_EQ(cellAt().y, 2);
}

TEST_F(Movement, ARunThatReachesTheFinishWinsAndRecordsTheLevel) {
    playCorridors();
    afterStart();
    h.key(SDLK_RIGHT);
    untilStill();
    h.key(SDLK_UP);  // up, then right along row 3 to the finish
    untilStill();
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(cellAt().x, 9);
    EXPECT_EQ(cellAt().y, 3);
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_TRUE(gm->isWin());
    EXPECT_FALSE(scene_->isTouchable());
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevel(), 2);
    EXPECT_EQ(gm->getClearGrade(), 2);  // a few seconds: three stars
    h.step();
    EXPECT_NE(scene_->getChildByTag(GameScene::kTagResultLayer), nullptr);
}

TEST_F(Movement, WithTheStartAtTheFinishTheStartIsTheGoal) {
    serveLevel(2, LevelFile::corridors().bytes());
    GameManager::getInstance()->setStartFinishPosition();
    ASSERT_NE(build(2), nullptr);
    EXPECT_EQ(cellAt().x, 9);
    EXPECT_EQ(cellAt().y, 3);
    ASSERT_NE(scene_->getGoalGate(), nullptr);
    const lv::Vec2 start = scene_->cellCentre(0, 0);
    EXPECT_EQ(scene_->getGoalGate()->getPosition().x, start.x);
    EXPECT_EQ(scene_->getGoalGate()->getPosition().y, start.y);
    // Back from the finish to the start: left along row 3 and down to the
    // junction, then down and round the corner left to the start.
    afterStart();
    for (int key : {SDLK_LEFT, SDLK_DOWN}) {
        EXPECT_FALSE(GameManager::getInstance()->isFinishGame());
        h.key(key);
        untilStill();
    }
    EXPECT_EQ(cellAt().x, 0);
    EXPECT_TRUE(GameManager::getInstance()->isWin());
    GameManager::getInstance()->setStartStartPosition();
}

TEST_F(Movement, TheGameFinishesOnceWhateverEndsItInTheSameFrame) {
    playCorridors();
    afterStart();
    GameManager* gm = GameManager::getInstance();
    scene_->finishGame(true);
    scene_->finishGame(false);  // a time-out in the same frame
    EXPECT_TRUE(gm->isWin());
    EXPECT_EQ(gm->getClearGrade(), 2);
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevel(), 2);
    h.step(3);
    EXPECT_EQ(h.findAll<lv::Layer>().size(), 2u);  // the scene and one result layer
}

TEST_F(Movement, TheClockLosesTheGameAtTheLimit) {
    playCorridors();
    afterStart();
    GameManager* gm = GameManager::getInstance();
    h.stepSeconds(79.5f);
    EXPECT_FALSE(gm->isFinishGame());
    EXPECT_EQ(scene_->getElapsedSeconds(), 79);
    h.stepSeconds(0.6f);
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(gm->isWin());
    EXPECT_EQ(gm->getClearGrade(), -1);
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevel(), 0);
}

}  // namespace

namespace {

TEST_F(Movement, AContinuedGameGoesOnFromWhereItEnded) {
    playCorridors();
    afterStart();
    h.key(SDLK_RIGHT);
    untilStill();
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    for (int round = 1; round <= 2; ++round) {
        h.stepSeconds(3);
        scene_->finishGame(false);
        h.step(2);
        ASSERT_NE(scene_->getChildByTag(GameScene::kTagResultLayer), nullptr) << round;
        const int items = player->getSearchItem();
        gm->setContinue(true);  // the result layer's continue offer was taken
        h.step(2);
        EXPECT_EQ(scene_->getChildByTag(GameScene::kTagResultLayer), nullptr) << round;
        EXPECT_FALSE(gm->isFinishGame()) << round;
        EXPECT_TRUE(scene_->isTouchable()) << round;
        EXPECT_EQ(scene_->getElapsedSeconds(), 0) << round;
        EXPECT_GT(scene_->getTimeBar()->getPercentage(), 99.5f) << round;  // full again, a frame drained
        EXPECT_EQ(scene_->getTimeBar()->getNumberOfRunningActions(), 1u) << round;
        EXPECT_EQ(player->getSearchItem(), items + 1) << round;
        EXPECT_EQ(cellAt().x, 3) << round;  // the figure stays where the game ended
    }
    h.stepSeconds(1.05f);
    EXPECT_EQ(scene_->getElapsedSeconds(), 1);
    h.key(SDLK_UP);
    untilStill();
    EXPECT_TRUE(gm->isWin());
    EXPECT_EQ(gm->getClearTime(), scene_->getElapsedSeconds());
}

}  // namespace

namespace {

TEST_F(Movement, AConfirmedQuitFreezesTheClockUntilTheMenu) {
    playCorridors();
    afterStart();
    h.stepSeconds(79.55f);  // a third of a second before the time-out
    ASSERT_EQ(scene_->getElapsedSeconds(), 79);
    h.back();
    lv::Node* pause = scene_->getChildByTag(GameScene::kTagPauseLayer);
    ASSERT_NE(pause, nullptr);
    h.tap({240, 500});  // main menu
    auto* ask = dynamic_cast<ChoicePopup*>(pause->getChildByTag(0));
    ASSERT_NE(ask, nullptr);
    h.tap(ask->getYesButton()->convertToWorldSpace(ask->getYesButton()->getAnchorPointInPoints()));
    for (int i = 0; i < 40 && h.find<GameScene>(); ++i) {
        EXPECT_FALSE(GameManager::getInstance()->isFinishGame()) << "the clock ran out while leaving";
        h.step();
    }
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
    EXPECT_EQ(GameManager::getInstance()->getClearGrade(), 0);
}

TEST_F(Movement, NothingTurnsTouchesBackOnAfterTheEnd) {
    playCorridors();
    h.stepSeconds(0.5f);  // the start effect is still running
    scene_->finishGame(false);
    h.stepSeconds(1.0f);  // ... and ends, asking for touches
    EXPECT_FALSE(scene_->isTouchable());
    h.key(SDLK_RIGHT);
    untilStill();
    EXPECT_EQ(cellAt().x, 0);
}

}  // namespace
