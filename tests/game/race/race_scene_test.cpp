// The race on the play scene, driven through the bridge's entry points as
// the platform layer drives it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/menus/ChoicePopup.h"
#include "game/menus/MainLayer.h"
#include "game/menus/RaceWaitNote.h"
#include "game/platform/JNICodes.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/play/PauseLayer.h"
#include "game/play/PlayStart.h"
#include "game/play/RaceLayer.h"
#include "game/progress/PlayerInfo.h"
#include "game/results/GameoverLayer.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/GameText.h"
#include "game/ui/NotePanel.h"
#include "tests/harness/Harness.h"

namespace {

// Doubles as the lower end of the range 51 to 250 in which the rematch test expects the next
// level. centre() is only right for a maze of this cell size and origin, so another level needs
// its arithmetic checked.
constexpr int kLevel = 51;  // a 15 x 20 maze of 32-unit cells from (0, 0)

class RaceScene : public ::testing::Test {
protected:
    // Nothing is drawn, since these tests read node state and platform requests rather than
    // pixels.
    RaceScene() : h(HarnessOptions{.draw = false}) {}

    // The platform layer's start sequence, then the frame that switches.
    void startRace(bool atFinish = false, const char* enemyCountry = "de") {
        GameManager::getInstance()->setGameMode(GameMode::Stage);
        h.receiveChar(JNIReceive::OPPONENT_NAME, "Mina");
        h.receiveChar(JNIReceive::COUNTRY, "kr");
        h.receiveChar(JNIReceive::OPPONENT_COUNTRY, enemyCountry);
        h.receiveInt(JNIReceive::OPPONENT_WINS, 12);
        h.receiveInt(JNIReceive::OPPONENT_LOSSES, 3);
        h.receive(atFinish ? JNIReceive::START_AT_FINISH : JNIReceive::START_AT_START);
        h.receiveInt(JNIReceive::MATCH_START, kLevel);
        h.step(2);
        scene = h.find<GameScene>();
        race = h.find<RaceLayer>();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(race, nullptr);
    }

    // The opponent stands where the player would on the same cell.
    lv::Vec2 centre(int x, int y) const { return scene->cellCentre(x, y); }

    Harness h;
    // Both are null until startRace() and are looked up afresh by each call, so a second race in
    // one test gets its own nodes.
    GameScene* scene = nullptr;
    RaceLayer* race = nullptr;
};

// The player's own plate carries the name chosen on the platform's player
// page, as the opponent's carries theirs.
TEST_F(RaceScene, ThePlayersPlateShowsTheChosenName) {
    h.receiveChar(142, "Hana");
    startRace();
    EXPECT_NE(h.findText("Hana"), nullptr);
    EXPECT_EQ(h.findText("YOU"), nullptr);
    GameManager::getInstance()->setMyName("");
}

TEST_F(RaceScene, ShowsBothPlayersAndStandsTheOpponentOnThePlayersGoal) {
    startRace(false, "zz");
    EXPECT_TRUE(h.platform().sent(JNIType::PING));
    EXPECT_TRUE(h.platform().sent(JNIType::NOTICE_ONLINE_GAME));
    EXPECT_FALSE(h.platform().sent(JNIType::NOTICE_STAGE_GAME));
    EXPECT_NE(h.findText("Mina"), nullptr);
    EXPECT_NE(h.findText("YOU"), nullptr);  // no name from the platform yet
    EXPECT_NE(h.findText("W 12"), nullptr);
    EXPECT_NE(h.findText("L 3"), nullptr);
    EXPECT_NE(h.findPicture("flag/kr.png"), nullptr);
    // No picture for "zz": the flag of no country.
    EXPECT_NE(h.findPicture("flag/none.png"), nullptr);

    const MazePoint start = scene->maze().findStart();
    const MazePoint finish = scene->maze().findFinish();
    EXPECT_EQ(race->getOpponentFigure()->getPosition(), centre(int(finish.x), int(finish.y)));
    EXPECT_EQ(race->getOpponentFigure()->getRotation(), 0);
    EXPECT_EQ(race->getOpponentGate()->getPosition(), scene->cellCentre(int(start.x), int(start.y)));
    EXPECT_EQ(scene->getPlayerFigure()->getPosition(), scene->cellCentre(int(start.x), int(start.y)));
}

// Whose is what, by shape as well as by colour: a round mark on the
// player's figure, goal and plate, a diamond on the opponent's. A goal
// gate a figure stands on shows grown round it, its mark clear of the
// figure, so both goals are in view from the start.
TEST_F(RaceScene, FiguresAndGoalsAreMarkedByShapeAndBothGoalsStayInView) {
    for (bool joiner : {false, true}) {
        SCOPED_TRACE(joiner ? "joiner" : "host");
        startRace(joiner);
        auto markOf = [](const lv::Node* n) -> std::string {
            for (const lv::Node* c : n->getChildren())
                if (auto* s = dynamic_cast<const lv::Sprite*>(c)) return s->getFileName();
            return "";
        };
        lv::Sprite* goal = scene->getGoalGate();
        lv::Sprite* theirGoal = race->getOpponentGate();
        const std::pair<const lv::Node*, const char*> marked[] = {
            {scene->getPlayerFigure(), RaceLayer::kMarkYou},
            {goal, RaceLayer::kMarkYou},
            {h.findPicture("ingame/1p_bug.png"), RaceLayer::kMarkYou},
            {race->getOpponentFigure(), RaceLayer::kMarkOther},
            {theirGoal, RaceLayer::kMarkOther},
            {h.findPicture("ingame/2p_bug.png"), RaceLayer::kMarkOther}};
        for (auto [node, mark] : marked) {
            ASSERT_NE(node, nullptr) << mark;
            EXPECT_EQ(markOf(node), mark);
        }

        // Each gate under a figure at the start: grown, its mark beside the
        // figure and inside the screen.
        const float goalScale = goal->getScaleX() / RaceLayer::kCoveredGateScale;
        for (auto [gate, figure] : {std::pair<lv::Sprite*, lv::Node*>{goal, race->getOpponentFigure()},
                                    {theirGoal, scene->getPlayerFigure()}}) {
            const lv::Rect markBox = FocusNavigator::boxOf(gate->getChildren().front());
            const lv::Rect figureBox = FocusNavigator::boxOf(figure);
            EXPECT_GT(gate->getScaleX(), figure->getScaleX());
            EXPECT_FALSE(figureBox.containsPoint({markBox.midX(), markBox.midY()}));
            EXPECT_GE(markBox.minX(), 0);
            EXPECT_LE(markBox.maxX(), 480);
        }
        // The opponent moves off: the player's goal is its own size again.
        const MazePoint finish = joiner ? scene->maze().findStart() : scene->maze().findFinish();
        const int x = int(finish.x) > 0 ? int(finish.x) - 1 : int(finish.x) + 1;
        h.receivePosition(JNIReceive::OPPONENT_POSITION, x, int(finish.y), 2);
        h.step();
        EXPECT_FLOAT_EQ(goal->getScaleX(), goalScale);
        EXPECT_GT(theirGoal->getScaleX(), scene->getPlayerFigure()->getScaleX());
        h.director().replaceScene(MainLayer::createScene());
        h.step(2);
    }
}

TEST_F(RaceScene, TheNamePlatesOverlapNeitherEachOtherNorThePauseButton) {
    startRace(false, "kr");
    // Carries two opposite corners into world space and rebuilds the box with min and abs, so a
    // mirrored node, whose corners swap sides, still gets a positive width and height.
    auto worldBox = [](const lv::Node* n) {
        const lv::Size s = n->getContentSize();
        const lv::Vec2 a = n->convertToWorldSpace({0, 0});
        const lv::Vec2 b = n->convertToWorldSpace({s.width, s.height});
        return lv::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    lv::Node* mine = h.findPicture("ingame/1p.png");
    lv::Node* theirs = h.findPicture("ingame/2p.png");
    lv::Node* pause = h.findPicture("ingame/pause.png");
    // The boxes are taken through these pointers, so a missing picture has to stop the test here.
    ASSERT_TRUE(mine && theirs && pause);
    EXPECT_FALSE(worldBox(mine).intersects(worldBox(theirs)));
    EXPECT_FALSE(worldBox(theirs).intersects(worldBox(pause)));
    EXPECT_GE(worldBox(mine).minX(), 0.0f);
}

// The mirror of the first test: code 19 swaps the two sides, and the opponent's gate moves to the
// finish cell along with the player.
TEST_F(RaceScene, TheJoinerStartsAtTheFinishGate) {
    startRace(true);
    const MazePoint start = scene->maze().findStart();
    const MazePoint finish = scene->maze().findFinish();
    EXPECT_EQ(scene->getPlayerFigure()->getPosition(), scene->cellCentre(int(finish.x), int(finish.y)));
    EXPECT_EQ(race->getOpponentFigure()->getPosition(), centre(int(start.x), int(start.y)));
    EXPECT_EQ(race->getOpponentGate()->getPosition(), scene->cellCentre(int(finish.x), int(finish.y)));
}

TEST_F(RaceScene, MovesTheOpponentToEachReportedCell) {
    startRace();
    struct Case {
        int x, y, direction;
        float rotation;
    };
    // Direction 0 (and any unknown code) moves without turning.
    const Case cases[] = {{3, 4, 2, 270}, {4, 4, 0, 270}, {4, 5, 1, 0}, {4, 4, 3, 180}, {5, 4, 4, 90}, {6, 4, 9, 90}};
    for (const Case& c : cases) {
        h.receivePosition(JNIReceive::OPPONENT_POSITION, c.x, c.y, c.direction);
        h.step();
        EXPECT_EQ(race->getOpponentFigure()->getPosition(), centre(c.x, c.y));
        EXPECT_EQ(race->getOpponentFigure()->getRotation(), c.rotation) << c.direction;
        EXPECT_EQ(race->getOpponentX(), c.x);
        EXPECT_EQ(race->getOpponentY(), c.y);
    }
}

TEST(RaceLayerCodes, DirectionCodesOfTheFigureRotation) {
    const std::pair<float, int> cases[] = {{0, 1},  {270, 2},  {-90, 2}, {180, 3}, {-180, 3},
                                           {90, 4}, {-270, 4}, {45, 1},  {360, 1}};
    for (auto [rotation, code] : cases) EXPECT_EQ(RaceLayer::directionCode(rotation), code) << rotation;
}

TEST_F(RaceScene, ReportsEveryCellThePlayerEntersWithItsDirection) {
    startRace();
    h.stepSeconds(1.3f);  // the start effect
    // The first entry of the maze's route tells which way leads out of the start cell, so the key
    // pressed below does not run into a wall.
    const MazeCell& first = scene->maze().routeStack.at(0);
    // Steps count from 1, so slot 0 is a filler that lets routeStep index the array directly. The
    // two assertions below keep that index within 1 to 4.
    const int keys[5] = {0, SDLK_UP, SDLK_LEFT, SDLK_DOWN, SDLK_RIGHT};
    ASSERT_GE(first.routeStep, 1);
    ASSERT_LE(first.routeStep, 4);
    h.key(keys[first.routeStep]);
    h.stepSeconds(3);
    const MazePoint start = scene->maze().findStart();
    // The walk is replayed from the start cell. A report of the start cell itself would give a
    // distance of 0 and fail, so the first report has to name a neighbour.
    int x = int(start.x), y = int(start.y), reports = 0;
    for (const PlatformRequest& r : h.platform().requests()) {
        // Pings and other requests sit in the same list and are passed over.
        if (r.form != PlatformRequest::Form::Position) continue;
        ASSERT_EQ(r.code, 11);
        ASSERT_EQ(r.ints.size(), 3u);
        const int dx = r.ints[0] - x, dy = r.ints[1] - y;
        ASSERT_EQ(std::abs(dx) + std::abs(dy), 1) << "cells are reported one by one";
        // The assertion above leaves exactly one of dx and dy nonzero, so the order of these tests
        // cannot hide a diagonal. From (3, 4) to (2, 4) dx is -1 and the code is 2.
        const int code = dx > 0 ? 4 : dx < 0 ? 2 : dy > 0 ? 1 : 3;
        EXPECT_EQ(r.ints[2], code);
        x = r.ints[0];
        y = r.ints[1];
        ++reports;
    }
    // Without this a figure that never moved would pass, since the loop would have checked
    // nothing.
    EXPECT_GT(reports, 0);
    // The last report must match the cell the player is in, so no entered cell is left unreported
    // at the end.
    EXPECT_EQ(scene->getPlayerCell()->cellX, x);
    EXPECT_EQ(scene->getPlayerCell()->cellY, y);
}

TEST_F(RaceScene, PingsEverySecondWhileAnsweredAndEndsAsAWinAtThe31stUnansweredCheck) {
    startRace();
    const int atStart = h.platform().count(JNIType::PING);
    for (int i = 0; i < 5; ++i) {
        h.stepSeconds(1);
        h.receive(JNIReceive::PING_ANSWERED);
    }
    EXPECT_EQ(h.platform().count(JNIType::PING), atStart + 5);
    // From here on no answer: the next check still sends, then 31 count.
    h.stepSeconds(31.5f);
    EXPECT_FALSE(GameManager::getInstance()->isFinishGame());
    EXPECT_EQ(h.platform().count(JNIType::PING), atStart + 6);
    h.stepSeconds(1);
    EXPECT_TRUE(GameManager::getInstance()->isFinishGame());
    EXPECT_TRUE(GameManager::getInstance()->isWin());
    EXPECT_TRUE(GameManager::getInstance()->isEnemyLeft());
}

TEST_F(RaceScene, EveryEndOfARaceShowsItsBannerAndCountsTheRecord) {
    struct Case {
        const char* what;
        std::function<void(Harness&, GameScene*)> end;
        bool won;
        bool rematchPossible;
    };
    const Case cases[] = {
        {"opponent arrived first (14)", [](Harness& h, GameScene*) { h.receive(JNIReceive::OPPONENT_FINISHED); }, false,
         true},
        {"opponent gave up (24)", [](Harness& h, GameScene*) { h.receive(JNIReceive::MATCH_WON); }, true, true},
        {"opponent left (13)", [](Harness& h, GameScene*) { h.receive(JNIReceive::OPPONENT_LEFT); }, true, false},
        {"connection lost (78)", [](Harness& h, GameScene*) { h.receive(JNIReceive::CONNECTION_LOST); }, false, false},
        {"window minimised (16)", [](Harness& h, GameScene*) { h.receive(JNIReceive::APP_PAUSED); }, false, true},
        {"reached the goal", [](Harness&, GameScene* s) { s->finishGame(true); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager::getInstance()->setEnemyLeft(false);
        GameManager::getInstance()->resume_app();
        const int wins = PlayerInfo::getInstance()->getWinCount();
        const int losses = PlayerInfo::getInstance()->getLoseCount();
        h.platform().clear();
        startRace();
        h.stepSeconds(1.3f);
        c.end(h, scene);
        h.step(2);
        auto* result = h.find<GameoverLayer>();
        ASSERT_NE(result, nullptr);
        EXPECT_NE(h.findPicture(c.won ? "ingame/win.png" : "ingame/lose.png"), nullptr);
        EXPECT_EQ(h.findPicture(c.won ? "ingame/lose.png" : "ingame/win.png"), nullptr);
        EXPECT_EQ(PlayerInfo::getInstance()->getWinCount(), wins + (c.won ? 1 : 0));
        EXPECT_EQ(PlayerInfo::getInstance()->getLoseCount(), losses + (c.won ? 0 : 1));
        EXPECT_EQ(h.platform().sent(JNIType::MATCH_FINISHED), std::string(c.what) == "reached the goal");
        if (c.won) {
            h.stepSeconds(0.7f);
            int sparkles = 0;
            for (lv::Sprite* s : h.findAll<lv::Sprite>())
                if (h.state(s).picture == "ingame/win_twinkle.png") ++sparkles;
            EXPECT_EQ(sparkles, 4);
        }
        // Retry asks for a rematch only while the opponent is still there.
        result->callback_MenuBtn(result->getButton(GameoverLayer::kTagRetry));
        EXPECT_EQ(h.platform().sent(JNIType::REMATCH), c.rematchPossible);
    }
}

TEST_F(RaceScene, RetryAsksForARematchOnANewMazeAndMenuLeavesTheMatch) {
    startRace();
    h.receive(JNIReceive::OPPONENT_FINISHED);
    h.step(2);
    auto* result = h.find<GameoverLayer>();
    ASSERT_NE(result, nullptr);
    result->callback_MenuBtn(result->getButton(GameoverLayer::kTagRetry));
    EXPECT_TRUE(h.platform().sent(JNIType::REMATCH));
    EXPECT_GE(h.getMapLevel(), 51);
    EXPECT_LE(h.getMapLevel(), 250);
    // The other player's acceptance starts the next match on this screen.
    h.receiveInt(JNIReceive::MATCH_START, 60);
    h.step(2);
    GameScene* next = h.find<GameScene>();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, scene);
    EXPECT_NE(next->getRaceLayer(), nullptr);
    EXPECT_EQ(next->band().cellsAcross, 15);
    next->finishGame(false);
    h.step(2);
    result = h.find<GameoverLayer>();
    ASSERT_NE(result, nullptr);
    result->callback_MenuBtn(result->getButton(GameoverLayer::kTagMenu));
    EXPECT_TRUE(h.platform().sent(JNIType::LEAVE_MATCH));
    h.stepSeconds(0.5f);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

TEST_F(RaceScene, TheRacesTimersEndWithTheScene) {
    startRace();
    h.director().replaceScene(MainLayer::createScene());
    h.step(2);
    const int pings = h.platform().count(JNIType::PING);
    h.stepSeconds(40);
    EXPECT_EQ(h.platform().count(JNIType::PING), pings);
    EXPECT_FALSE(GameManager::getInstance()->isFinishGame());
}

TEST_F(RaceScene, AnInvitationAcceptedDuringAStageGameLeavesThatGameAsItWas) {
    PlayerInfo::getInstance()->setClearLevel(4);
    PlayerInfo::getInstance()->setControlPopup();  // no control-type question first
    ASSERT_TRUE(PlayStart::startStageGame(5));
    h.step(2);
    GameScene* stage = h.find<GameScene>();
    ASSERT_NE(stage, nullptr);
    h.receiveChar(JNIReceive::INVITATION, "Mina");
    h.step();
    ASSERT_NE(h.find<ChoicePopup>(), nullptr);
    h.key(SDLK_RETURN);  // yes has the focus
    // The dark wish (plain: 118), the question gone (72) and the accept.
    const std::vector<int> codes = h.platform().codes();
    const std::vector<int> accepted{118, 72, 77};
    EXPECT_NE(std::search(codes.begin(), codes.end(), accepted.begin(), accepted.end()), codes.end());
    EXPECT_EQ(h.find<ChoicePopup>(), nullptr);
    EXPECT_TRUE(GameManager::getInstance()->isNetWork());

    // The race's facts arrive before the switch; the stage game, still up
    // for this frame, ends as a stage game of level 5.
    h.receive(JNIReceive::MATCH_IS_DARK);
    h.receive(JNIReceive::START_AT_FINISH);
    h.receiveInt(JNIReceive::MATCH_START, kLevel);
    EXPECT_EQ(h.find<GameScene>(), stage);
    EXPECT_EQ(stage->getRaceLayer(), nullptr);
    stage->finishGame(true);
    EXPECT_FALSE(h.platform().sent(JNIType::MATCH_FINISHED));
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevel(), 5);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), kLevel);
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameMode::Dark);

    // Then the race, with its own facts.
    h.step(2);
    GameScene* racing = h.find<GameScene>();
    ASSERT_NE(racing, nullptr);
    EXPECT_NE(racing, stage);
    EXPECT_NE(racing->getRaceLayer(), nullptr);
    const MazePoint finish = racing->maze().findFinish();
    EXPECT_EQ(racing->getPlayerFigure()->getPosition(), racing->cellCentre(int(finish.x), int(finish.y)));
}

// The invitation on the main menu: the host is told who joined, the joiner
// invited; yes shows whom the race waits for until it starts or the other
// player leaves, and no or the back key leave the race.
TEST_F(RaceScene, TheHostIsToldWhoJoinedAndAnAcceptedRaceSaysWhoItWaitsFor) {
    auto invite = [&](bool host) -> ChoicePopup* {
        h.platform().raceHost = host;
        h.director().replaceScene(MainLayer::createScene());
        h.step(2);
        h.platform().clear();
        h.receiveChar(JNIReceive::INVITATION, "Mina");
        h.step();
        return h.find<ChoicePopup>();
    };
    auto popupText = [&](ChoicePopup* popup) {
        std::string text;
        popup->walk([&](lv::Node* n) {
            if (auto* l = dynamic_cast<lv::Label*>(n); l && text.empty()) text = l->getString();
        });
        return text;
    };
    ChoicePopup* popup = invite(true);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupText(popup), "Mina has joined your race. Start now?");
    popup = invite(false);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupText(popup), GameText::get("INVITED_FRIEND"));

    h.key(SDLK_RETURN);  // yes has the focus
    EXPECT_TRUE(h.platform().sent(JNIType::ACCEPT_INVITATION));
    lv::Node* note = RaceWaitNote::showing();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(NotePanel::textOf(note), GameText::get("REMATCH_WAITING"));
    h.stepSeconds(5.0f);
    EXPECT_EQ(NotePanel::textOf(RaceWaitNote::showing()), GameText::get("REMATCH_WAITING"));
    // The other player goes instead of accepting.
    h.receive(JNIReceive::OPPONENT_LEFT);
    h.step(2);
    EXPECT_EQ(NotePanel::textOf(RaceWaitNote::showing()), GameText::get("REMATCH_LEFT"));
    h.stepSeconds(RaceWaitNote::kLeftSeconds + 0.5f);
    EXPECT_EQ(RaceWaitNote::showing(), nullptr);

    // Accepted, then started: the race replaces the screen and the note.
    invite(true);
    h.key(SDLK_RETURN);
    ASSERT_NE(RaceWaitNote::showing(), nullptr);
    startRace();
    EXPECT_EQ(RaceWaitNote::showing(), nullptr);

    for (int declines : {int(SDLK_ESCAPE), int(SDLK_LEFT)}) {
        invite(false);
        if (declines == SDLK_LEFT) {
            h.key(SDLK_LEFT);  // the focus shows on yes
            h.key(SDLK_LEFT);  // and moves onto no
            h.key(SDLK_RETURN);
        } else {
            h.key(SDLK_ESCAPE);
        }
        EXPECT_EQ(h.find<ChoicePopup>(), nullptr);
        EXPECT_TRUE(h.platform().sent(JNIType::LEAVE_MATCH)) << declines;
        EXPECT_FALSE(h.platform().sent(JNIType::ACCEPT_INVITATION)) << declines;
        EXPECT_EQ(RaceWaitNote::showing(), nullptr);
    }
}

// Accepting takes effect in the session at once, but the race starts only
// when the other player has accepted too; a stage game finished or given
// up meanwhile is still a stage game.
TEST_F(RaceScene, AStageGameEndedWhileTheRaceIsAwaitedIsNoRace) {
    auto at = [&](const lv::Node* node) { return h.state(node).worldPosition; };
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setClearLevel(4);
    player->setControlPopup();  // no control-type question first
    auto stageGameWithARaceAwaited = [&]() -> GameScene* {
        EXPECT_TRUE(PlayStart::startStageGame(5));
        h.stepSeconds(1.5f);
        GameScene* stage = h.find<GameScene>();
        h.receiveChar(JNIReceive::INVITATION, "Mina");
        h.step();
        h.key(SDLK_RETURN);  // yes has the focus
        EXPECT_TRUE(GameManager::getInstance()->isNetWork());
        EXPECT_EQ(stage->getRaceLayer(), nullptr);
        h.platform().clear();
        return stage;
    };
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        GameScene* stage = stageGameWithARaceAwaited();
        ASSERT_NE(stage, nullptr);
        stage->finishGame(won);
        h.stepSeconds(1.0f);
        auto* result = h.find<GameoverLayer>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(player->getWinCount(), 0);
        EXPECT_EQ(player->getLoseCount(), 0);
        if (won) {
            // A stage game's retry plays the level again; it asks for no rematch.
            h.tap(at(result->getButton(GameoverLayer::kTagRetry)));
            h.step(2);
            EXPECT_FALSE(h.platform().sent(JNIType::LEAVE_MATCH));
            EXPECT_NE(h.find<GameScene>(), stage);
        }
    }

    // The pause layer's retry of such a game gives no race up.
    GameScene* stage = stageGameWithARaceAwaited();
    ASSERT_NE(stage, nullptr);
    h.key(SDLK_ESCAPE);
    h.step();
    ASSERT_NE(h.find<PauseLayer>(), nullptr);
    h.tap({240, 400});
    h.step();
    ASSERT_NE(h.find<ChoicePopup>(), nullptr);
    h.key(SDLK_RETURN);
    h.step(2);
    EXPECT_FALSE(h.platform().sent(JNIType::GIVE_UP)) << "no give-up";
    EXPECT_NE(h.find<GameScene>(), stage);
}

}  // namespace

namespace {

// Brightness of the frame under a design point.
int brightness(Harness& h, lv::Vec2 at) {
    // The sum runs from 0 to 765; alpha is left out.
    lv::Color4B c = h.pixelAt(at);
    return int(c.r) + int(c.g) + int(c.b);
}

TEST(DarkRace, TheCellsTheOpponentWalkedStayLit) {
    Harness h;  // drawn: the darkness is a picture
    GameManager::getInstance()->setGameMode(GameMode::Stage);
    h.receiveChar(JNIReceive::OPPONENT_NAME, "Mina");
    h.receive(JNIReceive::START_AT_START);
    h.receive(JNIReceive::MATCH_IS_DARK);
    h.receiveInt(JNIReceive::MATCH_START, kLevel);
    h.step(2);
    GameScene* scene = h.find<GameScene>();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(h.find<RaceLayer>(), nullptr);
    // Full darkness: 1.2 s before it fades in, 4 s to fade.
    h.stepSeconds(5.5f);
    ASSERT_NE(scene->getDarkLayer(), nullptr);
    const lv::Vec2 walked = scene->cellCentre(7, 2), unwalked = scene->cellCentre(7, 16);
    const int darkBefore = brightness(h, walked);
    // One report a frame, as the match service hands them on; the last one
    // far from the first.
    for (int y = 2; y <= 9; ++y) {
        h.receivePosition(JNIReceive::OPPONENT_POSITION, 7, y, 1);
        h.step();
    }
    h.step(2);
    EXPECT_GT(brightness(h, walked), darkBefore + 60);
    EXPECT_GT(brightness(h, walked), brightness(h, unwalked) + 60);
}

}  // namespace
