#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Animate.h"
#include "engine/CompositeActions.h"
#include "engine/Files.h"
#include "engine/InstantActions.h"
#include "engine/Menu.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

namespace fs = std::filesystem;

class SpriteTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("lv_sprite_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A 40 x 20 picture.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
        SDL_SaveBMP(s, (dir / "pic.bmp").c_str());
        SDL_FreeSurface(s);
        savedPaths = Files::instance().searchPaths();
        Files::instance().addSearchPath(dir.string() + "/", true);
    }
    void TearDown() override {
        // A texture left in the cache under "pic.bmp" would outlive its file and be handed to the
        // next test.
        TextureCache::instance().clear();
        Files::instance().setSearchPaths(savedPaths);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // Quads submitted for one visit of the scene.
    int quadsDrawn() {
        auto& r = Renderer::instance();
        r.beginFrame();
        scene->visit(r, Affine::identity(), true);
        // Read before endFrame(), while the count still belongs to the frame just visited.
        int n = r.quadCount();
        r.endFrame();
        return n;
    }
    fs::path dir;
    std::vector<std::string> savedPaths;
};

// Positions around 100 have a float step near 1e-5, so they get a wider tolerance than the texture
// coordinates, which lie between 0 and 1.
void expectCorner(const Vertex& v, float x, float y, float u, float vv) {
    EXPECT_NEAR(v.x, x, 1e-4);
    EXPECT_NEAR(v.y, y, 1e-4);
    EXPECT_NEAR(v.u, u, 1e-6);
    EXPECT_NEAR(v.v, vv, 1e-6);
}

TEST_F(SpriteTest, FromAFileAndFromARectangleOfIt) {
    auto* whole = Sprite::create("pic.bmp");
    ASSERT_NE(whole->getTexture(), nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(40, 20));
    EXPECT_EQ(whole->getFileName(), "pic.bmp");
    EXPECT_EQ(whole->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* part = Sprite::create("pic.bmp", {10, 0, 20, 10});
    EXPECT_EQ(part->getContentSize(), Size(20, 10));
    EXPECT_EQ(part->getTexture(), whole->getTexture());  // cached by path
    part->setPosition(100, 100);
    scene->addChild(part);
    EXPECT_EQ(quadsDrawn(), 1);
    const Quad& q = part->getQuad();
    // The top half of the picture, x 10..30 of 40; v = 0 is the top row.
    expectCorner(q.bl, 90, 95, 0.25f, 0.5f);
    expectCorner(q.tr, 110, 105, 0.75f, 0);

    part->setFlippedX(true);
    quadsDrawn();
    expectCorner(part->getQuad().bl, 90, 95, 0.75f, 0.5f);
}

TEST_F(SpriteTest, MissingPictureGivesAnEmptySpriteThatDrawsNothing) {
    auto* s = Sprite::create("no/such/picture.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(s->getBoundingBox().size, Size(0, 0));
    scene->addChild(s);
    EXPECT_EQ(quadsDrawn(), 0);
    s->setSpriteFrame("also/missing.png");
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    // A sprite that began without a picture can be given one later, and takes its full size.
    s->setTexture("pic.bmp");
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(quadsDrawn(), 1);
}

TEST_F(SpriteTest, AnimationEndingOnAnEmptyFrameLeavesNothingDrawn) {
    // A light that plays its pictures and vanishes on a last frame whose
    // rectangle has been set to zero size.
    auto* light = Sprite::create("pic.bmp", {0, 0, 10, 10});
    scene->addChild(light);
    auto* anim = Animation::create(0.08f);
    for (int i = 0; i < 3; ++i) anim->addFrame("pic.bmp", {10.0f * i, 0, 10, 10});
    auto* empty = SpriteFrame::create("pic.bmp", {30, 0, 10, 10});
    empty->setRect({0, 0, 0, 0});
    EXPECT_EQ(empty->getRect(), Rect(0, 0, 0, 0));
    anim->addFrame(empty);
    bool ended = false;
    light->runAction(Sequence::create(Animate::create(anim), CallFunc::create([&] { ended = true; })));
    frames(12);  // 0.2 s: the third picture
    EXPECT_EQ(light->getTextureRect(), Rect(20, 0, 10, 10));
    EXPECT_EQ(quadsDrawn(), 1);
    frames(3);  // 0.25 s: the empty frame is up from 0.24 s
    EXPECT_EQ(light->getContentSize(), Size(0, 0));
    EXPECT_EQ(quadsDrawn(), 0);
    frames(4);  // ... and stays for its delay: the action ends at 0.32 s
    EXPECT_FALSE(ended);
    frames(1);
    EXPECT_TRUE(ended);
    EXPECT_EQ(light->getContentSize(), Size(0, 0));
    EXPECT_EQ(quadsDrawn(), 0);
}

TEST_F(SpriteTest, ASceneNodeDrawnIntoATextureKeepsItsPlaceOnScreen) {
    // A node of the scene that is also drawn into a render texture (with its
    // own transform only) is back at its scene place on the next frame, and
    // so are its children.
    auto* layer = Layer::create();
    layer->setPosition(100, 200);
    scene->addChild(layer);
    auto* mask = Sprite::createSolid({10, 10});
    mask->setPosition(5, 5);
    layer->addChild(mask);
    auto* dot = Sprite::createSolid({2, 2});
    dot->setAnchorPoint({0, 0});
    mask->addChild(dot);
    // As the director draws a frame (which it does only with a GL context).
    auto drawFrame = [&] {
        auto& r = Renderer::instance();
        r.beginFrame();
        scene->visit(r, Affine::identity(), false);
        r.endFrame();
    };
    drawFrame();
    EXPECT_FLOAT_EQ(mask->getQuad().bl.x, 100);
    EXPECT_FLOAT_EQ(dot->getQuad().bl.y, 200);

    auto* target = RenderTexture::create(64, 64);
    ASSERT_NE(target, nullptr);
    target->drawNode(mask);
    EXPECT_FLOAT_EQ(mask->getQuad().bl.x, 0);

    drawFrame();  // nothing moved since the last frame
    EXPECT_FLOAT_EQ(mask->getQuad().bl.x, 100);
    EXPECT_FLOAT_EQ(mask->getQuad().bl.y, 200);
    EXPECT_FLOAT_EQ(dot->getQuad().bl.x, 100);
    EXPECT_FLOAT_EQ(dot->getQuad().tr.y, 202);
}

TEST_F(SpriteTest, TintedMenuItemShowsItsPictureGreyWhilePressed) {
    auto* item = MenuItem::createTinted("pic.bmp", [](MenuItem*) {});
    auto* menu = Menu::create({item});
    scene->addChild(menu);
    auto* normal = static_cast<Sprite*>(item->getNormalImage());
    auto* pressed = static_cast<Sprite*>(item->getPressedImage());
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    // Both pictures share one texture; the pressed one differs by its grey tint alone.
    EXPECT_EQ(pressed->getTexture(), normal->getTexture());
    EXPECT_EQ(pressed->getDisplayedColor(), Color3B::gray());
    EXPECT_EQ(normal->getDisplayedColor(), Color3B::white());

    director().injectTouchBegan(0, {240, 400});
    frames(1);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    // Of the two pictures just the visible one is submitted.
    EXPECT_EQ(quadsDrawn(), 1);
    EXPECT_EQ(pressed->getQuad().bl.color, (Color4B{166, 166, 166, 255}));
    director().injectTouchEnded(0, {240, 400});
    frames(1);

    // A locked button tinted grey as a whole, in a popup fading in.
    item->setColor(Color3B::gray());
    menu->setOpacity(102);
    EXPECT_EQ(normal->getDisplayedColor(), Color3B::gray());
    // The item's grey is multiplied with the picture's own: 166 x 166 / 255 is 108. The normal
    // picture is white, so it shows the plain 166.
    EXPECT_EQ(pressed->getDisplayedColor(), (Color3B{108, 108, 108}));
    EXPECT_EQ(normal->getDisplayedOpacity(), 102);
}

TEST_F(SpriteTest, SolidRectangleFollowsTransformColourAndOpacity) {
    auto* layer = Layer::create();
    layer->setPosition(10, 0);
    layer->setOpacity(128);
    scene->addChild(layer);
    auto* bg = Sprite::createSolid({480, 800}, {143, 196, 61});
    // Centred on (240, 400), the 480 x 800 rectangle spans x 0 to 480 in the layer, which the
    // layer's offset turns into 10 to 490.
    bg->setPosition(240, 400);
    layer->addChild(bg);
    EXPECT_EQ(quadsDrawn(), 1);
    const Quad& q = bg->getQuad();
    EXPECT_NEAR(q.bl.x, 10, 1e-4);
    EXPECT_NEAR(q.tr.x, 490, 1e-4);
    EXPECT_NEAR(q.tr.y, 800, 1e-4);
    // The layer's opacity arrives as alpha 128, and the colour is not scaled by it.
    EXPECT_EQ(q.tl.color, (Color4B{143, 196, 61, 128}));

    // Moving the parent moves the quad on the next draw; a transparent
    // sprite submits nothing.
    layer->setPosition(0, 0);
    quadsDrawn();
    EXPECT_NEAR(bg->getQuad().bl.x, 0, 1e-4);
    bg->setOpacity(0);
    EXPECT_EQ(quadsDrawn(), 0);
}

TEST_F(SpriteTest, BatchDrawsTheSameQuadsAsLooseSprites) {
    auto* batch = SpriteBatch::create("pic.bmp", 8);
    // Batch and plain node get the same offset, so equal children must end up with equal quads.
    batch->setPosition(5, 5);
    scene->addChild(batch, 1);
    auto* loose = Node::create();
    loose->setPosition(5, 5);
    scene->addChild(loose, 2);
    for (int i = 0; i < 4; ++i) {
        for (Node* parent : {static_cast<Node*>(batch), loose}) {
            auto* wall = Sprite::create("pic.bmp");
            // Size, turn and place change with i, so a mistake in the order in which they are
            // combined would move the corners.
            wall->setScale(0.5f + i, 0.25f);
            wall->setRotation(90.0f * i);
            wall->setPosition(30.0f * i, 7);
            wall->setColor({120, 80, 25});
            // The z orders run 0, 1, 0, 1, so both parents must sort their children alike for
            // index i to mean the same wall.
            parent->addChild(wall, i % 2);
        }
    }
    batch->getChildren()[0]->setVisible(false);
    loose->getChildren()[0]->setVisible(false);
    // Eight walls less the hidden one below each parent.
    EXPECT_EQ(quadsDrawn(), 6);
    // Begins at 1, since child 0 is hidden and took no part in the draw.
    for (std::size_t i = 1; i < 4; ++i) {
        const Quad& a = static_cast<Sprite*>(batch->getChildren()[i])->getQuad();
        const Quad& b = static_cast<Sprite*>(loose->getChildren()[i])->getQuad();
        for (auto [va, vb] : {std::pair{a.bl, b.bl}, {a.br, b.br}, {a.tl, b.tl}, {a.tr, b.tr}}) {
            EXPECT_FLOAT_EQ(va.x, vb.x);
            EXPECT_FLOAT_EQ(va.y, vb.y);
            EXPECT_EQ(va.color, vb.color);
        }
    }
}

}  // namespace
