// The render cache on the real GLES2 path: a cached subtree looks as it does
// drawn directly, is shown as one quad while nothing changes, and is drawn
// anew when something in it changes, when asked, and when the window's size
// changes.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace {

using lv::Color4B;

// Draws a flat colour over its content; what it shows changes without
// telling anyone, which only invalidateRenderCache() can make a cache see.
class Swatch : public lv::Node {
public:
    // The returned node is autoreleased, so a parent has to take it before the pool is drained.
    // The fixture adds it to `cached` straight away and drains the pool only in TearDown().
    static Swatch* create(lv::Size size) {
        auto* s = new Swatch();
        s->init();
        s->setContentSize(size);
        s->autorelease();
        return s;
    }
    // Written directly, with no setter in between, so an assignment here marks nothing as changed.
    // ChangeNobodyToldOfShowsOnceInvalidated depends on that.
    Color4B colour{255, 255, 255, 255};
    void draw(lv::Renderer& r, const lv::Affine& m, bool) override {
        lv::Size s = getContentSize();
        // The quad starts as a unit square and its corners are then scaled by the content size and
        // mapped through the node's transform. For a 40 x 40 swatch the corner (1, 1) becomes (40,
        // 40) before `m` is applied.
        lv::Quad q = lvtest::rectQuad(0, 0, 1, 1, colour);
        for (lv::Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            lv::Vec2 p = m.apply(lv::Vec2{v->x * s.width, v->y * s.height});
            v->x = p.x;
            v->y = p.y;
        }
        r.drawQuad(nullptr, q, lv::BlendFunc::alpha());
    }
};

// The largest difference of any channel between two pictures of one size.
int maxDiff(const lvtest::Pixels& a, const lvtest::Pixels& b) {
    // 256 is one more than two bytes can differ by, so pictures of unequal size fail every upper
    // limit the tests set.
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 256;
    int worst = 0;
    // The bytes are promoted to int before the subtraction, so 10 - 250 gives -240 and counts as
    // 240 rather than wrapping round.
    for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    return worst;
}

// Builds one scene with a plain floor and, above it, the `cached` subtree that the tests switch
// the render cache on for. The cache starts off, so a test's first drawScene() can serve as the
// reference picture.
class RenderCacheTest : public lvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        auto& d = lv::Director::instance();
        // Resetting first drops whatever scene an earlier test left in the shared director, before
        // the new one is built.
        d.reset();
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
        scene = lv::Scene::create();
        d.runWithScene(scene);

        // The floor lies outside `cached`, so it costs a quad of its own in every frame. That is
        // why a frame shown from the cache counts two quads and not one.
        auto* floor = lv::Sprite::createSolid({480, 800}, {100, 120, 140});
        floor->setPosition(240, 400);
        scene->addChild(floor, -1);
        // `cached` hangs under a separate parent so that a test can move the parent alone and see
        // whether the cached picture follows.
        holder = lv::Node::create();
        scene->addChild(holder);
        cached = lv::Node::create();
        holder->addChild(cached);

        // Opaque, half transparent over it, additive, a soft edge, text, and
        // a faded group: every way the game lays pictures over each other.
        auto* red = lv::Sprite::createSolid({100, 100}, {220, 30, 30});
        red->setPosition(120, 600);
        cached->addChild(red, 0, kRed);
        // Red covers x 70 to 170 and y 550 to 650, blue x 120 to 220 and y 580 to 680. The first
        // test samples (160, 620) where they overlap and (210, 670) where blue lies on the floor,
        // so moving either sprite means new expected colours.
        auto* blue = lv::Sprite::createSolid({100, 100}, {30, 60, 230});
        blue->setOpacity(128);
        blue->setPosition(170, 630);
        cached->addChild(blue, 1, kBlue);
        auto* glow = lv::Sprite::createSolid({120, 80}, {0, 200, 60});
        glow->setBlendFunc(lv::BlendFunc::additive());
        glow->setOpacity(180);
        glow->setPosition(330, 620);
        cached->addChild(glow);
        // The fixture keeps its own reference to the texture, so it outlives the sprite that shows
        // it, which one of the tests removes.
        disc = lvtest::adopt(lvtest::softDisc(64, {255, 240, 200}));
        auto* light = lv::Sprite::createWithTexture(disc.get());
        light->setScale(3);
        light->setPosition(240, 400);
        cached->addChild(light, 0, kLight);
        auto* text = lv::Label::createWithSystemFont("Maze 1000", "", 40);
        text->setPosition(240, 150);
        cached->addChild(text, 0, kText);
        // The group draws nothing itself. Its opacity of 160 reaches the picture only through the
        // yellow child, so the cache has to notice a change on a node without a quad.
        auto* group = lv::Node::create();
        group->setCascadeOpacityEnabled(true);
        group->setOpacity(160);
        auto* yellow = lv::Sprite::createSolid({60, 60}, {240, 220, 20});
        yellow->setPosition(400, 300);
        group->addChild(yellow);
        cached->addChild(group, 0, kGroup);
        swatch = Swatch::create({40, 40});
        swatch->setPosition(40, 40);
        cached->addChild(swatch);
    }
    // The scene goes first, then the pool lets go of what was autoreleased. The viewport is put
    // back because one test draws at other sizes on the window all tests share.
    void TearDown() override {
        lv::Director::instance().reset();
        lv::AutoreleasePool::instance().drain();
        r.setViewport(480, 800, {480, 800});
        GfxTest::TearDown();
    }
    // Visits the scene directly instead of stepping the director, so no game time passes between
    // pictures. Each call overwrites `quads`, so a test must check the count before it draws
    // again, also through drawnDirectly().
    lvtest::Pixels drawScene() {
        r.beginFrame({0, 0, 0, 1});
        scene->visit(r, lv::Affine::identity(), false);
        r.endFrame();
        quads = r.quadCount();
        return lvtest::readWindow();
    }
    // The same subtree drawn without the cache, which is then turned back on.
    lvtest::Pixels drawnDirectly() {
        // Switching the cache off and on discards the stored picture. The next frame builds it
        // again, so a caller has to draw once more before it can expect two quads.
        cached->setRenderCache(false);
        lvtest::Pixels p = drawScene();
        cached->setRenderCache(true);
        return p;
    }

    static constexpr int kRed = 1, kBlue = 2, kLight = 3, kText = 4, kGroup = 5;
    lv::Scene* scene = nullptr;
    lv::Node* holder = nullptr;
    lv::Node* cached = nullptr;
    Swatch* swatch = nullptr;
    lv::RefPtr<lv::Texture> disc;
    int quads = 0;
};

TEST_F(RenderCacheTest, CachedSubtreeLooksAsDrawnDirectlyAndCostsOneQuad) {
    lvtest::Pixels direct = drawScene();
    const int directQuads = quads;
    // The eight are the floor, red, blue, glow, light, text, yellow and the swatch. The exact
    // count guards the sums below: a new child in SetUp() changes it.
    ASSERT_EQ(directQuads, 8);
    cached->setRenderCache(true);
    lvtest::Pixels built = drawScene();
    // Nine in all: one for the floor, seven drawn into the cache and one that shows the cache.
    EXPECT_EQ(quads, directQuads + 1) << "drawn once into the cache, then shown";
    EXPECT_LE(maxDiff(built, direct), 2);
    for (int i = 0; i < 3; ++i) {
        lvtest::Pixels shown = drawScene();
        EXPECT_EQ(quads, 2) << "the floor and the cache";
        EXPECT_LE(maxDiff(shown, direct), 2);
    }
    // The half-transparent blue over red, and over the floor: the places
    // where a cache that kept straight alpha would go wrong.
    EXPECT_TRUE(lvtest::near(direct.at(160, 620), {125, 45, 130, 255}, 3));
    // Blue at 128/255 is about half: over the floor, red gives 30 * 0.502 + 100 * 0.498 = 65 and
    // blue gives 230 * 0.502 + 140 * 0.498 = 185. Over the red square the same sum gives 30 *
    // 0.502 + 220 * 0.498 = 125.
    EXPECT_TRUE(lvtest::near(direct.at(210, 670), {65, 90, 185, 255}, 3));

    cached->setRenderCache(false);
    drawScene();
    EXPECT_EQ(quads, directQuads);
}

TEST_F(RenderCacheTest, ChangesInsideTheSubtreeShowAtOnce) {
    cached->setRenderCache(true);
    drawScene();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a child drawn on top", [&] { cached->reorderChild(cached->getChildByTag(kRed), 5); }},
        {"a child moved", [&] { cached->getChildByTag(kRed)->setPosition(300, 500); }},
        {"a child added",
         [&] {
             auto* s = lv::Sprite::createSolid({30, 200}, {10, 250, 250});
             s->setPosition(60, 300);
             cached->addChild(s);
         }},
        {"a child removed", [&] { cached->removeChildByTag(kLight); }},
        {"a child hidden", [&] { cached->getChildByTag(kText)->setVisible(false); }},
        {"a child tinted",
         [&] {
             cached->getChildByTag(kBlue)->setColor({255, 0, 255});
         }},
        {"a group faded", [&] { cached->getChildByTag(kGroup)->setOpacity(40); }},
        {"a grandchild scaled", [&] { cached->getChildByTag(kGroup)->getChildren()[0]->setScale(2); }},
        {"a picture cut to part of itself",
         [&] {
             static_cast<lv::Sprite*>(cached->getChildByTag(kBlue))->setTextureRect({0, 0, 0.5f, 1});
         }},
        {"a text changed",
         [&] {
             auto* t = static_cast<lv::Label*>(cached->getChildByTag(kText));
             t->setVisible(true);
             t->setString("Maze 7");
         }},
        {"the cached node moved", [&] { cached->setPosition(-30, 20); }},
        {"its parent moved", [&] { holder->setPosition(25, -40); }},
    };
    for (const Change& c : changes) {
        lvtest::Pixels before = drawScene();
        c.apply();
        lvtest::Pixels shown = drawScene();
        EXPECT_GT(maxDiff(shown, before), 20) << c.what << ": the change is visible";
        EXPECT_LE(maxDiff(shown, drawnDirectly()), 2) << c.what;
        drawScene();
        lvtest::Pixels again = drawScene();
        EXPECT_EQ(quads, 2) << c.what << ": cached again once drawn";
        EXPECT_LE(maxDiff(again, shown), 2) << c.what;
    }
}

TEST_F(RenderCacheTest, ChangeNobodyToldOfShowsOnceInvalidated) {
    cached->setRenderCache(true);
    drawScene();
    swatch->colour = {0, 0, 0, 255};
    lvtest::Pixels stale = drawScene();
    // Two quads prove that the old picture was shown, so the white pixel below is the cache's and
    // not a fresh drawing's.
    EXPECT_EQ(quads, 2);
    EXPECT_TRUE(lvtest::near(stale.at(45, 45), {255, 255, 255, 255}));
    cached->invalidateRenderCache();
    lvtest::Pixels fresh = drawScene();
    EXPECT_GT(quads, 2);
    EXPECT_TRUE(lvtest::near(fresh.at(45, 45), {0, 0, 0, 255}));
    EXPECT_LE(maxDiff(fresh, drawnDirectly()), 2);
}

TEST_F(RenderCacheTest, NewWindowSizeRebuildsAtItsPixels) {
    cached->setRenderCache(true);
    drawScene();
    drawScene();
    ASSERT_EQ(quads, 2);
    // Smaller, then back: each size shows the subtree drawn at its own
    // pixels, not the previous picture stretched.
    for (auto [w, h] : {std::pair{300, 500}, std::pair{480, 800}}) {
        r.setViewport(w, h, {480, 800});
        lvtest::Pixels shown = drawScene();
        EXPECT_GT(quads, 2) << w << " x " << h;
        EXPECT_EQ(shown.width, w);
        EXPECT_LE(maxDiff(shown, drawnDirectly()), 2) << w << " x " << h;
        drawScene();  // turning the cache back on built it anew
        drawScene();
        EXPECT_EQ(quads, 2) << w << " x " << h;
    }
}

TEST_F(RenderCacheTest, SpriteBatchCachesItsWalls) {
    auto* walls = lv::SpriteBatch::createWithTexture(white(), 400);
    for (int i = 0; i < 400; ++i) {
        auto* wall = lv::Sprite::createWithTexture(white());
        // The walls form a grid of 20 by 20, from (12, 20) for the first to (468, 704) for the
        // last. The modulo keeps the red value within a byte, so wall 255 starts again at 0.
        wall->setScale(20, 2);
        wall->setColor({uint8_t(i % 255), 200, 90});
        wall->setPosition(12 + 24 * (i % 20), 20 + 36 * (i / 20));
        walls->addChild(wall);
    }
    // Only the floor and the batch are left to draw, which makes two quads the right count.
    // drawnDirectly() switches `cached` and is no use here, so the reference picture is taken
    // before the batch's cache is turned on.
    cached->removeFromParent();
    scene->addChild(walls);
    lvtest::Pixels direct = drawScene();
    walls->setRenderCache(true);
    drawScene();
    lvtest::Pixels shown = drawScene();
    EXPECT_EQ(quads, 2);
    EXPECT_LE(maxDiff(shown, direct), 2);
    // This is the wall at (12, 20), so once it is hidden the floor's colour must show there. A
    // cache that missed the change would still show the wall.
    walls->getChildren()[0]->setVisible(false);
    shown = drawScene();
    EXPECT_TRUE(lvtest::near(shown.at(12, 20), {100, 120, 140, 255}));
}

}  // namespace
