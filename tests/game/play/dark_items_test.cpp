// Single-player dark games: the move limit and its warning, the win on the
// last move, points and perfect marks, the torches and the flash, the
// continue and the item guides.
#include <SDL2/SDL_keycode.h>

#include "tests/game/play/PlayFixture.h"

#include "game/play/DarkItems.h"
#include "game/play/DarkLayer.h"
#include "game/results/GameoverLayer.h"
#include "game/ui/KeyBindings.h"

namespace {

// A corridor along the bottom row from the start (0, 0) to the finish
// (9, 0), with a one-cell dead end above each of (1, 0) .. (8, 0): eight
// junctions on the route, so the fewest moves are 9 and the limit is
// 1.7 x 8 = 13. Each right is one move; an up into a dead end and the down
// back out are two more.
LevelFile branches() {
    LevelFile f;
    f.start(0, 0).finish(9, 0).corridor(0, 0, 4, 9);
    for (int x = 1; x <= 8; ++x) f.open(x, 0, 1);
    return f;
}

constexpr int kLimit = 13;
constexpr int kFewest = 9;
constexpr int kMazeLevel = 2;

class DarkGame : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        serveLevel(kMazeLevel, branches().bytes());
    }

    // A dark game of `stage` on the branches maze, past the start effect.
    DarkItems* playDark(int stage = 7) {
        GameManager* gm = GameManager::getInstance();
        gm->setGameMode(GameMode::Dark);
        gm->setCurrentLevelDarkMode(stage);
        build(kMazeLevel);
        afterStart();
        items = scene_->getDarkItems();
        EXPECT_NE(items, nullptr);
        return items;
    }
    // One key move, waited out.
    void move(int sdlKey) {
        h.key(sdlKey);
        untilStill();
    }
    // Up into the dead end above the figure and back down: two moves.
    void wasteTwo() {
        move(SDLK_UP);
        move(SDLK_DOWN);
    }
    void rightsToGoal() {
        for (int i = 0; i < 20 && !GameManager::getInstance()->isFinishGame(); ++i) move(SDLK_RIGHT);
    }
    std::string label() const { return items->getMoveLabel()->getString(); }
    // A torch dragged from the bulb row and let go at `to`.
    void dragTorch(lv::Vec2 to) {
        h.drag({328, 680}, to, 10);
        h.step();
    }
    void tapFlash() {
        h.tap({220, 680});
        h.step();
    }
    // The result layer's continue, as its button raises it.
    void continueFromResult() {
        h.step(2);  // the result layer opens on the next frame
        ASSERT_NE(h.find<GameoverLayer>(), nullptr);
        GameManager::getInstance()->setContinue(true);
        h.step(2);
        ASSERT_EQ(h.find<GameoverLayer>(), nullptr);
    }

    DarkItems* items = nullptr;
};

TEST_F(DarkGame, TheLimitComesFromTheRouteAndOnlyRealRunsCount) {
    playDark();
    EXPECT_EQ(items->getMoveLimit(), kLimit);
    EXPECT_EQ(items->getMinimalMoves(), kFewest);
    EXPECT_EQ(GameManager::getInstance()->getMoveCountLimit(), kLimit);
    EXPECT_EQ(label(), "0/13");
    move(SDLK_DOWN);  // walled: no move at all
    EXPECT_EQ(label(), "0/13");
    move(SDLK_RIGHT);
    EXPECT_EQ(label(), "1/13");
    EXPECT_EQ(cellAt(), (lv::Vec2{1, 0}));
}

TEST_F(DarkGame, TheWarningStartsWithTheTenthMoveAndTheThirteenthLosesOffTheGoal) {
    playDark();
    move(SDLK_RIGHT);
    for (int pair = 0; pair < 4; ++pair) wasteTwo();  // 9 moves made
    EXPECT_EQ(items->getMoveWarning(), nullptr);
    h.key(SDLK_UP);
    h.step(2);  // the tenth move has started
    ASSERT_NE(items->getMoveWarning(), nullptr);
    EXPECT_EQ(label(), "10/13");
    h.step(6);  // the label blinks
    EXPECT_LT(items->getMoveLabel()->getOpacity(), 255);
    untilStill();
    move(SDLK_DOWN);
    wasteTwo();  // the thirteenth ends on (1, 0)
    GameManager* gm = GameManager::getInstance();
    EXPECT_TRUE(gm->isFinishGame());
    EXPECT_FALSE(gm->isWin());
    EXPECT_EQ(PlayerInfo::getInstance()->getDarkModeBestPoint(7), 0);
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevelDarkMode(), 0);
}

TEST_F(DarkGame, TheGoalReachedWithTheLastMoveWins) {
    playDark();
    move(SDLK_RIGHT);
    wasteTwo();
    wasteTwo();
    rightsToGoal();  // 5 + 8 = 13
    GameManager* gm = GameManager::getInstance();
    ASSERT_TRUE(gm->isFinishGame());
    EXPECT_TRUE(gm->isWin());
    EXPECT_EQ(items->getMoveCount(), kLimit);
    EXPECT_EQ(gm->getClearGrade(), 0 + 90 + 100);
    EXPECT_EQ(PlayerInfo::getInstance()->getDarkModeBestPoint(7), 190);
    EXPECT_EQ(PlayerInfo::getInstance()->getClearLevelDarkMode(), 7);
    EXPECT_FALSE(PlayerInfo::getInstance()->isPerfect());
}

TEST_F(DarkGame, PointsAndThePerfectMarkOfAClear) {
    struct Case {
        const char* name;
        int torches;
        bool flash;
        int wastedPairs;
        int points;
        bool perfect;
    } cases[] = {
        {"fewest moves, no item", 0, false, 0, 13 - 9 + 90 + 100, true},
        {"fewest moves, two torches", 2, false, 0, 13 - 9 + 30 + 100, false},
        {"fewest moves, the flash", 0, true, 0, 13 - 9 + 90, false},
        {"two moves more, no item", 0, false, 1, 13 - 11 + 90 + 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo* player = PlayerInfo::getInstance();
        const int stage = 20 + int(&c - cases);
        playDark(stage);
        for (int i = 0; i < c.torches; ++i) dragTorch({240, 300});
        if (c.flash) tapFlash();
        move(SDLK_RIGHT);
        for (int i = 0; i < c.wastedPairs; ++i) wasteTwo();
        rightsToGoal();
        ASSERT_TRUE(GameManager::getInstance()->isWin());
        EXPECT_EQ(GameManager::getInstance()->getClearGrade(), c.points);
        EXPECT_EQ(player->getDarkModeBestPoint(stage), c.points);
        EXPECT_EQ(player->isPerfect(), c.perfect);
        EXPECT_EQ(player->getDarkModePerfectClear(stage), c.perfect ? 1 : 0);
        EXPECT_EQ(GameManager::getInstance()->getTorchItemCount(), c.torches);
        EXPECT_EQ(GameManager::getInstance()->hasFlashItem(), !c.flash);
    }
}

TEST(DarkPoints, FewerThanTheFewestMovesCountAsTheFewestAndAPerfectNeedsNoItem) {
    struct Case {
        int limit, moves, fewest, torches;
        bool flashUnused;
        int points;
        bool perfect;
    } cases[] = {
        {17, 11, 11, 0, true, 196, true},                                    // 10 junctions, factor 1.7
        {17, 11, 11, 2, true, 136, false}, {17, 8, 11, 0, true, 196, true},  // fewer than the fewest
        {17, 17, 11, 0, true, 190, false}, {1, 2, 2, 3, false, -1, false},   // the record keeps it as 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DarkItems::points(c.limit, c.moves, c.fewest, c.torches, c.flashUnused), c.points);
        EXPECT_EQ(DarkItems::isPerfect(c.moves, c.fewest, c.torches, c.flashUnused), c.perfect);
    }
}

TEST_F(DarkGame, ATorchIsPlacedWhereTheDragEndsBelowTheTopBand) {
    playDark();
    const lv::Vec2 figure = scene_->getPlayerFigure()->getPosition();
    dragTorch({380, 5});
    ASSERT_EQ(items->getTorchesUsed(), 1);
    EXPECT_EQ(items->getTorchPosition(0), (lv::Vec2{380, 5}));
    EXPECT_EQ(items->getTorchIcon(0)->getTag(), DarkItems::kTagTorchUsed);
    EXPECT_EQ(items->getTorchIcon(0)->getColor(), lv::Color3B::gray());
    EXPECT_FALSE(items->getTorchGhost()->isVisible());
    // The drag was the item's: the figure did not move.
    EXPECT_EQ(scene_->getPlayerFigure()->getPosition(), figure);

    dragTorch({240, 780});  // let go inside the top band: not used
    EXPECT_EQ(items->getTorchesUsed(), 1);
    dragTorch({100, 400});
    dragTorch({200, 400});
    dragTorch({300, 400});  // all three are spent: nothing
    EXPECT_EQ(items->getTorchesUsed(), 3);
    EXPECT_EQ(items->getTorchPosition(2), (lv::Vec2{200, 400}));
    EXPECT_EQ(items->getTorchIcon(2)->getTag(), DarkItems::kTagTorchUsed);
}

TEST_F(DarkGame, TheFlashLiftsTheDarknessOnceAndStopsAFadeIn) {
    playDark();
    h.stepSeconds(1.0f);  // the darkness is fading in
    DarkLayer* dark = scene_->getDarkLayer();
    ASSERT_NE(dark, nullptr);
    ASSERT_TRUE(dark->isFadingIn());
    tapFlash();
    EXPECT_FALSE(dark->isFadingIn());
    EXPECT_NE(items->getFlashOverlay(), nullptr);
    EXPECT_EQ(items->getFlashIcon()->getTag(), DarkItems::kTagFlashUsed);
    EXPECT_FALSE(GameManager::getInstance()->hasFlashItem());
    h.stepSeconds(0.15f);
    EXPECT_EQ(items->getFlashOverlay(), nullptr);
    EXPECT_EQ(dark->getDarkAlpha(), 0.0f);
    tapFlash();  // the used flash does nothing
    EXPECT_EQ(items->getFlashOverlay(), nullptr);
    h.stepSeconds(6.0f);
    EXPECT_TRUE(dark->isFadingIn());
}

TEST_F(DarkGame, ALostFingerUsesNoItem) {
    playDark();
    for (lv::Vec2 from : {lv::Vec2{220, 680}, lv::Vec2{328, 680}}) {
        h.touchDown(from);
        h.step();
        h.touchMove({240, 300});
        h.step();
        scene_->onTouchesCancelled({}, nullptr);
        h.step();
        EXPECT_FALSE(items->getTorchGhost()->isVisible());
        h.touchUp({240, 300});  // the harness's finger, already forgotten by the scene
        h.step();
    }
    EXPECT_TRUE(items->isFlashUnused());
    EXPECT_EQ(items->getTorchesUsed(), 0);
    EXPECT_EQ(items->getFlashIcon()->getScale(), 1.0f);
}

TEST_F(DarkGame, WithThePadATapOnTheFlashStillUsesItAndMovesNothing) {
    PlayerInfo::getInstance()->setControlType(GameScene::kPadControl);
    playDark();
    h.tap({360, 130});  // the right pad
    untilStill();
    ASSERT_EQ(items->getMoveCount(), 1);
    tapFlash();
    EXPECT_FALSE(items->isFlashUnused());
    EXPECT_EQ(items->getMoveCount(), 1);
}

TEST_F(DarkGame, TheKeysPlaceATorchAtTheFigureAndUseTheFlash) {
    playDark();
    move(SDLK_RIGHT);
    h.key(SDLK_t);
    h.step();
    ASSERT_EQ(items->getTorchesUsed(), 1);
    EXPECT_EQ(items->getTorchPosition(0), scene_->getPlayerFigure()->getPosition());
    h.key(SDLK_f);
    h.step();
    EXPECT_FALSE(items->isFlashUnused());
}

TEST_F(DarkGame, TheKeysThePlayerChoseTheControllerKeepsItsOwn) {
    ASSERT_TRUE(KeyBindings::instance().bind(GameAction::Torch, lv::KeyCode::Space));
    playDark();
    move(SDLK_RIGHT);
    h.key(SDLK_t);  // no longer the torch
    h.step();
    EXPECT_EQ(items->getTorchesUsed(), 0);
    h.key(SDLK_SPACE);
    h.step();
    EXPECT_EQ(items->getTorchesUsed(), 1);
    // The controller's X still places one, and Y is the flash here.
    for (lv::KeyCode code : {lv::KeyCode::PadX, lv::KeyCode::PadY}) {
        lv::InputEvent e;
        e.code = code;
        e.type = lv::InputEvent::Type::ControllerDown;
        h.windowEvent(e);
        h.step();
        e.type = lv::InputEvent::Type::ControllerUp;
        h.windowEvent(e);
        h.step();
    }
    EXPECT_EQ(items->getTorchesUsed(), 2);
    EXPECT_FALSE(items->isFlashUnused());
}

TEST_F(DarkGame, AContinueGivesANewBudgetAndKeepsTheUsedItemsUsed) {
    playDark();
    dragTorch({240, 300});
    tapFlash();
    move(SDLK_RIGHT);
    for (int pair = 0; pair < 6; ++pair) wasteTwo();  // 13 moves, off the goal
    ASSERT_TRUE(GameManager::getInstance()->isFinishGame());
    ASSERT_FALSE(GameManager::getInstance()->isWin());
    ASSERT_NE(items->getMoveWarning(), nullptr);
    continueFromResult();
    EXPECT_EQ(items->getMoveCount(), 0);
    EXPECT_EQ(label(), "0/13");
    EXPECT_EQ(items->getMoveWarning(), nullptr);
    EXPECT_EQ(items->getMoveLabel()->getOpacity(), 255);
    h.step(20);
    EXPECT_EQ(items->getMoveLabel()->getOpacity(), 255);  // no longer blinking
    EXPECT_EQ(items->getTorchesUsed(), 1);
    EXPECT_EQ(items->getTorchPosition(0), (lv::Vec2{240, 300}));
    EXPECT_FALSE(items->isFlashUnused());
    EXPECT_EQ(cellAt(), (lv::Vec2{1, 0}));

    rightsToGoal();
    GameManager* gm = GameManager::getInstance();
    ASSERT_TRUE(gm->isWin());
    // 8 moves, counted as the fewest 9; one torch and the flash spent.
    EXPECT_EQ(gm->getClearGrade(), 13 - 9 + 60);
    // What the result shows agrees: the flash earned nothing.
    EXPECT_FALSE(gm->hasFlashItem());
    EXPECT_EQ(gm->getTorchItemCount(), 1);
    h.step(2);
    ASSERT_NE(h.find<GameoverLayer>(), nullptr);
    EXPECT_EQ(h.findPicture("ingame/point100.png"), nullptr);
}

TEST_F(DarkGame, TheGuidesTeachTheFirstThreeStagesOnly) {
    for (int stage : {1, 3}) {
        SCOPED_TRACE(stage);
        playDark(stage);
        ASSERT_NE(items->getTorchGuide(), nullptr);
        EXPECT_EQ(items->getFlashGuide(), nullptr);
        dragTorch({240, 300});  // a torch used ends its guide; the flash's follows
        EXPECT_EQ(items->getTorchGuide(), nullptr);
        ASSERT_NE(items->getFlashGuide(), nullptr);
        h.stepSeconds(6.1f);
        EXPECT_EQ(items->getFlashGuide(), nullptr);
        EXPECT_EQ(h.findPicture("ingame/guide.png"), nullptr);
    }
    // Left alone, the torch guide plays for 6 s; the flash's is skipped
    // once the flash is spent.
    playDark(2);
    tapFlash();
    h.stepSeconds(6.1f);
    EXPECT_EQ(items->getTorchGuide(), nullptr);
    EXPECT_EQ(items->getFlashGuide(), nullptr);

    playDark(4);
    EXPECT_EQ(items->getTorchGuide(), nullptr);
    EXPECT_EQ(h.findPicture("ingame/guide.png"), nullptr);
}

TEST_F(DarkGame, AGameThatEndsTakesTheGuidesDownForGood) {
    playDark(1);
    ASSERT_NE(items->getTorchGuide(), nullptr);
    scene_->finishGame(true);  // a clear while the torch guide plays
    EXPECT_EQ(items->getTorchGuide(), nullptr);
    EXPECT_EQ(items->getFlashGuide(), nullptr);
    h.stepSeconds(6.1f);
    EXPECT_EQ(h.findPicture("ingame/guide.png"), nullptr);

    playDark(2);
    dragTorch({240, 300});
    ASSERT_NE(items->getFlashGuide(), nullptr);
    scene_->finishGame(false);
    EXPECT_EQ(items->getFlashGuide(), nullptr);
    EXPECT_EQ(h.findPicture("ingame/guide.png"), nullptr);
}

TEST_F(DarkGame, ARaceInDarkModeHasNoItemsAndNoGuides) {
    GameManager* gm = GameManager::getInstance();
    gm->setGameMode(GameMode::Dark);
    gm->setCurrentLevelDarkMode(1);
    gm->setNetWork(true);
    build(kMazeLevel);
    afterStart();
    EXPECT_EQ(scene_->getDarkItems(), nullptr);
    EXPECT_EQ(h.findPicture("ingame/guide.png"), nullptr);
    EXPECT_EQ(h.findPicture("ingame/item_light-bulb.png"), nullptr);
    gm->setNetWork(false);
}

}  // namespace
