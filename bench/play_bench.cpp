// The play scene of the heaviest stage, level 1000 (37 x 49 cells, about
// 3,600 wall sprites plus the HUD, the figure and its trail):
//
//   BM_StageFrame/1    one headless frame, update and draw, as the game runs it
//                      (background and walls drawn from their render cache)
//   BM_StageFrame/0    the same with the background and walls drawn directly
//   BM_PlainWallQuads  a plain GLES2 loop drawing the same wall quads in one call
//   BM_BuildMaze       reading the level, finding its route and building its
//                      walls, as the scene does when it is built
//   BM_BuildStageScene the whole scene: the maze, the HUD, the figure, the
//                      start effect and the notices to the platform layer
//                      (pictures already loaded)
//
// Both frame loops wait for the GPU at the end of the frame, as presenting
// it would. The game runs on the desktop platform layer in a fresh data
// folder, with the control-type question already answered.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/BenchGame.h"
#include "bench/HeadlessWindow.h"
#include "bench/PlainQuadLoop.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/play/PlayStart.h"
#include "game/progress/PlayerInfo.h"

namespace {

constexpr int kLevel = 1000;
constexpr float kFrame = 1.0f / 60;

// The game launched headless with a stage game of kLevel on screen, past
// its start effect.
struct StageGame : BenchGame {
    GameScene* scene = nullptr;

    bool up() {
        if (!launch("lumivale-play-bench")) return false;
        PlayerInfo::getInstance()->setControlPopup();
        if (!PlayStart::startStageGame(kLevel)) return false;
        auto& d = lv::Director::instance();
        stepFinished(90);  // past the start effect
        for (lv::Node* child : d.getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        return scene != nullptr;
    }
};

void BM_StageFrame(benchmark::State& state) {
    StageGame game;
    if (!game.up()) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    auto& d = lv::Director::instance();
    auto& r = lv::Renderer::instance();
    game.scene->getMazeBoard()->setRenderCache(state.range(0) != 0);
    stepFinished(1);  // builds the cache
    for (auto _ : state) {
        d.step(kFrame);
        glFinish();
    }
    state.counters["walls"] = game.scene->getWallSpriteCount();
    state.counters["quads"] = r.quadCount();
    state.counters["draw_calls"] = r.drawCalls();
    game.shutDown();
}
BENCHMARK(BM_StageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainWallQuads(benchmark::State& state) {
    // The very quads of the scene's wall batch (margins included).
    std::vector<lv::Vertex> vertices;
    {
        StageGame game;
        if (!game.up()) {
            game.shutDown();
            return state.SkipWithError("the stage game did not start");
        }
        vertices = wallQuadsOf(game.scene);
        game.shutDown();
    }
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");

    PlainQuadLoop loop(std::move(vertices), PlainQuadLoop::Texture::White);
    loop.measureFrames(state);
    state.counters["draw_calls"] = 1;
}
BENCHMARK(BM_PlainWallQuads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BuildMaze(benchmark::State& state) {
    StageGame game;
    if (!game.up()) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    lv::SpriteBatch* walls = game.scene->getWallBatch();
    for (auto _ : state) {
        state.PauseTiming();
        walls->removeAllChildren();
        lv::AutoreleasePool::instance().drain();
        state.ResumeTiming();
        game.scene->loadMaze();
        game.scene->drawMaze();
    }
    state.counters["walls"] = game.scene->getWallSpriteCount();
    state.counters["route"] = game.scene->maze().routeLength;
    game.shutDown();
}
BENCHMARK(BM_BuildMaze)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BuildStageScene(benchmark::State& state) {
    StageGame game;
    if (!game.up()) {
        game.shutDown();
        return state.SkipWithError("the stage game did not start");
    }
    GameManager::getInstance()->setCurrentLevel(kLevel);
    // Starting the music is the audio device's cost, not the scene's.
    PlayerInfo::getInstance()->setSound(false);
    int walls = 0;
    for (auto _ : state) {
        lv::RefPtr<GameScene> scene(GameScene::create());
        walls = scene->getWallSpriteCount();
        state.PauseTiming();
        scene.reset();
        lv::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["walls"] = walls;
    game.shutDown();
}
BENCHMARK(BM_BuildStageScene)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
