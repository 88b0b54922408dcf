// The rules of a run: the start, where a corridor run goes and on which
// frame each cell is reached, walls and busy figures, and the tutorial's
// filter.
#include "tests/game/rules/RulesFixture.h"

#include "game/maze/LevelSet.h"

namespace {

TEST(Start, MovesWaitForTheTwoSlidesOfTheStart) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    EXPECT_EQ(g.rules.move(RouteDirection::Right), MoveResult::NotStarted);
    // 1.2 s: the 72nd frame of 1/60 s.
    g.frames(71);
    EXPECT_FALSE(g.rules.isStarted());
    EXPECT_EQ(g.rules.move(RouteDirection::Right), MoveResult::NotStarted);
    g.frames(1);
    EXPECT_TRUE(g.rules.isStarted());
    EXPECT_EQ(g.count(PlayEvent::Started), 1);
    EXPECT_TRUE(g.rules.isClockRunning());
    EXPECT_EQ(g.rules.move(RouteDirection::Right), MoveResult::Started);
}

TEST(Run, GoesRoundCornersAndReachesEachCellOnItsFrame) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    g.untilStarted();
    g.events.clear();
    // Right along the bottom, the corner up without a new input, the
    // junction (3, 2): five cells of 0.1 s, one every sixth frame.
    ASSERT_EQ(g.rules.move(RouteDirection::Right), MoveResult::Started);
    EXPECT_EQ(g.rules.move(RouteDirection::Up), MoveResult::Busy);
    ASSERT_EQ(g.events.size(), 1u);
    EXPECT_EQ(g.events[0].type, PlayEvent::RunStarted);
    EXPECT_EQ(g.events[0].value, 5);
    EXPECT_EQ(g.events[0].direction, RouteDirection::Up);  // the facing after the corner
    EXPECT_EQ(g.rules.facing(), RouteDirection::Up);
    struct Cell {
        int frame, x, y, arrival;
    };
    const Cell cells[] = {{6, 1, 0, 4}, {12, 2, 0, 4}, {18, 3, 0, 4}, {24, 3, 1, 1}, {30, 3, 2, 1}};
    int frame = 0;
    for (const Cell& c : cells) {
        while (frame < c.frame - 1) {
            g.rules.advance(kFrame);
            ++frame;
        }
        EXPECT_EQ(g.count(PlayEvent::CellEntered), int(&c - cells)) << "early at frame " << frame;
        g.rules.advance(kFrame);
        ++frame;
        const PlayEvent* e = g.last(PlayEvent::CellEntered);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->index, int(&c - cells));
        EXPECT_EQ((std::vector<int>{e->x, e->y, e->direction}), (std::vector<int>{c.x, c.y, c.arrival}));
        EXPECT_EQ(g.cell(), std::make_pair(c.x, c.y));
    }
    EXPECT_FALSE(g.rules.isRunning());
    EXPECT_TRUE(g.rules.player().movable);
    EXPECT_EQ(g.count(PlayEvent::RunEnded), 1);
    EXPECT_FALSE(g.rules.isFinished());
    // Left into the dead end, and back to the junction.
    EXPECT_EQ(g.run(RouteDirection::Left), 6);
    EXPECT_EQ(g.cell(), std::make_pair(2, 2));
    EXPECT_EQ(g.run(RouteDirection::Right), 6);
    EXPECT_EQ(g.cell(), std::make_pair(3, 2));
}

TEST(Run, AMoveIntoAWallIsNoMoveAtAll) {
    Game g(setupFor(GameMode::Dark, 2, 7), branches());
    g.untilStarted();
    g.events.clear();
    EXPECT_EQ(g.rules.move(RouteDirection::Down), MoveResult::Walled);
    EXPECT_EQ(g.rules.move(0), MoveResult::NoDirection);
    EXPECT_TRUE(g.events.empty());
    EXPECT_EQ(g.rules.moveCount(), 0);
    EXPECT_TRUE(g.rules.replay().inputs.empty());
    EXPECT_EQ(g.run(RouteDirection::Right), 6);
    EXPECT_EQ(g.rules.moveCount(), 1);
}

TEST(Run, ALongFrameReachesSeveralCellsAndAStallCountsAsTheLongestFrame) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    g.untilStarted();
    g.rules.move(RouteDirection::Right);
    g.rules.advance(30.0f);  // counts as 0.25 s: two cells of 0.1 s
    EXPECT_EQ(g.count(PlayEvent::CellEntered), 2);
    EXPECT_EQ(g.rules.elapsedSeconds(), 0);
    g.rules.advance(0.25f);
    EXPECT_EQ(g.count(PlayEvent::CellEntered), 5);
    EXPECT_EQ(g.cell(), std::make_pair(3, 2));
    EXPECT_EQ(g.rules.replay().frameTimes.back(), 0.25f);
    EXPECT_EQ(g.rules.replay().frameTimes[g.rules.replay().frameTimes.size() - 2], 0.25f);
}

TEST(Run, TheBandsSpeedPerCell) {
    struct Case {
        int level, across, up, frames;  // a one-cell run to the finish
    };
    const Case cases[] = {{10, 10, 13, 6}, {71, 18, 24, 5}, {201, 30, 40, 5}, {501, 37, 49, 3}};
    for (const Case& c : cases) {
        LevelFile f(c.across, c.up);
        f.start(0, 0).finish(1, 0).open(0, 0, 4);
        Game g(setupFor(GameMode::Stage, c.level), f);
        g.untilStarted();
        EXPECT_EQ(g.run(RouteDirection::Right), c.frames) << c.level;
        EXPECT_TRUE(g.rules.isWon()) << c.level;
    }
}

TEST(Run, WithTheStartAtTheFinishTheStartIsTheGoal) {
    PlaySetup s = setupFor(GameMode::Stage, 2);
    s.startAtFinish = true;
    Game g(s, corridors());
    EXPECT_EQ(g.cell(), std::make_pair(9, 3));
    int x = 0, y = 0;
    ASSERT_TRUE(g.rules.goalCell(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    g.untilStarted();
    g.run(RouteDirection::Left);
    EXPECT_FALSE(g.rules.isFinished());
    g.run(RouteDirection::Down);
    EXPECT_EQ(g.cell(), std::make_pair(0, 0));
    EXPECT_TRUE(g.rules.isWon());
}

TEST(Run, ALevelFileWithoutGatesStandsTheFigureAtTheCornerAndNothingEnds) {
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, LevelFile().corridor(0, 0, 4, 3).bytes()}) {
        Game g(setupFor(GameMode::Stage, 2), bytes);
        EXPECT_EQ(g.cell(), std::make_pair(0, 0));
        int x, y;
        EXPECT_FALSE(g.rules.goalCell(x, y));
        g.untilStarted();
        if (g.rules.move(RouteDirection::Right) == MoveResult::Started)
            while (g.rules.isRunning()) g.rules.advance(kFrame);
        EXPECT_FALSE(g.rules.isFinished());
    }
}

TEST(Run, TheFigureIsShownBetweenTheCellsOfItsStep) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    g.untilStarted();
    g.rules.move(RouteDirection::Right);
    g.frames(3);  // half of the first cell
    const PlayRules::Place p = g.rules.figurePlace();
    EXPECT_NEAR(p.x, 0.5f, 0.01f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.direction, RouteDirection::Right);
    g.frames(27);
    EXPECT_EQ(g.rules.figurePlace().x, 3.0f);
    EXPECT_EQ(g.rules.figurePlace().y, 2.0f);
}

TEST(Tutorial, TeachesTheLevelsSevenMovesAndRefusesOthers) {
    Game g(setupFor(GameMode::Stage, 1), tutorialLevelBytes());
    ASSERT_TRUE(g.rules.isTutorial());
    g.untilStarted();
    EXPECT_FALSE(g.rules.isClockRunning());
    const int taught[] = {3, 3, 3, 4, 3, 4, 1};
    for (int step = 0; step < 7; ++step) {
        EXPECT_EQ(g.rules.tutorialStep(), step);
        for (int d = 1; d <= 4; ++d) {
            EXPECT_EQ(g.rules.tutorialAllows(d), d == taught[step]) << step << " " << d;
            if (d != taught[step]) EXPECT_EQ(g.rules.move(d), MoveResult::Refused);
        }
        g.run(taught[step]);
    }
    EXPECT_TRUE(g.rules.isWon());
    // The last move wins; no step follows it.
    EXPECT_EQ(g.count(PlayEvent::TutorialStep), 6);
    EXPECT_EQ(g.rules.grade(), 2);
    EXPECT_EQ(g.rules.elapsedSeconds(), 0);
}

TEST(Tutorial, OnlyTheStageGameOfLevelOneTeaches) {
    for (PlaySetup s : {setupFor(GameMode::Stage, 2), setupFor(GameMode::Dark, 1, 1)}) {
        Game g(s, tutorialLevelBytes());
        EXPECT_FALSE(g.rules.isTutorial());
        EXPECT_TRUE(g.rules.tutorialAllows(RouteDirection::Left));
    }
    PlaySetup race = setupFor(GameMode::Stage, 1);
    race.race = true;
    EXPECT_FALSE(Game(race, tutorialLevelBytes()).rules.isTutorial());
}

}  // namespace
