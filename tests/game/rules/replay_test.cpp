// Replays: a game's record read back as it was written, played again to the
// very same result whatever its frame times, and refused with its reason
// when it is damaged, foreign or could not have been played.
#include "tests/game/rules/RulesFixture.h"

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "game/maze/LevelSet.h"
#include "game/rules/ReplayCheck.h"
#include "game/rules/ReplayFile.h"
#include "game/rules/ReplayPlayer.h"

namespace {

// The level files the tests' games are played on.
LevelSource testLevels() {
    return [](int level) -> std::optional<std::vector<std::uint8_t>> {
        if (level == 1) return tutorialLevelBytes();
        if (level == 2) return corridors().bytes();
        if (level == 3) return branches().bytes();
        return std::nullopt;
    };
}

// A frame time between 12 and 22 ms, as a real window's vary.
struct UnevenFrames {
    explicit UnevenFrames(unsigned seed) : random(seed) {}
    float next() { return std::uniform_real_distribution<float>(0.012f, 0.022f)(random); }
    std::mt19937 random;
};

// The corridors maze cleared: right, a wait, a hint, up.
Replay stageClear(UnevenFrames* uneven = nullptr) {
    Game g(setupFor(GameMode::Stage, 2), corridors());
    auto frame = [&] { g.rules.advance(uneven ? uneven->next() : kFrame); };
    while (!g.rules.isStarted()) frame();
    g.rules.move(RouteDirection::Right);
    for (int i = 0; i < 100; ++i) frame();
    g.rules.useHint();
    g.rules.move(RouteDirection::Up);
    while (!g.rules.isFinished()) frame();
    EXPECT_TRUE(g.rules.isReplayable());
    return g.rules.replay();
}

// A dark game on the branches maze (level 3's file): a torch, the flash,
// thirteen moves off the goal, a continue, and the clear.
Replay darkClear() {
    Game g(setupFor(GameMode::Dark, 3, 9), branches());
    g.untilStarted();
    g.rules.useTorch(240.5f, 300.25f);
    g.run(RouteDirection::Right);
    g.rules.useFlash();
    for (int i = 0; i < 6; ++i) {
        g.run(RouteDirection::Up);
        g.run(RouteDirection::Down);
    }
    g.frames(45);
    EXPECT_TRUE(g.rules.continueGame());
    for (int i = 0; i < 20 && !g.rules.isFinished(); ++i) g.run(RouteDirection::Right);
    EXPECT_TRUE(g.rules.isWon());
    return g.rules.replay();
}

Replay reread(const Replay& r) {
    Replay back;
    std::string why;
    EXPECT_TRUE(decodeReplay(encodeReplay(r), back, &why)) << why;
    return back;
}

TEST(ReplayFile, ReadsBackWhatWasWritten) {
    for (const Replay& r : {stageClear(), darkClear()}) {
        EXPECT_EQ(reread(r), r);
        EXPECT_EQ(r.gameVersion, replayGameVersion());
    }
    const Replay dark = darkClear();
    ASSERT_EQ(dark.inputs.front().kind, ReplayInput::Torch);
    EXPECT_EQ(dark.inputs.front().x, 240.5f);
    EXPECT_EQ(dark.outcome.continues, 1);
    // A fixed-step game's frame times take a few bytes in all.
    EXPECT_LT(encodeReplay(stageClear()).size(), 200u);
}

TEST(ReplayCheck, AGamePlayedAgainGivesTheSameResult) {
    for (const Replay& r : {stageClear(), darkClear()}) {
        const ReplayVerdict v = verifyReplay(encodeReplay(r), testLevels());
        ASSERT_TRUE(v.valid) << v.reason;
        EXPECT_EQ(v.run.outcome, r.outcome);
        EXPECT_EQ(v.run.mode, r.mode);
        EXPECT_EQ(v.run.frames, r.frameTimes.size());
    }
    const ReplayVerdict stage = verifyReplay(stageClear(), testLevels());
    EXPECT_EQ(stage.run.outcome.grade, 2);
    EXPECT_EQ(stage.run.outcome.hintsUsed, 1);
    EXPECT_EQ(describeOutcome(GameMode::Stage, stage.run.outcome).rfind("cleared in 2 s (2.", 0), 0u)
        << describeOutcome(GameMode::Stage, stage.run.outcome);
    const ReplayVerdict dark = verifyReplay(darkClear(), testLevels());
    EXPECT_EQ(describeOutcome(GameMode::Dark, dark.run.outcome), "cleared with 64 points in 9 moves");
}

TEST(ReplayCheck, UnevenFrameTimesReplayToTheSameHundredthsAnywhere) {
    for (unsigned seed : {1u, 2u, 3u}) {
        UnevenFrames uneven(seed);
        const Replay r = stageClear(&uneven);
        const std::set<float> distinct(r.frameTimes.begin(), r.frameTimes.end());
        ASSERT_GT(distinct.size(), 50u) << "the frame times are not uneven";
        const ReplayVerdict v = verifyReplay(encodeReplay(r), testLevels());
        ASSERT_TRUE(v.valid) << v.reason;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(v.run.outcome.clearTime),
                  std::bit_cast<std::uint32_t>(r.outcome.clearTime));
        EXPECT_EQ(clockText(v.run.outcome.clearTime), clockText(r.outcome.clearTime));
    }
    // Time attack on the same maze, from uneven frames: the clock is the
    // sum of the very frame times recorded.
    UnevenFrames uneven(7);
    Game g(setupFor(GameMode::TimeAttack, 2), corridors());
    while (!g.rules.isStarted()) g.rules.advance(uneven.next());
    g.rules.move(RouteDirection::Right);
    for (int i = 0; i < 77; ++i) g.rules.advance(uneven.next());
    g.rules.move(RouteDirection::Up);
    while (!g.rules.isFinished()) g.rules.advance(uneven.next());
    const ReplayVerdict v = verifyReplay(encodeReplay(g.rules.replay()), testLevels());
    ASSERT_TRUE(v.valid) << v.reason;
    EXPECT_EQ(v.run.outcome.clearTime, g.rules.timeAttackClock());
}

TEST(ReplayCheck, AReplayThatCouldNotHaveBeenPlayedIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(Replay&)> edit;
        const char* reason;
    };
    const Case cases[] = {
        {"another version", [](Replay& r) { r.gameVersion = "0.9.0"; }, "made by Lumivale 0.9.0; this is Lumivale "},
        {"another maze", [](Replay& r) { r.levelChecksum ^= 1; }, "another maze than this game's level 2"},
        {"no level file", [](Replay& r) { r.level = 77; }, "level file of level 77 cannot be read"},
        {"a corridor skipped", [](Replay& r) { r.inputs.erase(r.inputs.begin()); },
         "a move up from (3, 2), but the figure stands on (0, 0)"},
        {"a move through a wall", [](Replay& r) { r.inputs[0].direction = RouteDirection::Down; },
         "input 1 (frame 72): a move down from (0, 0) through a wall"},
        {"a run that goes further", [](Replay& r) { r.inputs[0].toX = 9; },
         "a move right to (9, 2), but the corridor from (0, 0) ends on (3, 2)"},
        {"a move before the start", [](Replay& r) { r.inputs[0].frame = 10; }, "a move right before the start"},
        {"a move while running",
         [](Replay& r) {
             r.inputs.erase(r.inputs.begin() + 1);
             r.inputs[1].frame = r.inputs[0].frame + 5;
         },
         "while the figure is still running"},
        {"a quicker clear than the inputs give", [](Replay& r) { r.outcome.clearTime -= 0.5f; },
         "its inputs give a clear time of 2."},
        {"shorter frames", [](Replay& r) { r.frameTimes.resize(r.frameTimes.size() - 3); },
         "stops before the game ends"},
        {"frames after the end", [](Replay& r) { r.frameTimes.push_back(kFrame); }, "goes on 1 frames after"},
        {"a torch in a stage game", [](Replay& r) { r.inputs[1].kind = ReplayInput::Torch; },
         "a torch in a game without torches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay r = stageClear();
        ASSERT_EQ(r.inputs.size(), 3u);  // right, the hint, up
        c.edit(r);
        // Edited, then written again as a hand-made file would be.
        const ReplayVerdict v = verifyReplay(encodeReplay(r), testLevels());
        EXPECT_FALSE(v.valid);
        EXPECT_NE(v.reason.find(c.reason), std::string::npos) << v.reason;
    }
}

TEST(ReplayCheck, TheTutorialsFilterHoldsInAReplay) {
    Game g(setupFor(GameMode::Stage, 1), tutorialLevelBytes());
    g.untilStarted();
    for (int d : {3, 3, 3, 4, 3, 4, 1}) g.run(d);
    ASSERT_TRUE(g.rules.isWon());
    Replay r = g.rules.replay();
    ASSERT_TRUE(verifyReplay(r, testLevels()).valid);
    // Down then left: the second move is one the tutorial never teaches,
    // though the maze would allow it.
    r.inputs[1].direction = RouteDirection::Up;
    const ReplayVerdict v = verifyReplay(r, testLevels());
    EXPECT_FALSE(v.valid);
    EXPECT_NE(v.reason.find("the tutorial does not teach"), std::string::npos) << v.reason;
}

TEST(ReplayFile, RefusesWhatIsNotAWholeSoundReplay) {
    const std::vector<std::uint8_t> good = encodeReplay(stageClear());
    auto refusal = [](const std::vector<std::uint8_t>& bytes) {
        Replay r;
        std::string why;
        EXPECT_FALSE(decodeReplay(bytes, r, &why));
        return why;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "not a Lumivale replay"},
        {"a PNG", [](auto& b) { b = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0}; }, "not a Lumivale replay"},
        {"a later format", [](auto& b) { b[4] = 2; }, "replay format 2; this game reads format 1"},
        {"a flipped byte", [](auto& b) { b[20] ^= 0x40; }, "damaged: its checksum"},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }, "damaged"},
        {"a byte more", [](auto& b) { b.push_back(0); }, "damaged"},
        {"far too large", [](auto& b) { b.resize(kMaxReplayBytes + 1); }, "larger than any replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_NE(refusal(bytes).find(c.reason), std::string::npos) << refusal(bytes);
    }

    // Values no game has, in a file whose checksum is right.
    struct Value {
        const char* what;
        std::function<void(Replay&)> edit;
        const char* reason;
    };
    const Value values[] = {
        {"no frames",
         [](Replay& r) {
             r.frameTimes.clear();
             r.inputs.clear();
         },
         "0 frames"},
        {"too many frames", [](Replay& r) { r.frameTimes.assign(kMaxReplayFrames + 1, kFrame); }, "frames; a replay"},
        {"a frame of no number", [](Replay& r) { r.frameTimes[3] = std::nanf(""); }, "a frame of nan s"},
        {"a stall", [](Replay& r) { r.frameTimes[3] = 2.0f; }, "a frame of 2.000000 s"},
        {"a negative frame", [](Replay& r) { r.frameTimes[3] = -0.01f; }, "a frame of -0.010000 s"},
        {"an input after the last frame", [](Replay& r) { r.inputs.back().frame = 1u << 30; },
         "comes after the last frame"},
        {"no direction", [](Replay& r) { r.inputs[0].direction = 9; }, "moves in no direction (9)"},
        {"a cell off every maze", [](Replay& r) { r.inputs[0].toY = 200; }, "outside every maze"},
        {"no level", [](Replay& r) { r.level = 0; }, "no level 0"},
        {"a level past the last", [](Replay& r) { r.level = 1001; }, "no level 1001"},
        {"a dark stage in a stage game", [](Replay& r) { r.darkStage = 5; }, "dark stage 5 does not go"},
        {"a mode that is none", [](Replay& r) { r.mode = GameMode::Type(7); }, "unknown game mode 7"},
        {"a torch nowhere",
         [](Replay& r) {
             r.inputs[1].kind = ReplayInput::Torch;
             r.inputs[1].x = INFINITY;
         },
         "places a torch nowhere"},
        {"a time of no number", [](Replay& r) { r.outcome.clearTime = std::nanf(""); }, "no result a game can have"},
        {"a version of no letters", [](Replay& r) { r.gameVersion = "1.0\n"; }, "not printable"},
        {"no version", [](Replay& r) { r.gameVersion.clear(); }, "no game version"},
    };
    for (const Value& c : values) {
        SCOPED_TRACE(c.what);
        Replay r = stageClear();
        c.edit(r);
        const std::string why = refusal(encodeReplay(r));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(ReplayPlayer, AGhostFollowsTheGamesOwnClock) {
    const Replay best = stageClear();
    PlayRules ghost(setupFor(GameMode::Stage, 2), corridors().bytes());
    ReplayPlayer player(best);
    // 0.3 s past the start the ghost has run three cells to the right.
    ASSERT_TRUE(player.stepTo(ghost, 1.2 + 0.3));
    EXPECT_EQ(player.frame(), 90u);
    EXPECT_TRUE(ghost.isRunning());
    EXPECT_NEAR(ghost.figurePlace().x, 3.0f, 0.01f);
    EXPECT_NEAR(ghost.figurePlace().y, 0.0f, 0.01f);
    ASSERT_TRUE(player.stepTo(ghost, 1000.0));
    EXPECT_TRUE(player.done());
    EXPECT_TRUE(ghost.isWon());
    EXPECT_EQ(ghost.outcome(), best.outcome);
}

}  // namespace
