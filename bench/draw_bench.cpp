// Drawing only what changed, side by side in one run (wall time per frame,
// each frame waiting for the GPU as presenting would):
//
//   BM_StageFrame            a frame of stage 1000 as it runs (the figure
//                            pulses, so every frame is drawn; the board of
//                            background and 3,600 walls is one cached quad)
//   BM_StageFrameAt/N        the same frame N seconds into the game, up to
//                            the end of its 180 s: the cost stays flat
//   BM_PlainWallQuads        a plain GLES2 loop drawing that stage's wall
//                            quads in one call: the yardstick of the frame
//   BM_DarkFrame/0           dark stage 600 in full darkness, the figure still
//   BM_DarkFrame/1           the same while the figure runs (its light moves:
//                            the darkness is drawn again every frame)
//   BM_HintFrames/0          stage 1000 frames 7 s into the game without a hint...
//   BM_HintFrames/1          ...and with the hint's route blinking then
//   BM_LogicFrame/1, /2, /1000  frames of stages 1 (the tutorial, no clock),
//                            2 (the smallest timed maze) and 1000 without a
//                            GL context (logic tests and tools). A logic
//                            frame must not cost more on a larger maze: set
//                            level 1000 beside level 2, the same game on the
//                            smallest maze. Level 1 is another game (no clock
//                            ticking, no bar draining, no star marks, a guide
//                            hand instead), cheaper whatever the maze
//
// Every frame before the timed ones is finished as the game's loop finishes
// it (stepFinished): frames left queued in the driver would be paid for by
// the first timed frames, which made frames late in a game look slower
// than early ones when they were not (3.4 ms at 60 s against 2.5 ms at 2 s
// in one run, 2.5 ms at both once finished). The counters say how many of
// the timed frames were drawn and with how many quads. Run on one core and
// on two by pinning the process and llvmpipe's threads:
// LP_NUM_THREADS=1 taskset -c 0 bench/draw_bench, and the same with 2 and
// -c 0,1.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "bench/BenchGame.h"
#include "bench/HeadlessWindow.h"
#include "bench/PlainQuadLoop.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "game/play/DarkLayer.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/play/PlayStart.h"
#include "game/progress/PlayerInfo.h"

namespace {

constexpr float kFrame = 1.0f / 60;

enum class Mode { Stage, Dark };

// The game launched headless (or with no GL context) with a game on screen,
// `seconds` into it.
struct Game : BenchGame {
    GameScene* scene = nullptr;

    bool up(Mode mode, int level, float seconds, bool draw = true) {
        if (!launch("lumivale-draw-bench", draw)) return false;
        PlayerInfo::getInstance()->setControlPopup();
        const bool started = mode == Mode::Stage ? PlayStart::startStageGame(level) : PlayStart::startDarkGame(level);
        if (!started) return false;
        steps(seconds);
        for (lv::Node* child : lv::Director::instance().getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        return scene != nullptr;
    }
    static void steps(float seconds) { stepFinished(int(seconds * 60 + 0.5f), kFrame); }
};

// Steps the timed frames, counting those drawn and the quads of the last.
void timeFrames(benchmark::State& state, const std::function<void()>& beforeEach = {}) {
    auto& d = lv::Director::instance();
    auto& r = lv::Renderer::instance();
    long drawn = 0, frames = 0;
    for (auto _ : state) {
        if (beforeEach) beforeEach();
        d.step(kFrame);
        glFinish();
        drawn += d.wasFrameDrawn() ? 1 : 0;
        ++frames;
    }
    state.counters["drawn"] = double(drawn) / double(std::max(1L, frames));
    state.counters["quads"] = r.quadCount();
    state.counters["draw_calls"] = r.drawCalls();
}

void BM_StageFrame(benchmark::State& state) {
    Game game;
    if (!game.up(Mode::Stage, 1000, 1.5f)) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    timeFrames(state);
    state.counters["walls"] = game.scene->getWallSpriteCount();
    game.shutDown();
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_StageFrameAt(benchmark::State& state) {
    Game game;
    if (!game.up(Mode::Stage, 1000, float(state.range(0)))) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    timeFrames(state);
    game.shutDown();
}
BENCHMARK(BM_StageFrameAt)
    ->Arg(2)
    ->Arg(12)
    ->Arg(60)
    ->Arg(170)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(300);

void BM_PlainWallQuads(benchmark::State& state) {
    std::vector<lv::Vertex> vertices;
    {
        Game game;
        if (!game.up(Mode::Stage, 1000, kFrame)) {
            game.shutDown();
            return state.SkipWithError("the stage game did not start");
        }
        vertices = wallQuadsOf(game.scene);
        game.shutDown();
    }
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    PlainQuadLoop loop(std::move(vertices), PlainQuadLoop::Texture::White);
    loop.measureFrames(state);
}
BENCHMARK(BM_PlainWallQuads)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_DarkFrame(benchmark::State& state) {
    Game game;
    // Full darkness 1.2 s + 4 s after the start.
    if (!game.up(Mode::Dark, 600, 6.0f)) {
        game.shutDown();
        return state.SkipWithError("the dark game did not start");
    }
    lv::Sprite* figure = game.scene->getPlayerFigure();
    const lv::Vec2 home = figure->getPosition();
    long frame = 0;
    const bool running = state.range(0) != 0;
    // Running: the figure goes a unit a frame to and fro along its corridor,
    // as fast as the fastest run.
    DarkLayer* dark = game.scene->getDarkLayer();
    const long redrawsBefore = dark ? dark->redrawCount() : 0;
    timeFrames(state, [&] {
        if (!running) return;
        ++frame;
        figure->setPosition(home.x + float(frame % 8), home.y);
    });
    if (dark) {
        state.counters["dark_redraws"] = double(dark->redrawCount() - redrawsBefore) / double(state.iterations());
        state.counters["plain_share"] = dark->plainShare();
    }
    game.shutDown();
}
BENCHMARK(BM_DarkFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_HintFrames(benchmark::State& state) {
    Game game;
    if (!game.up(Mode::Stage, 1000, 1.5f)) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    if (state.range(0) != 0) {
        PlayerInfo::getInstance()->setSearchItem(5);
        game.scene->useHint();
    }
    // Fade in 0.3 s and 5 s on show: then the route blinks for 3 s. Without
    // the hint, the frames at the same time of the game.
    Game::steps(5.4f);
    // 170 frames stay inside the blink.
    timeFrames(state);
    game.shutDown();
}
BENCHMARK(BM_HintFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(170)->Repetitions(5);

void BM_LogicFrame(benchmark::State& state) {
    Game game;
    if (!game.up(Mode::Stage, int(state.range(0)), 1.5f, false)) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    auto& d = lv::Director::instance();
    for (auto _ : state) d.step(kFrame);
    state.counters["walls"] = game.scene->getWallSpriteCount();
    game.shutDown();
}
BENCHMARK(BM_LogicFrame)->Arg(1)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
