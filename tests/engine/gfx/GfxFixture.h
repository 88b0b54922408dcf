// A headless window shared by the drawing tests, and helpers to draw plain
// quads and read pixels back at design coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Window.h"

namespace lvtest {

// Takes over the reference a create() or fromRGBA() hands out.
template <class T>
lv::RefPtr<T> adopt(T* p) {
    lv::RefPtr<T> held(p);
    if (p) p->release();
    return held;
}

inline bool openHeadlessWindow() {
    auto& w = lv::Window::instance();
    if (w.isOpen() && lv::Renderer::instance().hasContext()) return true;
    lv::WindowOptions o;
    o.headless = true;
    std::string err;
    if (!w.open(o, &err)) {
        ADD_FAILURE() << "headless window: " << err;
        return false;
    }
    lv::Renderer::instance().setViewport(w.pixelWidth(), w.pixelHeight(), {480, 800});
    return true;
}

// An axis-aligned quad over (x, y, w, h) showing the whole texture.
inline lv::Quad rectQuad(float x, float y, float w, float h, lv::Color4B c = {}) {
    lv::Quad q;
    q.bl = {x, y, 0, 1, c};
    q.br = {x + w, y, 1, 1, c};
    q.tl = {x, y + h, 0, 0, c};
    q.tr = {x + w, y + h, 1, 0, c};
    return q;
}

struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    float unitsW = 480, unitsH = 800;  // what the picture covers, in design units
    // The pixel under a design point (y upwards).
    lv::Color4B at(float x, float y) const {
        int px = int(x * width / unitsW);
        int row = height - 1 - int(y * height / unitsH);
        const uint8_t* p = rgba.data() + (size_t(row) * width + px) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

inline Pixels readWindow() {
    Pixels p;
    EXPECT_TRUE(lv::Renderer::instance().readPixels(p.rgba, p.width, p.height));
    return p;
}

inline Pixels readTarget(lv::RenderTarget* t) {
    Pixels p;
    EXPECT_TRUE(t->readPixels(p.rgba, p.width, p.height));
    p.unitsW = t->size().width;
    p.unitsH = t->size().height;
    return p;
}

// A texture of w x h whose alpha falls from 255 at the centre to 0 at the
// edge of the inscribed circle: the shape of a soft light.
inline lv::Texture* softDisc(int size, lv::Color4B rgb) {
    std::vector<uint8_t> px(size_t(size) * size * 4);
    float r = size / 2.f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy) / r;
            float a = d >= 1 ? 0 : 1 - d;
            uint8_t* p = px.data() + (size_t(y) * size + x) * 4;
            p[0] = rgb.r;
            p[1] = rgb.g;
            p[2] = rgb.b;
            p[3] = uint8_t(a * 255 + 0.5f);
        }
    }
    return lv::Texture::fromRGBA(px.data(), size, size);
}

// EXPECT that two colours agree within a tolerance per channel.
inline ::testing::AssertionResult near(lv::Color4B got, lv::Color4B want, int tol = 2) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                         << int(got.a) << "), want (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ", " << int(want.a) << ")";
}

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openHeadlessWindow());
        r.setViewport(480, 800, {480, 800});
    }
    void TearDown() override {
        r.setBlendEquation(lv::BlendEquation::Add);
        r.setColorMask(true, true, true, true);
        r.restoreBlendState();
    }
    lv::Renderer& r = lv::Renderer::instance();
    lv::Texture* white() { return lv::TextureCache::instance().white(); }
};

}  // namespace lvtest
