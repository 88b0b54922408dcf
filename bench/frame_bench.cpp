// The cost of the scene graph: one headless frame of the largest maze's
// 7,500 wall sprites in a sprite batch plus 200 loose sprites that turn every
// frame, updated and drawn through the director, side by side with a plain
// GLES2 loop that uploads the same quads and draws them in one call. Both
// wait for the GPU at the end of the frame, as presenting it would.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/HeadlessWindow.h"
#include "bench/MazeWalls.h"
#include "bench/PlainQuadLoop.h"
#include "engine/Director.h"

namespace {

void BM_SceneGraphFrame(benchmark::State& state) {
    if (!openDesignWindow()) return state.SkipWithError("no headless window");
    lv::Director::instance().reset();
    auto* batch = lv::SpriteBatch::create("white.png", kMazeWalls);
    if (!batch->getTexture())
        batch = lv::SpriteBatch::createWithTexture(lv::TextureCache::instance().white(), kMazeWalls);
    measureSceneFrames(state, mazeFrameScene(batch));
}
BENCHMARK(BM_SceneGraphFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PlainGLES2Frame(benchmark::State& state) {
    if (!openDesignWindow()) return state.SkipWithError("no headless window");
    std::vector<lv::Vertex> vertices;
    for (const MazeWall& w : mazeWalls())
        addQuad(vertices, w.x - w.w / 2, w.y - w.h / 2, w.x + w.w / 2, w.y + w.h / 2, {120, 80, 25, 255});
    for (int i = 0; i < kLooseSprites; ++i) {
        lv::Vec2 p = loosePosition(i);
        addQuad(vertices, p.x - 4, p.y - 4, p.x + 4, p.y + 4, {255, 122, 33, 255});
    }
    PlainQuadLoop loop(std::move(vertices), PlainQuadLoop::Texture::White);
    loop.measureFrames(state);
}
BENCHMARK(BM_PlainGLES2Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
