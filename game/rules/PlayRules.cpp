#include "game/rules/PlayRules.h"

#include <algorithm>
#include <cmath>

#include "game/maze/LevelCheck.h"
#include "game/rules/DarkScore.h"
#include "game/rules/ReplayFile.h"

namespace {

// Far off the screen: where a torch burns before it is placed.
constexpr std::array<float, 2> kUnplacedTorch = {1000.0f, 5000.0f};

float saneFrameTime(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) return 0.0f;
    return std::min(dt, kMaxFrameSeconds);
}

}  // namespace

PlayRules::PlayRules(const PlaySetup& setup, std::span<const std::uint8_t> levelFile)
    : setup_(setup), maze_(std::make_unique<Maze>()) {
    load(levelFile);
}

PlayRules::~PlayRules() = default;
PlayRules::PlayRules(PlayRules&&) noexcept = default;
PlayRules& PlayRules::operator=(PlayRules&&) noexcept = default;

void PlayRules::setListener(Listener listener) { listener_ = std::move(listener); }

void PlayRules::load(std::span<const std::uint8_t> levelFile) {
    band_ = &levelBand(setup_.level);
    maze_->resetRoute();
    maze_->setLevel(setup_.level);
    maze_->initMaze();
    maze_->readMapfile(levelFile);
    maze_->levelFileCounter = 1;
    levelChecksum_ = levelChecksum(levelFile);

    // The whole-unit centre of each cell in the band's layout: the darkness
    // paints walked cells there.
    const int cell = band_->cellSize;
    const int origin = band_->mazeOrigin;
    hasStart_ = hasFinish_ = false;
    for (int x = 0; x < maze_->cellsAcross; ++x)
        for (int y = 0; y < maze_->cellsUp; ++y) {
            MazeCube& c = maze_->cube(x, y);
            c.centreX = origin + x * cell + cell / 2;
            c.centreY = origin + y * cell + cell / 2;
            hasStart_ = hasStart_ || c.isStart;
            hasFinish_ = hasFinish_ || c.isFinish;
        }
    // A missing or damaged file may name no gate at all: then there is no
    // route to find, and nothing may stand for a gate.
    if (hasStart_ && hasFinish_) maze_->searchRoot();
    if (setup_.isDarkGame()) {
        maze_->searchJunction();
        moveLimit_ = maze_->moveLimit;
        minimalMoves_ = maze_->minimalMoves;
    }

    const MazePoint start = maze_->findStart();
    const MazePoint finish = maze_->findFinish();
    const MazePoint from = setup_.startAtFinish ? finish : start;
    const MazePoint goal = setup_.startAtFinish ? start : finish;
    player_ = Character(0, 0, true);
    if (setup_.startAtFinish ? hasFinish_ : hasStart_) {
        player_.cellX = int(from.x);
        player_.cellY = int(from.y);
    }
    goalX_ = int(goal.x);
    goalY_ = int(goal.y);
    torchPositions_.fill(kUnplacedTorch);
    start_.start({kStartSlideSeconds, kStartSlideSeconds});
}

bool PlayRules::goalCell(int& x, int& y) const {
    if (!(setup_.startAtFinish ? hasStart_ : hasFinish_)) return false;
    x = goalX_;
    y = goalY_;
    return true;
}

bool PlayRules::isGoal(int x, int y) const {
    if (!maze_->contains(x, y)) return false;
    const MazeCube& c = maze_->cube(x, y);
    return setup_.startAtFinish ? c.isStart : c.isFinish;
}

// --- Events -------------------------------------------------------------------------

void PlayRules::emit(const PlayEvent& e) {
    if (listener_) pending_.push_back(e);
}

void PlayRules::flush() {
    if (flushing_) return;
    flushing_ = true;
    // A listener may feed the rules again; what that makes is handed on in
    // turn, after what came before it.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const PlayEvent e = pending_[i];
        if (listener_) listener_(e);
    }
    pending_.clear();
    flushing_ = false;
}

void PlayRules::record(const ReplayInput& input) {
    if (tooLong_ || inputs_.size() >= kMaxReplayInputs) {
        tooLong_ = true;
        return;
    }
    inputs_.push_back(input);
    inputs_.back().frame = frame_;
}

// --- Inputs -------------------------------------------------------------------------

bool PlayRules::tutorialAllows(int direction) const {
    return !isTutorial() || tutorialAccepts(tutorialStep_, direction);
}

bool PlayRules::tutorialAccepts(int step, int direction) {
    if (step < 0 || step >= int(kTutorialMoves.size())) return true;
    return kTutorialMoves[std::size_t(step)] == direction;
}

MoveResult::Type PlayRules::move(int direction) {
    if (direction < 1 || direction > 4) return MoveResult::NoDirection;
    if (finished_) return MoveResult::Over;
    if (!started_) return MoveResult::NotStarted;
    if (!player_.movable) return MoveResult::Busy;
    if (!tutorialAllows(direction)) return MoveResult::Refused;
    int d = direction;
    maze_->findNextJunction(player_.cellX, player_.cellY, d);
    // A walled way is no move at all: nothing is counted and nothing ends.
    if (maze_->runLength == 0) return MoveResult::Walled;

    runCells_.clear();
    for (int i = 0; i < maze_->runLength; ++i)
        runCells_.push_back({maze_->runCells.x[std::size_t(i)], maze_->runCells.y[std::size_t(i)],
                             maze_->runCells.arrival[std::size_t(i)]});
    runFromX_ = player_.cellX;
    runFromY_ = player_.cellY;
    facing_ = d;
    ++runNumber_;
    player_.movable = false;
    run_.start(int(runCells_.size()), band_->secondsPerCell);

    ReplayInput in;
    in.kind = ReplayInput::Move;
    in.direction = direction;
    in.fromX = runFromX_;
    in.fromY = runFromY_;
    in.toX = runCells_.back().x;
    in.toY = runCells_.back().y;
    record(in);

    PlayEvent e;
    e.type = PlayEvent::RunStarted;
    e.x = runFromX_;
    e.y = runFromY_;
    e.direction = d;
    e.value = int(runCells_.size());
    emit(e);
    if (setup_.isDarkGame()) {
        ++moveCount_;
        PlayEvent counted;
        counted.type = PlayEvent::MoveCounted;
        counted.value = moveCount_;
        counted.index = moveLimit_;
        emit(counted);
        if (moveLimit_ - moveCount_ == DarkScore::kWarnAtMovesLeft) emit({PlayEvent::MovesRunningOut});
    }
    flush();
    return MoveResult::Started;
}

bool PlayRules::useTorch(float x, float y) {
    if (!setup_.isDarkGame() || !started_ || finished_ || torchesUsed_ >= kTorches) return false;
    const int i = torchesUsed_++;
    torchPositions_[std::size_t(i)] = {x, y};
    ReplayInput in;
    in.kind = ReplayInput::Torch;
    in.x = x;
    in.y = y;
    record(in);
    PlayEvent e;
    e.type = PlayEvent::TorchPlaced;
    e.index = i;
    e.px = x;
    e.py = y;
    emit(e);
    flush();
    return true;
}

bool PlayRules::useFlash() {
    if (!setup_.isDarkGame() || !started_ || finished_ || !flashUnused_) return false;
    flashUnused_ = false;
    ReplayInput in;
    in.kind = ReplayInput::Flash;
    record(in);
    emit({PlayEvent::FlashUsed});
    flush();
    return true;
}

bool PlayRules::useHint() {
    if (!setup_.isStageGame() || finished_) return false;
    ++hintsUsed_;
    ReplayInput in;
    in.kind = ReplayInput::Hint;
    record(in);
    emit({PlayEvent::HintUsed});
    flush();
    return true;
}

bool PlayRules::continueGame() {
    const bool continuable = setup_.isStageGame() || setup_.isDarkGame();
    if (!finished_ || won_ || !continuable || endReason_ == PlayEnd::Elsewhere) return false;
    finished_ = false;
    endReason_ = PlayEnd::None;
    // The figure stays where the game ended, even between two cells of a
    // run that the end cut short.
    player_.movable = true;
    run_.clear();
    if (setup_.isStageGame()) {
        clock_.start();
        clockRunning_ = started_ && !isTutorial();
    } else {
        moveCount_ = 0;
    }
    ++continues_;
    ReplayInput in;
    in.kind = ReplayInput::Continue;
    record(in);
    emit({PlayEvent::Continued});
    flush();
    return true;
}

void PlayRules::finish(bool win) {
    if (finished_) return;
    calledOff_ = true;
    end(win, PlayEnd::Called);
    flush();
}

void PlayRules::endedElsewhere(bool win) {
    if (finished_) return;
    calledOff_ = true;
    finished_ = true;
    won_ = win;
    endReason_ = PlayEnd::Elsewhere;
    clockRunning_ = false;
    run_.clear();
    PlayEvent e;
    e.type = PlayEvent::Finished;
    e.win = win;
    e.reason = PlayEnd::Elsewhere;
    emit(e);
    flush();
}

// --- Frames -------------------------------------------------------------------------

void PlayRules::advance(float dt) {
    dt = saneFrameTime(dt);
    if (frameTimes_.size() < kMaxReplayFrames)
        frameTimes_.push_back(dt);
    else
        tooLong_ = true;
    ++frame_;
    if (clockRunning_) {
        if (setup_.isStageGame()) {
            clock_.add(dt);
            // Several seconds may fall into one long frame; the last one
            // of the limit ends the game and the clock with it.
            while (clockRunning_ && clock_.takeSecond()) tick();
        } else if (setup_.isTimeAttack()) {
            timeAttackClock_ += dt;
        }
    }
    if (run_.active()) advanceRun(dt);
    if (!started_) advanceStart(dt);
    flush();
}

void PlayRules::tick() {
    const int s = clock_.seconds();
    PlayEvent e;
    e.type = PlayEvent::Tick;
    e.value = s;
    emit(e);
    if (s == StageClock::alarmSecond(*band_)) emit({PlayEvent::Alarm});
    PlayEvent lost;
    lost.type = PlayEvent::StarLost;
    if (s == StageClock::threeStarSecond(*band_)) {
        lost.index = 2;
        emit(lost);
    }
    if (s == StageClock::twoStarSecond(*band_)) {
        lost.index = 1;
        emit(lost);
    }
    if (s == band_->stageTimeLimit) {
        lost.index = 0;
        emit(lost);
        end(false, PlayEnd::TimeUp);
    }
}

void PlayRules::advanceRun(float dt) {
    const int before = run_.reached();
    const int now = run_.advance(dt);
    for (int i = before; i < now; ++i) {
        const RunCell& c = runCells_[std::size_t(i)];
        player_.cellX = c.x;
        player_.cellY = c.y;
        lastArrival_ = c.arrival;
        PlayEvent e;
        e.type = PlayEvent::CellEntered;
        e.index = i;
        e.x = c.x;
        e.y = c.y;
        e.direction = c.arrival;
        emit(e);
    }
    if (!run_.done()) return;
    run_.clear();
    player_.movable = true;
    PlayEvent ended;
    ended.type = PlayEvent::RunEnded;
    ended.x = player_.cellX;
    ended.y = player_.cellY;
    emit(ended);
    if (isGoal(player_.cellX, player_.cellY)) {
        end(true, PlayEnd::Goal);
    } else if (setup_.isDarkGame() && moveCount_ >= moveLimit_) {
        end(false, PlayEnd::OutOfMoves);
    } else if (isTutorial()) {
        ++tutorialStep_;
        PlayEvent step;
        step.type = PlayEvent::TutorialStep;
        step.value = tutorialStep_;
        emit(step);
    }
}

void PlayRules::advanceStart(float dt) {
    if (start_.advance(dt) < start_.count()) return;
    started_ = true;
    // A game ended during the start runs no clock.
    if (!finished_) {
        clock_.start();
        clockRunning_ = (setup_.isStageGame() && !isTutorial()) || setup_.isTimeAttack();
    }
    emit({PlayEvent::Started});
}

void PlayRules::end(bool win, PlayEnd::Type reason) {
    if (finished_) return;
    finished_ = true;
    won_ = win;
    endReason_ = reason;
    clockRunning_ = false;
    run_.clear();
    if (setup_.mode == GameMode::Stage) {
        grade_ = StageClock::grade(*band_, clock_.seconds(), win);
        clearSeconds_ = clock_.seconds();
        clearSecondsExact_ = float(clock_.exactSeconds());
    }
    if (setup_.isDarkGame() && win) {
        if (moveCount_ <= minimalMoves_) moveCount_ = minimalMoves_;
        perfect_ = DarkScore::isPerfect(moveCount_, minimalMoves_, torchesUsed_, flashUnused_);
        points_ = DarkScore::points(moveLimit_, moveCount_, minimalMoves_, torchesUsed_, flashUnused_);
    }
    PlayEvent e;
    e.type = PlayEvent::Finished;
    e.win = win;
    e.reason = reason;
    emit(e);
}

// --- What is shown ------------------------------------------------------------------

PlayRules::Place PlayRules::figurePlace() const {
    Place p;
    p.x = float(player_.cellX);
    p.y = float(player_.cellY);
    p.direction = lastArrival_;
    p.run = runNumber_;
    if (!run_.active()) return p;
    const int i = run_.reached();
    const RunCell& to = runCells_[std::size_t(i)];
    const int fromX = i == 0 ? runFromX_ : runCells_[std::size_t(i - 1)].x;
    const int fromY = i == 0 ? runFromY_ : runCells_[std::size_t(i - 1)].y;
    const float f = run_.stepProgress();
    p.x = float(fromX) + float(to.x - fromX) * f;
    p.y = float(fromY) + float(to.y - fromY) * f;
    p.direction = to.arrival;
    p.step = i;
    p.progress = f;
    return p;
}

std::array<float, 2> PlayRules::torchPosition(int i) const {
    if (i < 0 || i >= kTorches) return kUnplacedTorch;
    return torchPositions_[std::size_t(i)];
}

// --- Replay ---------------------------------------------------------------------------

bool PlayRules::isReplayable() const { return !setup_.race && !calledOff_ && !tooLong_; }

ReplayOutcome PlayRules::outcome() const {
    ReplayOutcome o;
    o.won = won_;
    if (setup_.mode == GameMode::Stage) {
        o.grade = grade_;
        o.clearSeconds = clearSeconds_;
        o.clearTime = clearSecondsExact_;
    } else if (setup_.mode == GameMode::Dark) {
        o.grade = won_ ? points_ : 0;
        o.moves = moveCount_;
    } else {
        o.clearTime = timeAttackClock_;
    }
    o.torchesUsed = torchesUsed_;
    o.flashUsed = !flashUnused_;
    o.hintsUsed = hintsUsed_;
    o.continues = continues_;
    return o;
}

Replay PlayRules::replay() const {
    Replay r;
    r.gameVersion = replayGameVersion();
    r.mode = setup_.mode;
    r.level = setup_.level;
    r.darkStage = setup_.mode == GameMode::Dark ? setup_.darkStage : 0;
    r.startAtFinish = setup_.startAtFinish;
    r.levelChecksum = levelChecksum_;
    r.frameTimes = frameTimes_;
    r.inputs = inputs_;
    r.outcome = outcome();
    return r;
}
