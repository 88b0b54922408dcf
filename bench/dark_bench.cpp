// The cost of the darkness: a frame of 7,500 wall sprites with and without a
// full-screen render texture that is cleared, has five soft lights and a
// path mask cut into its alpha, and is drawn over the walls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Window.h"

namespace {

bool openWindow() {
    auto& w = lv::Window::instance();
    if (w.isOpen()) return true;
    lv::WindowOptions o;
    o.headless = true;
    std::string err;
    if (!w.open(o, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return false;
    }
    return true;
}

lv::Quad rectQuad(float x, float y, float w, float h, lv::Color4B c) {
    lv::Quad q;
    q.bl = {x, y, 0, 1, c};
    q.br = {x + w, y, 1, 1, c};
    q.tl = {x, y + h, 0, 0, c};
    q.tr = {x + w, y + h, 1, 0, c};
    return q;
}

lv::Texture* softDisc(int size) {
    std::vector<uint8_t> px(size_t(size) * size * 4, 255);
    float r = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            px[(size_t(y) * size + x) * 4 + 3] = uint8_t(d >= 1 ? 0 : (1 - d) * 255);
        }
    return lv::Texture::fromRGBA(px.data(), size, size);
}

void drawWalls(lv::Renderer& r) {
    lv::Texture* white = lv::TextureCache::instance().white();
    const lv::Color4B wall{120, 80, 25, 255};
    // 37 x 49 cells of 13 units with all four walls (each inner wall drawn
    // twice, once by each cell), as the largest maze does.
    int n = 0;
    for (int y = 0; n < 7500; y = (y + 1) % 49)
        for (int x = 0; x < 37 && n < 7500; ++x, n += 4) {
            float cx = x * 13.f + 6.5f, cy = y * 13.f + 6.5f;
            r.drawQuad(white, rectQuad(cx - 7.5f, cy + 5.5f, 15, 2, wall), lv::BlendFunc::alpha());
            r.drawQuad(white, rectQuad(cx - 7.5f, cy - 7.5f, 15, 2, wall), lv::BlendFunc::alpha());
            r.drawQuad(white, rectQuad(cx - 7.5f, cy - 7.5f, 2, 15, wall), lv::BlendFunc::alpha());
            r.drawQuad(white, rectQuad(cx + 5.5f, cy - 7.5f, 2, 15, wall), lv::BlendFunc::alpha());
        }
}

void BM_WallsOnly(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no headless window");
    auto& r = lv::Renderer::instance();
    for (auto _ : state) {
        r.beginFrame();
        drawWalls(r);
        r.endFrame();
        std::vector<uint8_t> px;
        int w, h;
        r.readPixels(px, w, h);   // wait for the frame, as presenting would
    }
}

void BM_WallsInTheDark(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no headless window");
    auto& r = lv::Renderer::instance();
    lv::RenderTarget* dark = lv::RenderTarget::create(480, 800);
    lv::RenderTarget* path = lv::RenderTarget::create(480, 800);
    lv::Texture* light = softDisc(128);
    path->clear({0, 0, 0, 0});
    const lv::BlendFunc cut{lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha};
    for (auto _ : state) {
        r.beginFrame();
        drawWalls(r);
        dark->clear({0, 0, 0, 0.9f});
        r.pushTarget(dark);
        r.setColorMask(false, false, false, true);
        for (int i = 0; i < 5; ++i) {
            r.drawQuad(light, rectQuad(40.f + i * 80, 300, 120, 120, {}), cut);
        }
        r.drawQuad(path->texture(), rectQuad(0, 0, 480, 800, {}), cut);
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

BENCHMARK(BM_WallsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WallsInTheDark)->Unit(benchmark::kMillisecond);

}  // namespace
