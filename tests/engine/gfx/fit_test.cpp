// The design space on a window of another shape, on the real GLES2 path:
// scaled uniformly and centred on whole pixels, drawing kept to it, and the
// backgrounds that extend going on into the spare space, mirrored, never
// stretched, also from a render cache.
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace {

using lv::Color4B;

// A headless window of its own size; the shared 480 x 800 one comes back
// afterwards.
class FitTest : public ::testing::Test {
protected:
    void open(int w, int h) {
        lv::WindowOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        std::string error;
        ASSERT_TRUE(lv::Window::instance().open(o, &error)) << error;
        auto& d = lv::Director::instance();
        d.reset();
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ShowAll);
        d.setFrameSize(float(w), float(h));
        scene = lv::Scene::create();
        d.runWithScene(scene);
    }
    void TearDown() override {
        lv::Director::instance().reset();
        lv::AutoreleasePool::instance().drain();
        lv::Window::instance().close();
        lvtest::openHeadlessWindow();
    }
    lvtest::Pixels frame() {
        lv::Director::instance().step(1.0f / 60);
        lvtest::Pixels p = lvtest::readWindow();
        return p;
    }
    // The pixel at window pixel (x, y), y down.
    static Color4B pixel(const lvtest::Pixels& p, int x, int y) {
        const uint8_t* c = p.rgba.data() + (size_t(y) * p.width + x) * 4;
        return {c[0], c[1], c[2], c[3]};
    }
    // A 480 x 800 picture, red on its left half and blue on its right, with
    // a green column at its left edge: mirrored copies show where they join.
    static lv::Texture* halves() {
        std::vector<uint8_t> px(480 * 800 * 4);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 480; ++x) {
                uint8_t* p = px.data() + (size_t(y) * 480 + x) * 4;
                const bool edge = x < 8, left = x < 240;
                p[0] = edge ? 0 : left ? 230 : 20;
                p[1] = edge ? 200 : 20;
                p[2] = edge ? 0 : left ? 20 : 230;
                p[3] = 255;
            }
        return lv::Texture::fromRGBA(px.data(), 480, 800);
    }
    lv::Sprite* background(lv::Texture* t) {
        auto* bg = lv::Sprite::createWithTexture(t);
        bg->setPosition(240, 400);
        scene->addChild(bg, -1);
        return bg;
    }
    lv::Scene* scene = nullptr;
};

TEST_F(FitTest, TheLayoutKeepsItsShapeCentredAndDrawsNothingBesideIt) {
    struct Case {
        int w, h;
        float scale;
        int left, bottom;  // spare pixels left of and below the design space
    };
    for (Case c : {Case{480, 800, 1, 0, 0}, Case{1280, 720, 0.9f, 424, 0}, Case{600, 1600, 1.25f, 0, 300}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        open(c.w, c.h);
        auto& d = lv::Director::instance();
        EXPECT_FLOAT_EQ(d.getContentScale(), c.scale);
        // A square stays a square, where the layout puts it.
        auto* square = lv::Sprite::createSolid({100, 100}, {255, 255, 255});
        square->setPosition(240, 400);
        scene->addChild(square);
        // Beside the layout, where nothing of the game may show.
        auto* outside = lv::Sprite::createSolid({100, 100}, {255, 255, 255});
        outside->setPosition(-60, 400);
        scene->addChild(outside);
        lvtest::Pixels p = frame();
        ASSERT_EQ(p.width, c.w);
        ASSERT_EQ(p.height, c.h);
        int minX = c.w, maxX = -1, minY = c.h, maxY = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (pixel(p, x, y).r > 128) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        const int side = int(100 * c.scale + 0.5f);
        EXPECT_NEAR(maxX - minX + 1, side, 1) << "width";
        EXPECT_NEAR(maxY - minY + 1, side, 1) << "height";
        EXPECT_NEAR((minX + maxX + 1) / 2.0, c.left + 240 * c.scale, 1);
        EXPECT_NEAR((minY + maxY + 1) / 2.0, c.h - c.bottom - 400 * c.scale, 1);
        // The window's corner pixels are the design space's corners.
        const lv::Vec2 origin = d.convertToDesign({float(c.left), float(c.h - c.bottom)});
        EXPECT_NEAR(origin.x, 0, 1e-3);
        EXPECT_NEAR(origin.y, 0, 1e-3);
        const lv::Vec2 corner = d.convertToWindow({480, 800});
        EXPECT_NEAR(corner.x, c.left + 480 * c.scale, 1e-3);
        EXPECT_NEAR(corner.y, c.h - c.bottom - 800 * c.scale, 1e-3);
        TearDown();
    }
}

TEST_F(FitTest, AnExtendedBackgroundGoesOnMirroredIntoTheSpareSpace) {
    open(1280, 720);
    auto t = lvtest::adopt(halves());
    lv::Sprite* bg = background(t.get());
    lvtest::Pixels clipped = frame();
    EXPECT_TRUE(lvtest::near(pixel(clipped, 200, 360), {0, 0, 0, 255})) << "a bar where nothing extends";
    bg->setExtendsToWindow(true);
    lvtest::Pixels p = frame();
    // Design x 0 is pixel 424, x 480 is pixel 856; 0.9 pixels per unit.
    EXPECT_TRUE(lvtest::near(pixel(p, 430, 360), {0, 200, 0, 255})) << "the picture's own left edge";
    EXPECT_TRUE(lvtest::near(pixel(p, 417, 360), {0, 200, 0, 255})) << "mirrored: the same edge beyond it";
    EXPECT_TRUE(lvtest::near(pixel(p, 300, 360), {230, 20, 20, 255})) << "then its left half";
    EXPECT_TRUE(lvtest::near(pixel(p, 10, 360), {20, 20, 230, 255})) << "and its right half, far out";
    EXPECT_TRUE(lvtest::near(pixel(p, 1000, 360), {20, 20, 230, 255})) << "right of it, its right half";
    EXPECT_TRUE(lvtest::near(pixel(p, 1270, 360), {230, 20, 20, 255}));
    for (int k : {1, 50, 200, 400})
        EXPECT_TRUE(lvtest::near(pixel(p, 424 - k, 100), pixel(p, 423 + k, 100))) << "mirror at " << k;

    // Only the spare space: the design space keeps what is under it.
    auto* shade = lv::Sprite::createSolid({480, 800}, {0, 0, 0});
    shade->setPosition(240, 400);
    shade->setOpacity(128);
    shade->setOnlyInSpareSpace(true);
    scene->addChild(shade);
    p = frame();
    EXPECT_TRUE(lvtest::near(pixel(p, 500, 360), {230, 20, 20, 255})) << "not shaded on the layout";
    EXPECT_TRUE(lvtest::near(pixel(p, 300, 360), {115, 10, 10, 255}, 3)) << "shaded beside it";
}

TEST_F(FitTest, ABandAlongTheTopGoesOnAboveAndBesideButNotBelow) {
    // A tall window: 0.75 pixels a unit, 100 spare pixels above and below.
    open(360, 800);
    auto* band = lv::Sprite::createSolid({480, 100}, {0, 200, 0});
    band->setPosition(240, 750);
    band->setExtendsToWindow(true);
    scene->addChild(band);
    lvtest::Pixels p = frame();
    EXPECT_TRUE(lvtest::near(pixel(p, 180, 50), {0, 200, 0, 255})) << "above the layout";
    EXPECT_TRUE(lvtest::near(pixel(p, 180, 130), {0, 200, 0, 255})) << "its own place";
    EXPECT_TRUE(lvtest::near(pixel(p, 180, 200), {0, 0, 0, 255})) << "under it, on the layout";
    EXPECT_TRUE(lvtest::near(pixel(p, 180, 750), {0, 0, 0, 255})) << "nothing below the layout";
}

TEST_F(FitTest, ACachedSubtreeShowsItsExtendedBackgroundLikeDrawnDirectly) {
    open(1280, 720);
    auto t = lvtest::adopt(halves());
    auto* board = lv::Node::create();
    scene->addChild(board);
    auto* bg = lv::Sprite::createWithTexture(t.get());
    bg->setPosition(240, 400);
    bg->setExtendsToWindow(true);
    board->addChild(bg);
    auto* wall = lv::Sprite::createSolid({500, 10}, {120, 80, 25});
    wall->setPosition(240, 300);  // wider than the layout: cut at its edges
    board->addChild(wall);
    lvtest::Pixels direct = frame();
    board->setRenderCache(true);
    board->setRenderCacheOpaque(true);
    // Nothing on screen changes: the frames are asked for.
    lv::Director::instance().setNeedsRedraw();
    lvtest::Pixels cached = frame();
    lv::Director::instance().setNeedsRedraw();
    frame();
    EXPECT_EQ(lv::Renderer::instance().quadCount(), 1) << "the board is one quad";
    int worst = 0;
    for (size_t i = 0; i < direct.rgba.size(); ++i) worst = std::max(worst, std::abs(direct.rgba[i] - cached.rgba[i]));
    EXPECT_EQ(worst, 0);
    EXPECT_TRUE(lvtest::near(pixel(cached, 300, 720 - 270), {230, 20, 20, 255})) << "no wall beside the layout";
}

}  // namespace
