// Every way a game ends, that it ends once, what it takes afterwards, and
// the continue of a lost game.
#include "tests/game/rules/RulesFixture.h"

namespace {

TEST(GameEnd, EachWayEndsTheGameOnceWithItsReason) {
    struct Case {
        const char* what;
        GameMode::Type mode;
        std::function<void(Game&)> end;
        bool won;
        PlayEnd::Type reason;
    };
    const Case cases[] = {
        {"the goal", GameMode::Stage,
         [](Game& g) {
             g.run(4);
             g.run(1);
         },
         true, PlayEnd::Goal},
        {"the time", GameMode::Stage, [](Game& g) { g.frames(80 * 60 + 5); }, false, PlayEnd::TimeUp},
        {"from outside, won", GameMode::Stage, [](Game& g) { g.rules.finish(true); }, true, PlayEnd::Called},
        {"from outside, lost", GameMode::TimeAttack, [](Game& g) { g.rules.finish(false); }, false, PlayEnd::Called},
        {"the session", GameMode::Stage, [](Game& g) { g.rules.endedElsewhere(false); }, false, PlayEnd::Elsewhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g(setupFor(c.mode, 2), corridors());
        g.untilStarted();
        c.end(g);
        ASSERT_TRUE(g.rules.isFinished());
        EXPECT_EQ(g.rules.isWon(), c.won);
        EXPECT_EQ(g.rules.endReason(), c.reason);
        // Whatever comes next in the same frame changes nothing.
        g.rules.finish(!c.won);
        g.rules.endedElsewhere(!c.won);
        g.frames(120);
        EXPECT_EQ(g.count(PlayEvent::Finished), 1);
        EXPECT_EQ(g.rules.isWon(), c.won);
        EXPECT_EQ(g.rules.move(RouteDirection::Right), MoveResult::Over);
        EXPECT_FALSE(g.rules.useHint());
        EXPECT_FALSE(g.rules.isClockRunning());
        // Only a game ended by its own rules can be replayed.
        EXPECT_EQ(g.rules.isReplayable(), c.reason == PlayEnd::Goal || c.reason == PlayEnd::TimeUp);
    }
}

TEST(GameEnd, AnEndDuringTheStartRunsNoClock) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    g.frames(30);
    g.rules.finish(false);
    g.untilStarted();
    g.frames(120);
    EXPECT_EQ(g.rules.elapsedSeconds(), 0);
    EXPECT_EQ(g.count(PlayEvent::Tick), 0);
}

TEST(GameEnd, AnEndCutsTheRunShortWhereItIs) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    g.untilStarted();
    g.rules.move(RouteDirection::Right);
    g.frames(13);  // two cells along
    g.rules.finish(false);
    g.frames(60);
    EXPECT_EQ(g.cell(), std::make_pair(2, 0));
    EXPECT_FALSE(g.rules.player().movable);
    EXPECT_EQ(g.count(PlayEvent::RunEnded), 0);
}

TEST(Continue, ALostStageGameGoesOnWithTheClockFromZero) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    g.untilStarted();
    g.run(RouteDirection::Right);
    g.frames(80 * 60);
    ASSERT_EQ(g.rules.endReason(), PlayEnd::TimeUp);
    g.frames(30);  // the result shows for a while
    ASSERT_TRUE(g.rules.continueGame());
    EXPECT_FALSE(g.rules.isFinished());
    EXPECT_EQ(g.rules.elapsedSeconds(), 0);
    EXPECT_TRUE(g.rules.isClockRunning());
    EXPECT_EQ(g.count(PlayEvent::Continued), 1);
    EXPECT_FALSE(g.rules.continueGame()) << "a game under way";
    g.frames(61);
    EXPECT_EQ(g.rules.elapsedSeconds(), 1);
    g.run(RouteDirection::Up);
    EXPECT_TRUE(g.rules.isWon());
    EXPECT_EQ(g.rules.outcome().clearSeconds, 1);
    EXPECT_EQ(g.rules.outcome().continues, 1);
    EXPECT_FALSE(g.rules.continueGame()) << "a won game";
}

TEST(Continue, NoContinueForTimeAttackARaceOrAGameTheSessionEnded) {
    Game attack(setupFor(GameMode::TimeAttack, 2), corridors());
    attack.rules.finish(false);
    EXPECT_FALSE(attack.rules.continueGame());
    PlaySetup raceSetup = setupFor(GameMode::Stage, 2);
    raceSetup.race = true;
    Game race(raceSetup, corridors());
    race.rules.finish(false);
    EXPECT_FALSE(race.rules.continueGame());
    Game ended(setupFor(GameMode::Stage, 2), corridors());
    ended.rules.endedElsewhere(false);
    EXPECT_FALSE(ended.rules.continueGame());
}

TEST(Listener, MayFeedTheRulesAgainAndSeesEventsInOrder) {
    PlayRules rules(setupFor(GameMode::Stage, 2), corridors().bytes());
    std::vector<PlayEvent::Type> seen;
    rules.setListener([&](const PlayEvent& e) {
        seen.push_back(e.type);
        // A run that ends asks for the next at once, as a player holding a
        // key would.
        if (e.type == PlayEvent::RunEnded && rules.player().cellX == 3 && rules.player().cellY == 2)
            EXPECT_EQ(rules.move(RouteDirection::Up), MoveResult::Started);
    });
    while (!rules.isStarted()) rules.advance(kFrame);
    rules.move(RouteDirection::Right);
    for (int i = 0; i < 200 && !rules.isFinished(); ++i) rules.advance(kFrame);
    EXPECT_TRUE(rules.isWon());
    const auto firstEnd = std::find(seen.begin(), seen.end(), PlayEvent::RunEnded);
    ASSERT_NE(firstEnd, seen.end());
    EXPECT_EQ(*(firstEnd + 1), PlayEvent::RunStarted);
    EXPECT_EQ(seen.back(), PlayEvent::Finished);
}

}  // namespace
