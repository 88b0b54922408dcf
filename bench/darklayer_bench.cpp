// A frame of the darkest play: the largest maze (37 x 49 cells of 13 units,
// 7,500 wall sprites in a batch drawn from its render cache) under the
// DarkLayer with every light of a single-player game (the figure, the goal
// gate, three torches) and a walked path of 600 cells, updated and drawn as
// the play scene does, side by side with a plain GLES2 loop that draws the
// same wall quads and the lights' quads in one call. Both wait for the GPU.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/HeadlessWindow.h"
#include "bench/MazeWalls.h"
#include "bench/PlainQuadLoop.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "game/play/DarkLayer.h"

namespace {

constexpr int kWalked = 600;
constexpr int kCell = 13;

// A path that snakes through the maze, cell centre by cell centre.
lv::Vec2 walkedCell(int i) {
    int row = i / 37, col = i % 37;
    if (row % 2) col = 36 - col;
    return {col * 13.f + 6.5f, row * 13.f + 6.5f};
}

void BM_DarkPlayFrame(benchmark::State& state) {
    if (!openDesignWindow()) return state.SkipWithError("no headless window");
    if (!lv::TextureCache::instance().get("mask.png"))
        return state.SkipWithError("no light picture: run from the build tree");
    auto& d = lv::Director::instance();
    d.reset();
    auto* scene = lv::Scene::create();
    auto* play = lv::Node::create();
    scene->addChild(play);
    lv::Texture* white = lv::TextureCache::instance().white();
    auto* batch = lv::SpriteBatch::createWithTexture(white, kMazeWalls);
    for (const MazeWall& q : mazeWalls()) {
        auto* s = lv::Sprite::createWithTexture(white);
        s->setScale(q.w, q.h);
        s->setPosition(q.x, q.y);
        s->setColor(kMazeWallColour);
        batch->addChild(s);
    }
    batch->setRenderCache(true);
    play->addChild(batch, 0);
    DarkLayer* dark = DarkLayer::create(kCell, false);
    play->addChild(dark, 1);
    dark->setGoalGate({460, 620});
    for (int i = 0; i < DarkLayer::kTorches; ++i) dark->setTorch(i, {80.f + 150 * i, 300});
    for (int i = 0; i < kWalked; ++i) dark->setWayMask(walkedCell(i));
    dark->setDarkFadeIn(0);
    int frame = 0, darkDraws = 0, darkQuads = 0;
    auto& r = lv::Renderer::instance();
    play->schedule(
        [&](float dt) {
            // The figure runs along its path, a cell every few frames.
            dark->setPlayerPosition(walkedCell((frame++ / 6) % kWalked));
            // Drawn in the update, before the frame's own count starts.
            const int calls = r.drawCalls(), quads = r.quadCount();
            dark->drawDark(dt);
            darkDraws = r.drawCalls() - calls;
            darkQuads = r.quadCount() - quads;
        },
        0, "dark");
    d.runWithScene(scene);
    stepFinished(300);  // fully dark, caches built
    for (auto _ : state) {
        d.step(1.0f / 60);
        glFinish();
    }
    state.counters["draw_calls"] = r.drawCalls() + darkDraws;
    state.counters["quads"] = r.quadCount() + darkQuads;
    d.reset();
}
BENCHMARK(BM_DarkPlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A quad of centre (x, y) and size w x h.
void addCentred(std::vector<lv::Vertex>& v, float x, float y, float w, float h, lv::Color4B c) {
    addQuad(v, x - w / 2, y - h / 2, x + w / 2, y + h / 2, c);
}

// The same walls, the five lights (as 269- and 109-unit squares) and the
// darkness texture's full-screen quad, in one call.
void BM_PlainDarkQuads(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    std::vector<lv::Vertex> vertices;
    for (const MazeWall& q : mazeWalls()) addCentred(vertices, q.x, q.y, q.w, q.h, {120, 80, 25, 255});
    const lv::Color4B light{255, 255, 255, 128};
    addCentred(vertices, 240, 400, 269, 269, light);
    addCentred(vertices, 460, 620, 109, 109, light);
    for (int i = 0; i < 3; ++i) addCentred(vertices, 80.f + 150 * i, 300, 198, 198, light);
    addCentred(vertices, 240, 400, 480, 800, {0, 0, 0, 200});
    PlainQuadLoop loop(std::move(vertices), PlainQuadLoop::Texture::White);
    loop.measureFrames(state);
}
BENCHMARK(BM_PlainDarkQuads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
