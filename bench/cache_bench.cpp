// What the render cache saves: one headless frame of the largest maze's
// 7,500 wall sprites in a sprite batch plus 200 loose sprites that turn every
// frame, with the batch drawn directly (0) and shown from its cache (1).
// Compare with BM_PlainGLES2Frame in frame_bench, the same quads in one call.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "HeadlessWindow.h"

namespace {

constexpr int kWalls = 7500;
constexpr int kLoose = 200;

void BM_WallsFrame(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    auto& w = lv::Window::instance();
    auto& d = lv::Director::instance();
    d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
    d.setFrameSize(static_cast<float>(w.pixelWidth()), static_cast<float>(w.pixelHeight()));
    d.reset();
    auto* scene = lv::Scene::create();
    lv::Texture* white = lv::TextureCache::instance().white();
    auto* batch = lv::SpriteBatch::createWithTexture(white, kWalls);
    scene->addChild(batch, 1);
    // The 37 x 49 maze of 13-unit cells, four walls a cell.
    for (int i = 0; i < kWalls; ++i) {
        int cell = (i / 4) % (37 * 49);
        float cx = (cell % 37) * 13.f + 6.5f, cy = (cell / 37) * 13.f + 6.5f;
        auto* s = lv::Sprite::createWithTexture(white);
        bool across = i % 4 < 2;
        s->setScale(across ? 15 : 2, across ? 2 : 15);
        float off = i % 2 ? 6.5f : -6.5f;
        s->setPosition(across ? cx : cx + off, across ? cy + off : cy);
        s->setColor({120, 80, 25});
        batch->addChild(s);
    }
    for (int i = 0; i < kLoose; ++i) {
        auto* s = lv::Sprite::createSolid({8, 8}, {255, 122, 33});
        s->setPosition(20.f + (i % 20) * 22.f, 100.f + (i / 20) * 60.f);
        s->runAction(lv::RepeatForever::create(lv::RotateBy::create(1.0f, 360)));
        scene->addChild(s, 2);
    }
    batch->setRenderCache(state.range(0) != 0);
    d.runWithScene(scene);
    d.step(1.0f / 60);   // the first frame builds every quad (and the cache)
    auto& r = lv::Renderer::instance();
    for (auto _ : state) {
        d.step(1.0f / 60);
        glFinish();
    }
    state.counters["quads"] = r.quadCount();
    state.counters["draw_calls"] = r.drawCalls();
    d.reset();
}
BENCHMARK(BM_WallsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
