// What the render cache saves: one headless frame of the largest maze's
// 7,500 wall sprites in a sprite batch plus 200 loose sprites that turn every
// frame, with the batch drawn directly (0) and shown from its cache (1).
// Compare with BM_PlainGLES2Frame in frame_bench, the same quads in one call.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench/HeadlessWindow.h"
#include "bench/MazeWalls.h"
#include "engine/Director.h"

namespace {

void BM_WallsFrame(benchmark::State& state) {
    if (!openDesignWindow()) return state.SkipWithError("no headless window");
    lv::Director::instance().reset();
    auto* batch = lv::SpriteBatch::createWithTexture(lv::TextureCache::instance().white(), kMazeWalls);
    lv::Scene* scene = mazeFrameScene(batch);
    batch->setRenderCache(state.range(0) != 0);
    measureSceneFrames(state, scene);
}
BENCHMARK(BM_WallsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
