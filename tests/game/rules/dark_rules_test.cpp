// A dark game's rules: the move limit from the route, counting real runs
// only, the warning, the end on the last move, points and the perfect mark,
// the items, and a continue.
#include "tests/game/rules/RulesFixture.h"

namespace {

constexpr int kLimit = 13;
constexpr int kFewest = 9;

class DarkRules : public ::testing::Test {
protected:
    Game& play(int stage = 7) {
        game = std::make_unique<Game>(setupFor(GameMode::Dark, 2, stage), branches());
        game->untilStarted();
        return *game;
    }
    // Up into the dead end above the figure and back down: two moves.
    void wasteTwo() {
        game->run(RouteDirection::Up);
        game->run(RouteDirection::Down);
    }
    void rightsToGoal() {
        for (int i = 0; i < 20 && !game->rules.isFinished(); ++i) game->run(RouteDirection::Right);
    }
    std::unique_ptr<Game> game;
};

TEST_F(DarkRules, TheLimitComesFromTheRoutesJunctions) {
    Game& g = play();
    EXPECT_EQ(g.rules.moveLimit(), kLimit);
    EXPECT_EQ(g.rules.minimalMoves(), kFewest);
    g.run(RouteDirection::Right);
    EXPECT_EQ(g.rules.moveCount(), 1);
    const PlayEvent* counted = g.last(PlayEvent::MoveCounted);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(counted->value, 1);
    EXPECT_EQ(counted->index, kLimit);
}

TEST_F(DarkRules, TheWarningComesWithTheTenthMoveAndTheThirteenthLosesOffTheGoal) {
    Game& g = play();
    g.run(RouteDirection::Right);
    for (int pair = 0; pair < 4; ++pair) wasteTwo();  // 9 moves
    EXPECT_EQ(g.count(PlayEvent::MovesRunningOut), 0);
    ASSERT_EQ(g.rules.move(RouteDirection::Up), MoveResult::Started);
    EXPECT_EQ(g.count(PlayEvent::MovesRunningOut), 1);  // as the tenth move starts
    while (g.rules.isRunning()) g.frames(1);
    g.run(RouteDirection::Down);
    g.run(RouteDirection::Up);
    EXPECT_FALSE(g.rules.isFinished());
    g.run(RouteDirection::Down);  // the thirteenth ends on (1, 0)
    EXPECT_TRUE(g.rules.isFinished());
    EXPECT_FALSE(g.rules.isWon());
    EXPECT_EQ(g.rules.endReason(), PlayEnd::OutOfMoves);
    EXPECT_EQ(g.rules.points(), 0);
    EXPECT_EQ(g.count(PlayEvent::MovesRunningOut), 1);
}

TEST_F(DarkRules, TheGoalReachedWithTheLastMoveWins) {
    Game& g = play();
    g.run(RouteDirection::Right);
    wasteTwo();
    wasteTwo();
    rightsToGoal();  // 5 + 8 = 13
    EXPECT_TRUE(g.rules.isWon());
    EXPECT_EQ(g.rules.moveCount(), kLimit);
    EXPECT_EQ(g.rules.points(), 0 + 90 + 100);
    EXPECT_FALSE(g.rules.isPerfect());
}

TEST_F(DarkRules, PointsAndThePerfectMarkOfAClear) {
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
        Game& g = play();
        for (int i = 0; i < c.torches; ++i) EXPECT_TRUE(g.rules.useTorch(240, 300));
        if (c.flash) EXPECT_TRUE(g.rules.useFlash());
        g.run(RouteDirection::Right);
        for (int i = 0; i < c.wastedPairs; ++i) wasteTwo();
        rightsToGoal();
        ASSERT_TRUE(g.rules.isWon());
        EXPECT_EQ(g.rules.points(), c.points);
        EXPECT_EQ(g.rules.isPerfect(), c.perfect);
        EXPECT_EQ(g.rules.outcome().grade, c.points);
        EXPECT_EQ(g.rules.outcome().torchesUsed, c.torches);
        EXPECT_EQ(g.rules.outcome().flashUsed, c.flash);
    }
}

TEST_F(DarkRules, ItemsAreTakenOnlyWhileTheGameIsUnderWayAndOnlyAsManyAsThereAre) {
    game = std::make_unique<Game>(setupFor(GameMode::Dark, 2, 7), branches());
    Game& g = *game;
    EXPECT_FALSE(g.rules.useTorch(100, 100)) << "before the start";
    EXPECT_FALSE(g.rules.useFlash()) << "before the start";
    g.untilStarted();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.rules.useTorch(100.0f + float(i), 200));
    EXPECT_FALSE(g.rules.useTorch(400, 400));
    EXPECT_EQ(g.rules.torchesUsed(), 3);
    EXPECT_EQ(g.rules.torchPosition(2), (std::array<float, 2>{102, 200}));
    EXPECT_EQ(g.count(PlayEvent::TorchPlaced), 3);
    EXPECT_TRUE(g.rules.useFlash());
    EXPECT_FALSE(g.rules.useFlash());
    EXPECT_EQ(g.count(PlayEvent::FlashUsed), 1);
    // Not the items of any other game.
    Game stage(setupFor(GameMode::Stage, 2), corridors());
    stage.untilStarted();
    EXPECT_FALSE(stage.rules.useTorch(1, 1));
    EXPECT_FALSE(stage.rules.useFlash());
    EXPECT_TRUE(stage.rules.useHint());
    EXPECT_FALSE(g.rules.useHint());
}

TEST_F(DarkRules, AContinueGivesANewBudgetAndKeepsTheUsedItemsUsed) {
    Game& g = play();
    g.rules.useTorch(240, 300);
    g.rules.useFlash();
    g.run(RouteDirection::Right);
    for (int pair = 0; pair < 6; ++pair) wasteTwo();  // 13 moves, off the goal
    ASSERT_EQ(g.rules.endReason(), PlayEnd::OutOfMoves);
    EXPECT_EQ(g.rules.move(RouteDirection::Right), MoveResult::Over);
    ASSERT_TRUE(g.rules.continueGame());
    EXPECT_EQ(g.rules.moveCount(), 0);
    EXPECT_EQ(g.rules.torchesUsed(), 1);
    EXPECT_FALSE(g.rules.isFlashUnused());
    EXPECT_EQ(g.cell(), std::make_pair(1, 0));
    rightsToGoal();
    ASSERT_TRUE(g.rules.isWon());
    // 8 moves, counted as the fewest 9; one torch and the flash spent.
    EXPECT_EQ(g.rules.points(), 13 - 9 + 60);
    EXPECT_EQ(g.rules.outcome().continues, 1);
}

TEST_F(DarkRules, ARaceInTheDarkCountsNoMovesAndHasNoItems) {
    PlaySetup s = setupFor(GameMode::Dark, 2, 7);
    s.race = true;
    Game g(s, branches());
    g.untilStarted();
    EXPECT_FALSE(g.rules.useTorch(1, 1));
    EXPECT_FALSE(g.rules.useFlash());
    for (int i = 0; i < 20 && !g.rules.isFinished(); ++i) g.run(RouteDirection::Right);
    EXPECT_EQ(g.rules.moveCount(), 0);
    EXPECT_TRUE(g.rules.isWon());
    EXPECT_FALSE(g.rules.isReplayable());
}

}  // namespace
