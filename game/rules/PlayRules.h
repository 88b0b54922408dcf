// PlayRules: the rules of one game, apart from anything that shows it. Made
// from the level file and what kind of game it is (PlaySetup), fed with move
// requests, frame time, item use, a continue and, in a race, an end the
// session reports; it keeps the figure's cell and its corridor run, the
// start, the stage clock and its grade, the time-attack clock, a dark game's
// moves, items and points, the tutorial's filter and the end of the game,
// and says what happened as PlayEvents. It records its own inputs, so that
// replay() is the game so far as a Replay.
//
//   PlayRules rules(setup, levelFileBytes);
//   rules.setListener([&](const PlayEvent& e) { ...show it... });
//   // every frame:
//   if (request) rules.move(request);   // MoveResult::Started, Walled, ...
//   rules.advance(dt);
//
// Within a frame the rules go as the game has always gone: inputs first, then
// the clocks, then the run under way, then the start. So a run that starts in
// a frame takes that frame's time, the time-attack clock counts the frame in
// which a run reaches the goal, and a stage game whose last second and
// arrival fall in one frame is lost. The start takes two slides of 0.6 s;
// until then no move or item is taken and no clock runs.
//
// Events are handed to the listener after the call that made them has
// changed the state, so a listener reads the state the event speaks of and
// may feed the rules again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "game/maze/LevelBand.h"
#include "game/maze/Maze.h"
#include "game/rules/Character.h"
#include "game/rules/PlayEvent.h"
#include "game/rules/PlaySetup.h"
#include "game/rules/Replay.h"
#include "game/rules/StageClock.h"
#include "game/rules/StepTimeline.h"

// What became of a move request.
namespace MoveResult {
enum Type : int {
    Started = 0,      // a corridor run began
    Walled = 1,       // the first step is blocked: no move at all
    Refused = 2,      // the tutorial does not teach that move now
    Busy = 3,         // the figure is still running
    NotStarted = 4,   // the start is not over yet
    Over = 5,         // the game is finished
    NoDirection = 6,  // not one of the four directions
};
}  // namespace MoveResult

class PlayRules {
public:
    using Listener = std::function<void(const PlayEvent&)>;

    // The two slides of the start, 0.6 s each.
    static constexpr float kStartSlideSeconds = 0.6f;
    static constexpr int kTorches = 3;

    // A game on the maze of `levelFile` (a level file's bytes; a missing or
    // damaged one gives a closed grid without gates, on which nothing ends).
    PlayRules(const PlaySetup& setup, std::span<const std::uint8_t> levelFile);
    ~PlayRules();
    PlayRules(PlayRules&&) noexcept;
    PlayRules& operator=(PlayRules&&) noexcept;

    void setListener(Listener listener);

    // --- The game -----------------------------------------------------------------
    const PlaySetup& setup() const { return setup_; }
    const LevelBand& band() const { return *band_; }
    const Maze& maze() const { return *maze_; }
    bool isTutorial() const { return setup_.isTutorial(); }
    // Whether the level file named a start and a finish gate.
    bool hasStartGate() const { return hasStart_; }
    bool hasFinishGate() const { return hasFinish_; }
    // Where the figure starts and where it must arrive (the finish, or the
    // start when the game starts at the finish); false without that gate.
    bool goalCell(int& x, int& y) const;
    bool isGoal(int x, int y) const;

    // --- Inputs -------------------------------------------------------------------
    MoveResult::Type move(int direction);
    // Whether the tutorial lets the player move this way now (always true
    // outside the tutorial), and at a given step.
    bool tutorialAllows(int direction) const;
    static bool tutorialAccepts(int step, int direction);
    // A torch placed at (x, y) (scene units, kept for whoever draws it);
    // false when the game has none left or is not under way.
    bool useTorch(float x, float y);
    bool useFlash();
    // The route was shown (a stage game's hint item); false when no game is
    // under way to show it in.
    bool useHint();
    // A lost stage or dark game goes on from where it ended: the clock from
    // 0, a new move budget; false for any other game.
    bool continueGame();
    // Ends the game now, from outside the rules. Such a game is not replayed,
    // nor is one the session ended.
    void finish(bool win);
    // The session ended the game (a race's end from the other side): the
    // figure stops, nothing is scored.
    void endedElsewhere(bool win);
    // A frame of dt seconds (kept within 0 .. kMaxFrameSeconds).
    void advance(float dt);

    // --- The figure and its run -------------------------------------------------------
    const Character& player() const { return player_; }
    bool isRunning() const { return run_.active(); }
    // The facing the last run left the figure with (1 up .. 4 right), 0
    // before any run.
    int facing() const { return facing_; }
    // Where the figure is shown: its cell, or between the two cells of the
    // run step under way, in cell units. While running: the step (the index
    // of the cell it runs into), its share of the step done and the
    // direction it runs in; at rest: step -1 and the direction in which it
    // entered its cell (0 before any run). Runs are numbered from 1.
    struct Place {
        float x = 0.0f, y = 0.0f;
        int direction = 0;
        int step = -1;
        float progress = 0.0f;
        int run = 0;
    };
    Place figurePlace() const;

    // --- State ----------------------------------------------------------------------
    bool isStarted() const { return started_; }
    bool isFinished() const { return finished_; }
    bool isWon() const { return won_; }
    PlayEnd::Type endReason() const { return endReason_; }
    // Frames advanced so far.
    std::uint32_t frame() const { return frame_; }

    // Stage clock: whole seconds since the start (or the last continue).
    int elapsedSeconds() const { return clock_.seconds(); }
    bool isClockRunning() const { return clockRunning_; }
    // The grade of the finished stage game (stars minus one, -1 lost).
    int grade() const { return grade_; }
    // Time attack: seconds since the start.
    float timeAttackClock() const { return timeAttackClock_; }

    // Dark game.
    int moveCount() const { return moveCount_; }
    int moveLimit() const { return moveLimit_; }
    int minimalMoves() const { return minimalMoves_; }
    int torchesUsed() const { return torchesUsed_; }
    bool isFlashUnused() const { return flashUnused_; }
    // Where torch i burns; far off the screen until it is placed.
    std::array<float, 2> torchPosition(int i) const;
    // The points of the won dark game, and whether it was perfect.
    int points() const { return points_; }
    bool isPerfect() const { return perfect_; }

    int tutorialStep() const { return tutorialStep_; }
    int hintsUsed() const { return hintsUsed_; }
    int continues() const { return continues_; }

    // --- Replay -----------------------------------------------------------------------
    // Whether the game so far can be replayed: not a race, not ended from
    // outside, not longer than a replay holds.
    bool isReplayable() const;
    Replay replay() const;
    ReplayOutcome outcome() const;

private:
    void load(std::span<const std::uint8_t> levelFile);
    void emit(const PlayEvent& e);
    void flush();
    void tick();
    void advanceRun(float dt);
    void advanceStart(float dt);
    void end(bool win, PlayEnd::Type reason);
    void record(const ReplayInput& input);

    PlaySetup setup_;
    const LevelBand* band_ = nullptr;
    std::unique_ptr<Maze> maze_;
    bool hasStart_ = false;
    bool hasFinish_ = false;
    int goalX_ = 0, goalY_ = 0;
    std::uint32_t levelChecksum_ = 0;

    Character player_;
    int facing_ = 0;
    struct RunCell {
        int x, y, arrival;
    };
    std::vector<RunCell> runCells_;
    int runFromX_ = 0, runFromY_ = 0;
    int runNumber_ = 0;
    int lastArrival_ = 0;
    StepTimeline run_;

    StepTimeline start_;
    bool started_ = false;
    bool finished_ = false;
    bool won_ = false;
    PlayEnd::Type endReason_ = PlayEnd::None;
    std::uint32_t frame_ = 0;

    StageClock clock_;
    bool clockRunning_ = false;
    int grade_ = 0;
    int clearSeconds_ = 0;
    float clearSecondsExact_ = 0.0f;
    float timeAttackClock_ = 0.0f;

    int moveCount_ = 0;
    int moveLimit_ = 99;
    int minimalMoves_ = 99;
    int torchesUsed_ = 0;
    bool flashUnused_ = true;
    std::array<std::array<float, 2>, kTorches> torchPositions_{};
    int points_ = 0;
    bool perfect_ = false;

    int tutorialStep_ = 0;
    int hintsUsed_ = 0;
    int continues_ = 0;

    std::vector<float> frameTimes_;
    std::vector<ReplayInput> inputs_;
    bool calledOff_ = false;
    bool tooLong_ = false;

    Listener listener_;
    std::vector<PlayEvent> pending_;
    bool flushing_ = false;
};
