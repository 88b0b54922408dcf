#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/engine/gfx/GfxFixture.h"

using lv::BlendFunc;
using lv::Color4B;
using lvtest::adopt;
using lvtest::near;
using lvtest::rectQuad;

namespace {

using RendererTest = lvtest::GfxTest;

TEST_F(RendererTest, QuadsAreTintedAndBlended) {
    r.beginFrame({0, 0, 0, 1});
    r.drawQuad(white(), rectQuad(0, 0, 240, 800, {255, 0, 0, 255}), BlendFunc::alpha());
    // Half-transparent green over the red half and over the black half.
    r.drawQuad(white(), rectQuad(120, 400, 240, 100, {0, 255, 0, 128}), BlendFunc::alpha());
    // Additive blue over the red half.
    r.drawQuad(white(), rectQuad(0, 0, 60, 60, {0, 0, 255, 255}), BlendFunc::additive());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(10, 700), {255, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(300, 700), {0, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(200, 450), {127, 128, 0, 255}));
    EXPECT_TRUE(near(px.at(300, 450), {0, 128, 0, 255}));
    EXPECT_TRUE(near(px.at(30, 30), {255, 0, 255, 255}));
}

TEST_F(RendererTest, PicturesAsTheyAreAndReplacingDrawsLookAsBlendingSays) {
    // Untinted pictures and one-zero "blending" take quicker ways through
    // GL (a shader without the tint, blending off); they must still give
    // exactly what the blend says, and leave blending on for what follows.
    const uint8_t texel[4] = {200, 100, 50, 128};
    auto tex = adopt(lv::Texture::fromRGBA(texel, 1, 1));
    const BlendFunc replace{lv::Blend::One, lv::Blend::Zero};
    struct Case {
        const char* what;
        Color4B tint;
        BlendFunc blend;
        lv::BlendEquation equation;
        Color4B want;
    } cases[] = {
        {"as it is, over", {255, 255, 255, 255}, BlendFunc::alpha(), lv::BlendEquation::Add, {227, 50, 25, 255}},
        {"faded, over", {255, 255, 255, 128}, BlendFunc::alpha(), lv::BlendEquation::Add, {241, 25, 13, 255}},
        {"tinted, over", {0, 255, 255, 255}, BlendFunc::alpha(), lv::BlendEquation::Add, {127, 50, 25, 255}},
        {"as it is, replacing", {255, 255, 255, 255}, replace, lv::BlendEquation::Add, {200, 100, 50, 255}},
        {"tinted, replacing", {255, 0, 255, 255}, replace, lv::BlendEquation::Add, {200, 0, 50, 255}},
        {"replacing under the maximum", {255, 255, 255, 255}, replace, lv::BlendEquation::Max, {255, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.beginFrame({1, 0, 0, 1});
        r.setBlendEquation(c.equation);
        r.drawQuad(tex.get(), rectQuad(0, 0, 240, 800, c.tint), c.blend);
        r.setBlendEquation(lv::BlendEquation::Add);
        // Blending again after it: half-transparent blue over the red.
        r.drawQuad(white(), rectQuad(240, 0, 240, 800, {0, 0, 255, 128}), BlendFunc::alpha());
        r.endFrame();
        auto px = lvtest::readWindow();
        EXPECT_TRUE(near(px.at(100, 400), c.want));
        EXPECT_TRUE(near(px.at(360, 400), {127, 0, 128, 255}));
    }
}

TEST_F(RendererTest, TexturesAreSampledTopRowFirst) {
    // Red top row, blue bottom row.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto tex = adopt(lv::Texture::fromRGBA(pixels, 2, 2));
    tex->setLinearFilter(false);
    r.beginFrame();
    r.drawQuad(tex.get(), rectQuad(100, 100, 200, 200), BlendFunc::alpha());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(200, 290), {255, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(200, 110), {0, 0, 255, 255}));
}

TEST_F(RendererTest, BatchesBreakOnlyOnTextureOrBlendChanges) {
    const uint8_t grey[4] = {128, 128, 128, 255};
    auto other = adopt(lv::Texture::fromRGBA(grey, 1, 1));
    lv::Vertex strip[4] = {{0, 0, 0, 0, {}}, {0, 10, 0, 0, {}}, {10, 0, 0, 0, {}}, {10, 10, 0, 0, {}}};
    struct Case {
        const char* what;
        int quads;
        bool alternateTexture, alternateBlend;
        int drawCalls;
    } cases[] = {
        {"one texture", 500, false, false, 1},
        {"alternating textures", 10, true, false, 10},
        {"alternating blend factors", 10, false, true, 10},
        {"more than one batch holds", 20000, false, false, 2},
    };
    for (const Case& c : cases) {
        r.beginFrame();
        for (int i = 0; i < c.quads; ++i) {
            lv::Texture* t = c.alternateTexture && i % 2 ? other.get() : white();
            BlendFunc b = c.alternateBlend && i % 2 ? BlendFunc::additive() : BlendFunc::alpha();
            r.drawQuad(t, rectQuad(float(i % 480), 0, 1, 1), b);
        }
        r.endFrame();
        EXPECT_EQ(r.drawCalls(), c.drawCalls) << c.what;
        EXPECT_EQ(r.quadCount(), c.quads) << c.what;
    }
    // A ribbon with the same texture and blend joins the quads' batch.
    r.beginFrame();
    r.drawQuad(white(), rectQuad(0, 0, 5, 5), BlendFunc::alpha());
    r.drawTriangleStrip(white(), strip, 4, BlendFunc::alpha());
    r.drawQuad(white(), rectQuad(5, 5, 5, 5), BlendFunc::alpha());
    r.endFrame();
    EXPECT_EQ(r.drawCalls(), 1);
}

// Quads queued before a state change are drawn under the old state, those
// after it under the new one, even with the same texture and blend factors.
// Both quads are added to what is there, over the whole window.
TEST_F(RendererTest, StateChangesApplyFromTheNextQuadOn) {
    auto target = adopt(lv::RenderTarget::create(480, 800));
    ASSERT_TRUE(target);
    target->clear({0, 0, 0, 0});
    Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, yellow{255, 255, 0, 255};
    struct Case {
        const char* what;
        lv::Color4F clear;
        Color4B first, second;
        std::function<void()> change, undo;
        Color4B inside, outside;  // at (100, 100) and (300, 500)
    } cases[] = {
        {"colour mask",
         {0, 0, 0, 1},
         red,
         green,
         [&] { r.setColorMask(false, false, false, true); },
         [&] { r.setColorMask(true, true, true, true); },
         red,
         red},
        // 128 + 100 first, then the larger of that and 64: with the maximum
        // applied to both quads it would stay 128, with addition throughout 255.
        {"blend equation",
         {128 / 255.f, 0, 0, 1},
         {100, 0, 0, 255},
         {64, 255, 0, 255},
         [&] { r.setBlendEquation(lv::BlendEquation::Max); },
         [&] { r.setBlendEquation(lv::BlendEquation::Add); },
         {228, 255, 0, 255},
         {228, 255, 0, 255}},
        {"scissor",
         {0, 0, 0, 1},
         red,
         green,
         [&] {
             r.pushScissor({0, 0, 200, 200});
         },
         [&] { r.popScissor(); },
         yellow,
         red},
        {"target", {0, 0, 0, 1}, red, green, [&] { r.pushTarget(target.get()); }, [&] { r.popTarget(); }, red, red},
    };
    for (const Case& c : cases) {
        r.beginFrame(c.clear);
        r.drawQuad(white(), rectQuad(0, 0, 480, 800, c.first), {lv::Blend::One, lv::Blend::One});
        c.change();
        r.drawQuad(white(), rectQuad(0, 0, 480, 800, c.second), {lv::Blend::One, lv::Blend::One});
        c.undo();
        r.endFrame();
        EXPECT_EQ(r.drawCalls(), 2) << c.what;
        auto px = lvtest::readWindow();
        EXPECT_TRUE(near(px.at(100, 100), c.inside, 3)) << c.what;
        EXPECT_TRUE(near(px.at(300, 500), c.outside, 3)) << c.what;
    }
    EXPECT_TRUE(near(lvtest::readTarget(target.get()).at(100, 100), green));
}

TEST_F(RendererTest, TriangleStripDrawsARibbon) {
    Color4B c{0, 255, 255, 255};
    lv::Vertex strip[6] = {{100, 100, 0, 0, c}, {100, 120, 0, 0, c}, {200, 100, 0, 0, c},
                           {200, 120, 0, 0, c}, {300, 200, 0, 0, c}, {300, 220, 0, 0, c}};
    r.beginFrame();
    r.drawTriangleStrip(white(), strip, 6, BlendFunc::alpha());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(150, 110), c));
    EXPECT_TRUE(near(px.at(250, 160), c));
    EXPECT_TRUE(near(px.at(150, 150), {0, 0, 0, 255}));
}

TEST_F(RendererTest, ScissorsCutAndNestAsIntersections) {
    Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255};
    r.beginFrame();
    r.pushScissor({100, 100, 200, 200});  // x 100..300, y 100..300
    r.pushScissor({200, 200, 200, 200});  // x 200..400, y 200..400 -> 200..300
    r.drawQuad(white(), rectQuad(0, 0, 480, 800, red), BlendFunc::alpha());
    r.popScissor();
    r.drawQuad(white(), rectQuad(0, 0, 150, 800, {0, 255, 0, 255}), BlendFunc::alpha());
    r.popScissor();
    r.drawQuad(white(), rectQuad(0, 700, 480, 100, {0, 0, 255, 255}), BlendFunc::alpha());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(250, 250), red));
    EXPECT_TRUE(near(px.at(150, 250), black));  // outside the inner rectangle
    EXPECT_TRUE(near(px.at(350, 350), black));  // outside the outer rectangle
    EXPECT_TRUE(near(px.at(120, 150), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(50, 150), black));             // the outer one still cut the green
    EXPECT_TRUE(near(px.at(10, 790), {0, 0, 255, 255}));  // all popped: no clipping
}

TEST_F(RendererTest, ExactFitStretchesBothAxes) {
    // The design space shown on half the height: y is squeezed, x is not.
    r.setViewport(480, 400, {480, 800});
    r.beginFrame();
    r.drawQuad(white(), rectQuad(0, 400, 240, 400, {255, 255, 0, 255}), BlendFunc::alpha());
    r.pushScissor({0, 0, 480, 200});
    r.drawQuad(white(), rectQuad(240, 0, 240, 800, {0, 0, 255, 255}), BlendFunc::alpha());
    r.popScissor();
    r.endFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(r.readPixels(rgba, w, h));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 400);
    auto at = [&](int x, int rowFromTop) {
        const uint8_t* p = rgba.data() + (size_t(rowFromTop) * w + x) * 4;
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_TRUE(near(at(100, 10), {255, 255, 0, 255}));
    EXPECT_TRUE(near(at(100, 210), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(300, 390), {0, 0, 255, 255}));  // scissor y 0..200 design = rows 300..399
    EXPECT_TRUE(near(at(300, 290), {0, 0, 0, 255}));
}

TEST_F(RendererTest, RenderTargetDrawsUprightAndClipsInItsOwnUnits) {
    auto target = adopt(lv::RenderTarget::create(200, 100));
    ASSERT_TRUE(target);
    target->clear({0, 0, 0, 0});
    r.beginFrame();
    r.pushTarget(target.get());
    r.drawQuad(white(), rectQuad(0, 50, 100, 50, {255, 0, 0, 255}), BlendFunc::alpha());  // top left
    r.pushScissor({150, 0, 50, 50});                                                      // bottom right
    r.drawQuad(white(), rectQuad(0, 0, 200, 100, {0, 255, 0, 255}), BlendFunc::alpha());
    r.popScissor();
    r.popTarget();
    auto inside = lvtest::readTarget(target.get());
    EXPECT_EQ(inside.width, 200);
    EXPECT_EQ(inside.height, 100);
    EXPECT_TRUE(near(inside.at(50, 75), {255, 0, 0, 255}));
    EXPECT_TRUE(near(inside.at(175, 25), {0, 255, 0, 255}));
    EXPECT_TRUE(near(inside.at(100, 25), {0, 0, 0, 0}));
    // Its texture reads like a picture: the red corner shows at the top left.
    r.drawQuad(target->texture(), rectQuad(0, 0, 200, 100), BlendFunc::alpha());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(50, 75), {255, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(50, 25), {0, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(175, 25), {0, 255, 0, 255}));
}

// Making, clearing or reading a target in the middle of a frame touches GL
// state behind the renderer's back; the colour mask, the scissor and the
// framebuffer being drawn to must come back as they were.
TEST_F(RendererTest, TargetWorkKeepsTheStateOfTheFrameAroundIt) {
    auto existing = adopt(lv::RenderTarget::create(64, 64));
    ASSERT_TRUE(existing);
    struct Case {
        const char* what;
        std::function<void()> work;
    } cases[] = {
        {"creating a target", [] { adopt(lv::RenderTarget::create(32, 32)); }},
        {"clearing a target",
         [&] {
             existing->clear({1, 1, 1, 1});
         }},
        {"reading a target",
         [&] {
             std::vector<uint8_t> rgba;
             int w, h;
             existing->readPixels(rgba, w, h);
         }},
    };
    for (const Case& c : cases) {
        r.beginFrame({0, 0, 0, 1});
        r.pushScissor({0, 0, 240, 800});
        r.setColorMask(false, false, false, true);
        c.work();
        r.drawQuad(white(), rectQuad(0, 0, 480, 400, {255, 0, 0, 255}), BlendFunc::alpha());
        r.setColorMask(true, true, true, true);
        c.work();
        r.drawQuad(white(), rectQuad(0, 400, 480, 400, {0, 255, 0, 255}), BlendFunc::alpha());
        r.popScissor();
        r.endFrame();
        auto px = lvtest::readWindow();
        EXPECT_TRUE(near(px.at(100, 200), {0, 0, 0, 255})) << c.what << ": colour written through the mask";
        EXPECT_TRUE(near(px.at(100, 600), {0, 255, 0, 255})) << c.what << ": drawn elsewhere";
        EXPECT_TRUE(near(px.at(300, 600), {0, 0, 0, 255})) << c.what << ": scissor lost";
    }
}

// A frame that begins while a target is still pushed starts on the window
// and lets go of the target.
TEST_F(RendererTest, AFrameStartsOnTheWindowAndReleasesTargetsLeftPushed) {
    auto target = adopt(lv::RenderTarget::create(64, 64));
    ASSERT_TRUE(target);
    target->clear({0, 0, 0, 0});
    r.pushTarget(target.get());
    r.pushTarget(target.get());
    r.beginFrame({0, 0, 1, 1});
    EXPECT_EQ(target->referenceCount(), 1u);
    r.drawQuad(white(), rectQuad(0, 0, 480, 800, {255, 0, 0, 255}), BlendFunc::alpha());
    r.endFrame();
    EXPECT_TRUE(near(lvtest::readWindow().at(240, 400), {255, 0, 0, 255}));
    EXPECT_TRUE(near(lvtest::readTarget(target.get()).at(32, 32), {0, 0, 0, 0}));
}

// A target holds the window's own pixels over the design area it covers, so
// a full-screen one is shown pixel for pixel however the window stretches
// the design space; one larger than GL can hold is made at the largest size
// it can, and keeps its size in design units.
TEST_F(RendererTest, TargetsHaveTheWindowsPixelsWithinTheLargestTexture) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    struct Case {
        int windowW, windowH;
        int wantW, wantH;
    } cases[] = {
        {480, 800, 480, 800},
        {960, 800, 960, 800},  // a wide window: x stretched only
        {1920, 1080, 1920, 1080},
        {largest * 2, 400, largest, 400},
    };
    for (const Case& c : cases) {
        r.setViewport(c.windowW, c.windowH, {480, 800});
        auto target = adopt(lv::RenderTarget::create(480, 800));
        ASSERT_TRUE(target) << c.windowW << " x " << c.windowH;
        EXPECT_EQ(target->texture()->width(), c.wantW) << c.windowW << " x " << c.windowH;
        EXPECT_EQ(target->texture()->height(), c.wantH) << c.windowW << " x " << c.windowH;
        EXPECT_NEAR(target->texture()->contentSize().width, 480, 1e-3) << c.windowW;
        EXPECT_NEAR(target->texture()->contentSize().height, 800, 1e-3) << c.windowH;
    }
    r.setViewport(480, 800, {480, 800});
}

// The darkness: black at 0.8 with a soft light cut out of its alpha.
TEST_F(RendererTest, LightCutsAHoleInTheDarknessWithoutTouchingColour) {
    auto dark = adopt(lv::RenderTarget::create(480, 800));
    auto light = adopt(lvtest::softDisc(64, {255, 0, 0, 255}));  // red, to show colour stays
    ASSERT_TRUE(dark && light);
    r.beginFrame({1, 1, 1, 1});
    dark->clear({0, 0, 0, 0.8f});
    r.pushTarget(dark.get());
    r.setColorMask(false, false, false, true);
    r.drawQuad(light.get(), rectQuad(140, 300, 200, 200), {lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha});
    r.setColorMask(true, true, true, true);
    r.popTarget();
    r.flush();
    auto inside = lvtest::readTarget(dark.get());
    EXPECT_TRUE(near(inside.at(240, 400), {0, 0, 0, 0}, 6));  // centre of the hole
    EXPECT_TRUE(near(inside.at(20, 20), {0, 0, 0, 204}));     // untouched darkness
    Color4B edge = inside.at(240 + 60, 400);                  // inside the soft edge
    EXPECT_EQ(edge.r, 0);
    EXPECT_GT(edge.a, 20);
    EXPECT_LT(edge.a, 190);

    // Drawn over a white scene with ordinary alpha blending.
    r.drawQuad(dark->texture(), rectQuad(0, 0, 480, 800), BlendFunc::alpha());
    r.endFrame();
    auto px = lvtest::readWindow();
    EXPECT_TRUE(near(px.at(240, 400), {255, 255, 255, 255}, 6));
    EXPECT_TRUE(near(px.at(20, 20), {51, 51, 51, 255}));
}

// The walked path: squares painted with the maximum equation keep the larger
// alpha where they overlap instead of adding up.
TEST_F(RendererTest, MaximumBlendingKeepsTheLargerAlpha) {
    // A horizontal alpha ramp from 0 (left) to 255 (right).
    std::vector<uint8_t> ramp(256 * 4);
    for (int x = 0; x < 256; ++x) {
        ramp[x * 4 + 0] = ramp[x * 4 + 1] = ramp[x * 4 + 2] = 0;
        ramp[x * 4 + 3] = uint8_t(x);
    }
    auto soft = adopt(lv::Texture::fromRGBA(ramp.data(), 256, 1));
    auto mask = adopt(lv::RenderTarget::create(480, 800));
    mask->clear({0, 0, 0, 0});
    r.beginFrame();
    r.setBlendEquation(lv::BlendEquation::Max);
    r.pushTarget(mask.get());
    r.setColorMask(false, false, false, true);
    BlendFunc brush{lv::Blend::SrcAlpha, lv::Blend::DstAlpha};
    r.drawQuad(soft.get(), rectQuad(0, 0, 256, 100), brush);
    r.drawQuad(soft.get(), rectQuad(128, 0, 256, 100), brush);  // overlaps x 128..256
    r.restoreBlendState();
    r.setColorMask(true, true, true, true);
    r.popTarget();
    r.setBlendEquation(lv::BlendEquation::Add);
    r.endFrame();
    auto px = lvtest::readTarget(mask.get());
    // At x = 200 the first square has alpha ~200, the second ~72.
    EXPECT_TRUE(near(px.at(200.5f, 50), {0, 0, 0, 200}, 3));
    // Beyond the first square only the second counts.
    EXPECT_TRUE(near(px.at(300.5f, 50), {0, 0, 0, 172}, 3));
    // With addition the same two squares would saturate the overlap.
    mask->clear({0, 0, 0, 0});
    r.pushTarget(mask.get());
    r.drawQuad(soft.get(), rectQuad(0, 0, 256, 100), {lv::Blend::One, lv::Blend::One});
    r.drawQuad(soft.get(), rectQuad(128, 0, 256, 100), {lv::Blend::One, lv::Blend::One});
    r.popTarget();
    EXPECT_GT(lvtest::readTarget(mask.get()).at(200.5f, 50).a, 250);
}

// However drawing leaves a scope of the maximum equation (its end, an early
// return, an exception), what is drawn next adds again; a colour mask scope
// puts back the mask it found, nested or not.
TEST_F(RendererTest, ScopesAlwaysPutTheStateBack) {
    auto grey = rectQuad(0, 0, 480, 800, {100, 100, 100, 255});
    BlendFunc add{lv::Blend::One, lv::Blend::One};
    auto drawAfter = [&](const std::function<void()>& leave) {
        r.beginFrame({0, 0, 0, 1});
        r.drawQuad(white(), rectQuad(0, 0, 480, 800, {150, 150, 150, 255}), BlendFunc::alpha());
        leave();
        r.drawQuad(white(), grey, add);  // 150 + 100 when adding, 150 under max
        r.endFrame();
        return lvtest::readWindow().at(240, 400);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"end of the scope", [&] { lv::BlendEquationScope max(lv::BlendEquation::Max); }},
        {"early return",
         [&] {
             lv::BlendEquationScope max(lv::BlendEquation::Max);
             if (r.blendEquation() == lv::BlendEquation::Max) return;
             ADD_FAILURE() << "the scope did not set the equation";
         }},
        {"exception",
         [&] {
             try {
                 lv::BlendEquationScope max(lv::BlendEquation::Max);
                 throw std::runtime_error("drawing failed");
             } catch (const std::runtime_error&) {}
         }},
    };
    for (const auto& [what, leave] : ways) {
        EXPECT_TRUE(near(drawAfter(leave), {250, 250, 250, 255})) << what;
        EXPECT_EQ(r.blendEquation(), lv::BlendEquation::Add) << what;
    }
    // Inside the scope the equation really is the maximum.
    r.beginFrame({0, 0, 0, 1});
    r.drawQuad(white(), rectQuad(0, 0, 480, 800, {150, 150, 150, 255}), BlendFunc::alpha());
    {
        lv::BlendEquationScope max(lv::BlendEquation::Max);
        r.drawQuad(white(), grey, add);
    }
    r.endFrame();
    EXPECT_TRUE(near(lvtest::readWindow().at(240, 400), {150, 150, 150, 255}));

    {
        lv::ColorMaskScope alphaOnly(false, false, false, true);
        {
            lv::ColorMaskScope none(false, false, false, false);
            EXPECT_EQ(r.colorMask(), (std::array<bool, 4>{false, false, false, false}));
        }
        EXPECT_EQ(r.colorMask(), (std::array<bool, 4>{false, false, false, true}));
    }
    EXPECT_EQ(r.colorMask(), (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(RendererTest, SavePNGWritesTheFrame) {
    r.beginFrame({0, 0, 1, 1});
    r.drawQuad(white(), rectQuad(0, 700, 480, 100, {255, 0, 0, 255}), BlendFunc::alpha());
    r.endFrame();
    std::string path =
        (std::filesystem::temp_directory_path() / ("lv-gfx-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(r.savePNG(path));
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 480);
    EXPECT_EQ(s->h, 800);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto* p = static_cast<uint8_t*>(rgba->pixels);
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, {255, 0, 0, 255}));  // top row: red band
    p += size_t(799) * rgba->pitch;
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, {0, 0, 255, 255}));  // bottom row: the clear colour
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    std::filesystem::remove(path);
    EXPECT_FALSE(r.savePNG("/nonexistent-dir/x.png"));
}

TEST_F(RendererTest, NoDrawModeCountsWithoutAContext) {
    lv::Window::instance().close();
    ASSERT_FALSE(r.hasContext());
    const uint8_t px[4 * 6] = {};
    auto tex = adopt(lv::Texture::fromRGBA(px, 3, 2));
    EXPECT_EQ(tex->width(), 3);
    EXPECT_EQ(tex->glName(), 0u);
    auto target = adopt(lv::RenderTarget::create(64, 32));
    ASSERT_TRUE(target);
    r.beginFrame();
    r.pushTarget(target.get());
    r.setColorMask(false, false, false, true);
    r.drawQuad(tex.get(), rectQuad(0, 0, 1, 1), BlendFunc::alpha());
    r.drawQuad(tex.get(), rectQuad(0, 0, 1, 1), BlendFunc::alpha());
    r.popTarget();
    r.drawQuad(white(), rectQuad(0, 0, 1, 1), BlendFunc::alpha());
    r.endFrame();
    EXPECT_EQ(r.drawCalls(), 2);
    EXPECT_EQ(r.quadCount(), 3);
    std::vector<uint8_t> rgba;
    int w, h;
    EXPECT_FALSE(r.readPixels(rgba, w, h));
    ASSERT_TRUE(lvtest::openHeadlessWindow());  // the next test draws again
}

}  // namespace
