// The logic-only frame of a stage game (the engine's no-draw mode, as the
// headless tests run), at level 1 (10 x 13 cells) and level 1000 (37 x 49,
// about 3,600 wall sprites), with the figure running along the route:
//
//   BM_LogicFrame/1, /1000   one frame of the whole game as the director runs
//                            it without drawing: input, the play scene's
//                            update with its rules, timers, actions, and the
//                            walk over the scene that drawing would be
//   BM_GameLogic/1, /1000    the same frame's timers and actions alone: the
//                            play scene's update, its rules and the figure
//   BM_StillLogic/2, /1000   the same with the figure standing still and the
//                            clock running: the very same work on either maze
//   BM_RulesFrame/1, /1000   the rules alone advancing a frame (PlayRules)
//
// The frame of level 1000 is meant to cost what the frame of level 1 does:
// nothing a frame's logic does walks the walls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Ref.h"
#include "game/maze/Maze.h"
#include "game/play/GameScene.h"
#include "game/play/PlayStart.h"
#include "game/progress/PlayerInfo.h"
#include "game/rules/PlayRules.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// The move the route asks for from each cell (0 off the route), looked up
// in a table made once, so that choosing a move costs the same on any maze.
struct RouteMoves {
    explicit RouteMoves(const Maze& maze) : across(maze.cellsAcross), moves(std::size_t(maze.cellCount()), 0) {
        for (int k = 0; k < maze.routeStack.size(); ++k) {
            const MazeCell& c = maze.routeStack.at(k);
            moves[std::size_t(c.cellY * across + c.cellX)] = c.routeStep;
        }
    }
    int at(int x, int y) const { return moves[std::size_t(y * across + x)]; }
    int across;
    std::vector<int> moves;
};

// The game launched without drawing, a stage game of `level` on screen past
// its start.
struct LogicGame {
    BenchGame game;
    GameScene* scene = nullptr;

    bool up(int level) {
        if (!game.launch("lumivale-logic-bench", false)) return false;
        PlayerInfo::getInstance()->setControlPopup();
        PlayerInfo::getInstance()->setSound(false);
        return next(level);
    }
    // A frame, with a key towards the route's next cell whenever the figure
    // stands still: the director's whole step, or its timers and actions.
    void frame(bool wholeStep, bool moving = true) {
        const Character* c = scene->getPlayerCell();
        if (moving && c->movable) {
            static const lv::KeyCode keys[5] = {lv::KeyCode::None, lv::KeyCode::Up, lv::KeyCode::Left,
                                                lv::KeyCode::Down, lv::KeyCode::Right};
            if (const int move = route->at(c->cellX, c->cellY)) scene->onKeyReleased(keys[move], &release_);
        }
        lv::Director& d = lv::Director::instance();
        if (wholeStep) {
            d.step(kFrame);
        } else {
            d.getScheduler().update(kFrame);
            d.getActionManager().update(kFrame);
            lv::AutoreleasePool::instance().drain();
        }
    }
    // A stage game of `level` past its start; a clear ends the game, and a
    // new one carries on.
    bool next(int level) {
        scene = nullptr;
        if (!PlayStart::startStageGame(level)) return false;
        auto& d = lv::Director::instance();
        for (int i = 0; i < 90; ++i) d.step(kFrame);
        for (lv::Node* child : d.getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        if (scene) route = std::make_unique<RouteMoves>(scene->maze());
        return scene != nullptr;
    }
    void down() { game.shutDown(); }

    std::unique_ptr<RouteMoves> route;
    lv::Event release_{lv::Event::Type::Keyboard};
};

void logicFrames(benchmark::State& state, bool wholeStep, bool moving = true) {
    LogicGame game;
    const int level = int(state.range(0));
    if (!game.up(level)) {
        game.down();
        return state.SkipWithError("the stage game did not start");
    }
    for (auto _ : state) {
        game.frame(wholeStep, moving);
        if (GameManager::getInstance()->isFinishGame()) {
            state.PauseTiming();
            game.next(level);
            state.ResumeTiming();
        }
    }
    state.counters["walls"] = game.scene->getWallSpriteCount();
    game.down();
}

void BM_LogicFrame(benchmark::State& state) { logicFrames(state, true); }
BENCHMARK(BM_LogicFrame)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_GameLogic(benchmark::State& state) { logicFrames(state, false); }
BENCHMARK(BM_GameLogic)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_StillLogic(benchmark::State& state) { logicFrames(state, false, false); }
BENCHMARK(BM_StillLogic)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RulesFrame(benchmark::State& state) {
    const int level = int(state.range(0));
    PlaySetup setup;
    setup.level = level;
    const std::vector<std::uint8_t> bytes = lv::Files::instance().readAll(levelResourcePath(level));
    if (bytes.empty()) return state.SkipWithError("no level file");
    auto rules = std::make_unique<PlayRules>(setup, bytes);
    const RouteMoves route(rules->maze());
    for (auto _ : state) {
        const Character& c = rules->player();
        if (c.movable) rules->move(route.at(c.cellX, c.cellY));
        rules->advance(kFrame);
        if (rules->isFinished()) {
            state.PauseTiming();
            rules = std::make_unique<PlayRules>(setup, bytes);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RulesFrame)->Arg(1)->Arg(1000)->Unit(benchmark::kNanosecond)->MinTime(1.0);

}  // namespace
