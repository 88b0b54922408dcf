// The cost of the darkness: a frame of 7,500 wall sprites with and without a
// full-screen render texture that is cleared, has five soft lights and a
// path mask cut into its alpha, and is drawn over the walls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/HeadlessWindow.h"
#include "bench/MazeWalls.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "engine/Window.h"

namespace {

// Here x and y are the bottom left corner, not the centre as in MazeWall.
lv::Quad rectQuad(float x, float y, float w, float h, lv::Color4B c) {
    lv::Quad q;
    q.bl = {x, y, 0, 1, c};
    q.br = {x + w, y, 1, 1, c};
    q.tl = {x, y + h, 0, 0, c};
    q.tr = {x + w, y + h, 1, 0, c};
    return q;
}

// A white square whose alpha falls evenly from the centre to 0 at the rim. With size 128 the
// radius is 64, so 32 texels out d is 0.5 and alpha 127. The caller releases the texture.
lv::Texture* softDisc(int size) {
    std::vector<uint8_t> px(size_t(size) * size * 4, 255);
    float r = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half measures from the texel's middle. In the corners d passes 1, and the test
            // below keeps a negative number out of the cast to a byte.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            px[(size_t(y) * size + x) * 4 + 3] = uint8_t(d >= 1 ? 0 : (1 - d) * 255);
        }
    return lv::Texture::fromRGBA(px.data(), size, size);
}

void drawWalls(lv::Renderer& r) {
    // Built on the first call and kept, so later frames pay for the drawing alone.
    static const std::vector<MazeWall> walls = mazeWalls();
    lv::Texture* white = lv::TextureCache::instance().white();
    const lv::Color4B colour{kMazeWallColour.r, kMazeWallColour.g, kMazeWallColour.b, 255};
    for (const MazeWall& w : walls)
        r.drawQuad(white, rectQuad(w.x - w.w / 2, w.y - w.h / 2, w.w, w.h, colour), lv::BlendFunc::alpha());
}

void BM_WallsOnly(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    auto& r = lv::Renderer::instance();
    for (auto _ : state) {
        r.beginFrame();
        drawWalls(r);
        r.endFrame();
        std::vector<uint8_t> px;
        int w, h;
        r.readPixels(px, w, h);  // wait for the frame, as presenting would
    }
}

// Each frame draws the walls, fills an off-screen target with nearly opaque black, thins that
// black where the lights are, and lays the result over the walls.
void BM_WallsInTheDark(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    auto& r = lv::Renderer::instance();
    lv::RenderTarget* dark = lv::RenderTarget::create(480, 800);
    lv::RenderTarget* path = lv::RenderTarget::create(480, 800);
    lv::Texture* light = softDisc(128);
    // The mask is empty, so cutting with it changes nothing, but each frame still pays for its
    // full-screen blend.
    path->clear({0, 0, 0, 0});
    // The target keeps its value times (1 - source alpha): darkness of 0.9 under a light of alpha
    // 0.5 becomes 0.45, and a source alpha of 0 leaves it as it was.
    const lv::BlendFunc cut{lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha};
    for (auto _ : state) {
        r.beginFrame();
        drawWalls(r);
        dark->clear({0, 0, 0, 0.9f});
        r.pushTarget(dark);
        // Only alpha is written, so the lights change how opaque the black is and never its
        // colour.
        r.setColorMask(false, false, false, true);
        // The left edges run from 40 to 360 in steps of 80 and each light is 120 wide, so
        // neighbours overlap by 40 and their cuts multiply there.
        for (int i = 0; i < 5; ++i) {
            r.drawQuad(light, rectQuad(40.f + i * 80, 300, 120, 120, {}), cut);
        }
        r.drawQuad(path->texture(), rectQuad(0, 0, 480, 800, {}), cut);
        // Colour writing has to be back before the full-screen quad below and the next frame's
        // walls, which would otherwise change alpha alone.
        r.setColorMask(true, true, true, true);
        r.popTarget();
        r.flush();
        r.drawQuad(dark->texture(), rectQuad(0, 0, 480, 800, {}), lv::BlendFunc::alpha());
        r.endFrame();
        std::vector<uint8_t> px;
        int w, h;
        r.readPixels(px, w, h);
    }
    light->release();
    path->release();
    dark->release();
}

// The same frames built from nodes, the way the play scene builds them: a
// batch of wall sprites, and in the dark a render texture cleared every
// frame with the lights and the path mask drawn into it.
struct MazeScene {
    // The members hold their own references, so the nodes outlive the draining of the autorelease
    // pool.
    lv::RefPtr<lv::Scene> scene;
    // Both stay null in a scene built without the dark, and frame() tests darkness to tell the two
    // kinds apart.
    lv::RefPtr<lv::RenderTexture> darkness, wayMask;
    // Not children of the scene: frame() draws them into the darkness itself.
    std::vector<lv::RefPtr<lv::Sprite>> lights;

    explicit MazeScene(bool dark) {
        scene = lv::Scene::create();
        auto* walls = lv::SpriteBatch::createWithTexture(lv::TextureCache::instance().white(), kMazeWalls);
        scene->addChild(walls, 1);
        for (const MazeWall& w : mazeWalls()) {
            auto* wall = lv::Sprite::createWithTexture(lv::TextureCache::instance().white());
            wall->setScale(w.w, w.h);
            wall->setColor(kMazeWallColour);
            wall->setPosition(w.x, w.y);
            walls->addChild(wall);
        }
        if (!dark) return;
        darkness = lv::RenderTexture::create(480, 800);
        darkness->setPosition(240, 400);
        scene->addChild(darkness.get(), 1, 10000);
        wayMask = lv::RenderTexture::create(480, 800);
        wayMask->setPosition(240, 400);
        scene->addChild(wayMask.get(), -50);
        wayMask->clear({0, 0, 0, 0});
        lv::Texture* disc = softDisc(128);
        for (int i = 0; i < 5; ++i) {
            lv::RefPtr<lv::Sprite> light(lv::Sprite::createWithTexture(disc));
            light->setBlendFunc({lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha});
            light->setPosition(100.f + i * 70, 300 + i * 50.f);
            lights.push_back(light);
        }
        disc->release();
        // By now the scene, both textures and the lights are held by members. A plain scene has
        // returned earlier, so the benchmarks drain the pool once more after building.
        lv::AutoreleasePool::instance().drain();
    }

    // The darkness is redrawn before beginFrame(), so its texture is finished when visit() reaches
    // its node. Reading the pixels back at the end makes the time include the GPU's work.
    void frame() {
        auto& r = lv::Renderer::instance();
        if (darkness) {
            darkness->clear({0, 0, 0, 0.9f});
            darkness->begin();
            r.setColorMask(false, false, false, true);
            for (auto& l : lights) darkness->drawNode(l.get());
            // With this blend the mask cuts into the darkness as the lights do, instead of being
            // painted over it.
            wayMask->getSprite()->setBlendFunc({lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha});
            darkness->drawNode(wayMask.get());
            // Undone before the scene is visited, since the walls need their colours written.
            r.setColorMask(true, true, true, true);
            darkness->end();
        }
        r.beginFrame();
        scene->visit(r, lv::Affine::identity(), true);
        r.endFrame();
        std::vector<uint8_t> px;
        int w, h;
        r.readPixels(px, w, h);
    }
};

// Argument 0 times the plain scene and 1 the dark one; building it stays outside the timed loop.
void BM_MazeScene(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    MazeScene maze(state.range(0) != 0);
    lv::AutoreleasePool::instance().drain();
    for (auto _ : state) maze.frame();
}
BENCHMARK(BM_MazeScene)->Arg(0)->Arg(1)->ArgName("dark")->Unit(benchmark::kMillisecond);

// Both frames alternately in one loop, so that a busy machine slows both
// alike: the ratio is the figure to hold under 1.5.
void BM_DarknessCost(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    MazeScene plain(false), dark(true);
    lv::AutoreleasePool::instance().drain();
    using Clock = std::chrono::steady_clock;
    // The benchmark's own time covers a plain and a dark frame together, so each kind is summed
    // apart for the counters.
    double plainSeconds = 0, darkSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        plain.frame();
        auto t1 = Clock::now();
        dark.frame();
        auto t2 = Clock::now();
        plainSeconds += std::chrono::duration<double>(t1 - t0).count();
        darkSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The sums are in seconds over all iterations: 3 s in 1,000 iterations gives 3 ms a frame.
    // Frames of 2 ms plain and 2.8 ms dark give a ratio of 1.4.
    double n = double(state.iterations());
    state.counters["plain_ms"] = plainSeconds / n * 1000;
    state.counters["dark_ms"] = darkSeconds / n * 1000;
    state.counters["ratio"] = plainSeconds > 0 ? darkSeconds / plainSeconds : 0;
}
BENCHMARK(BM_DarknessCost)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK(BM_WallsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallsInTheDark)->Unit(benchmark::kMillisecond);

}  // namespace
