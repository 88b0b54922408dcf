#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>

#include "engine/ClippingRect.h"
#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/IntervalActions.h"
#include "engine/Label.h"
#include "engine/MotionTrail.h"
#include "engine/NineSlice.h"
#include "engine/ProgressBar.h"
#include "engine/ProgressTo.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace fs = std::filesystem;
using lv::Color4B;
using lvtest::near;

namespace {

constexpr float kFrame = 1.0f / 60;

// A running scene on the headless window, drawn by hand so that the pixels
// are those of this frame.
class NodesTest : public lvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        auto& d = lv::Director::instance();
        d.reset();
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
        scene = lv::Scene::create();
        d.runWithScene(scene);
    }
    void TearDown() override {
        lv::Director::instance().reset();
        lv::AutoreleasePool::instance().drain();
        GfxTest::TearDown();
    }
    // Visited as the director visits the running scene, so that what nodes
    // keep from one frame to the next is used as it is in the game.
    lvtest::Pixels drawScene() {
        r.beginFrame({0, 0, 0, 1});
        scene->visit(r, lv::Affine::identity(), false);
        r.endFrame();
        return lvtest::readWindow();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) lv::Director::instance().step(kFrame);
    }
    lv::Scene* scene = nullptr;
};

// ---- labels -------------------------------------------------------------

TEST_F(NodesTest, LabelsShowTintedTextCentredOnTheirPosition) {
    auto* number = lv::Label::createWithSystemFont("7", "", 30);
    ASSERT_NE(number, nullptr);
    number->setColor({255, 0, 0});
    number->setPosition(100, 600);
    scene->addChild(number);
    lv::Size s = number->getContentSize();
    EXPECT_GT(s.width, 5);
    EXPECT_GT(s.height, 25);
    auto px = drawScene();
    int red = 0, other = 0;
    for (float y = 600 - s.height / 2; y < 600 + s.height / 2; y += 1) {
        for (float x = 100 - s.width / 2; x < 100 + s.width / 2; x += 1) {
            Color4B c = px.at(x, y);
            if (c.r > 128 && c.g < 40) ++red;
            if (c.g > 40 || c.b > 40) ++other;
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(near(px.at(100 + s.width, 600), {0, 0, 0, 255}));

    float before = number->getContentSize().width;
    number->setString("1000");
    EXPECT_EQ(number->getString(), "1000");
    EXPECT_GT(number->getContentSize().width, 2 * before);
    // A clock that sets its text every frame renders it only when it changes.
    lv::Texture* shown = number->getTexture();
    number->setString("1000");
    EXPECT_EQ(number->getTexture(), shown);
}

TEST_F(NodesTest, BoxedLabelsCentreTheirText) {
    // A popup text: the box is centred on the position, the text in the box.
    for (const char* font : {"", "fonts/arial.ttf"}) {
        auto* text = lv::Label::createWithSystemFont("Quit?", font, 24, {380, 200}, lv::TextHAlign::Center,
                                                     lv::TextVAlign::Center);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getContentSize(), lv::Size(380, 200));
        text->setPosition(240, 250);
        scene->addChild(text);
        auto px = drawScene();
        float minX = 480, maxX = 0, minY = 800, maxY = 0;
        for (float y = 150; y < 350; y += 1) {
            for (float x = 50; x < 430; x += 1) {
                if (px.at(x, y).r > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        ASSERT_LT(minX, maxX) << font;
        EXPECT_NEAR((minX + maxX) / 2, 240, 4) << font;
        EXPECT_NEAR((minY + maxY) / 2, 250, 6) << font;
        text->removeFromParent();
    }
}

TEST_F(NodesTest, WrappedParagraphsStackByTheirHeights) {
    // Paragraphs of width 454 anchored at their bottom centre, stacked from
    // the last one up: each sits exactly on the one below.
    const char* paragraphs[] = {"제1조 (목적) 이 약관은 회사가 제공하는 게임 서비스의 이용 조건을 정합니다.",
                                "Short line.",
                                "A paragraph long enough to need at least two lines in a box of that width."};
    float y = 0;
    std::vector<lv::Label*> labels;
    for (int i = 2; i >= 0; --i) {
        auto* l = lv::Label::createWithSystemFont(paragraphs[i], "", 20, {454, 0});
        ASSERT_NE(l, nullptr);
        l->setAnchorPoint({0.5f, 0});
        l->setPosition(227, y);
        scene->addChild(l);
        EXPECT_EQ(l->getContentSize().width, 454);
        y += l->getContentSize().height;
        labels.push_back(l);
    }
    EXPECT_GT(labels[0]->getContentSize().height, 1.5f * labels[1]->getContentSize().height);
    EXPECT_GT(labels[2]->getContentSize().height, 1.5f * labels[1]->getContentSize().height);
    EXPECT_FLOAT_EQ(labels[2]->getBoundingBox().minY(), labels[1]->getBoundingBox().maxY());
}

TEST_F(NodesTest, LabelsKnowTheirSizeWithoutAContext) {
    lv::Window::instance().close();
    auto* label = lv::Label::createWithSystemFont("Load fail", "", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->getContentSize().width, 50);
    EXPECT_EQ(label->getString(), "Load fail");
    scene->addChild(label);
    r.beginFrame();
    scene->visit(r, lv::Affine::identity(), true);
    r.endFrame();
    EXPECT_EQ(r.quadCount(), 1);
    ASSERT_TRUE(lvtest::openHeadlessWindow());
}

// ---- nine-slice panels --------------------------------------------------

class PanelTest : public NodesTest {
protected:
    void SetUp() override {
        NodesTest::SetUp();
        dir_ = fs::temp_directory_path() / ("lv-panel-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().setSearchPaths({dir_.string()});
        // 48 x 48: corners of 18, each its own colour (top-left yellow,
        // top-right magenta, bottom-left cyan, bottom-right red), green
        // edges, blue centre of 12.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 48, 48, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                bool cx = x >= 18 && x < 30, cy = y >= 18 && y < 30;
                bool right = x >= 30, bottom = y >= 30;
                Uint32 c = cx && cy            ? SDL_MapRGBA(s->format, 0, 0, 255, 255)
                           : cx || cy          ? SDL_MapRGBA(s->format, 0, 255, 0, 255)
                           : !right && !bottom ? SDL_MapRGBA(s->format, 255, 255, 0, 255)
                           : right && !bottom  ? SDL_MapRGBA(s->format, 255, 0, 255, 255)
                           : !right && bottom  ? SDL_MapRGBA(s->format, 0, 255, 255, 255)
                                               : SDL_MapRGBA(s->format, 255, 0, 0, 255);
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = c;
            }
        }
        IMG_SavePNG(s, (dir_ / "popup.png").c_str());
        SDL_FreeSurface(s);
    }
    void TearDown() override {
        lv::TextureCache::instance().clear();
        lv::Files::instance().setSearchPaths(saved_);
        fs::remove_all(dir_);
        NodesTest::TearDown();
    }
    fs::path dir_;
    std::vector<std::string> saved_;
};

TEST_F(PanelTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    auto* panel = lv::NineSlice::create("popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), lv::Size(48, 48));
    panel->setContentSize({460, 370});
    panel->setPosition(240, 200);  // x 10..470, y 15..385
    scene->addChild(panel);
    auto px = drawScene();
    Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    Color4B yellow{255, 255, 0, 255}, magenta{255, 0, 255, 255}, cyan{0, 255, 255, 255};
    struct Probe {
        float x, y;
        Color4B want;
    } probes[] = {
        {12, 383, yellow}, {26, 369, yellow}, {460, 375, magenta},      {20, 20, cyan},    {468, 17, red},
        {60, 376, green},  {240, 380, green}, {15, 200, green},         {465, 200, green}, {240, 200, blue},
        {60, 60, blue},    {420, 340, blue},  {5, 200, {0, 0, 0, 255}},  // outside the panel
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(px.at(p.x, p.y), p.want, 40)) << p.x << ", " << p.y;

    // Smaller than its corners: they shrink to meet (18 to 10 units) and the
    // panel keeps its size (x 230..250, y 190..210).
    panel->setContentSize({20, 20});
    auto small = drawScene();
    EXPECT_TRUE(near(small.at(235, 205), yellow, 40));
    EXPECT_TRUE(near(small.at(245, 205), magenta, 40));
    EXPECT_TRUE(near(small.at(235, 195), cyan, 40));
    EXPECT_TRUE(near(small.at(245, 195), red, 40));
    EXPECT_TRUE(near(small.at(253, 200), {0, 0, 0, 255}));
    EXPECT_EQ(lv::NineSlice::create("missing.png")->getContentSize(), lv::Size(0, 0));
}

// ---- render textures: the darkness --------------------------------------

TEST_F(NodesTest, LightsCutTheDarknessAndWalkedSquaresStayLit) {
    auto* background = lv::Sprite::createSolid({480, 800}, {255, 255, 255});
    background->setPosition(240, 400);
    scene->addChild(background, 0);

    auto* darkness = lv::RenderTexture::create(480, 800);
    ASSERT_NE(darkness, nullptr);
    darkness->setPosition(240, 400);
    scene->addChild(darkness, 1, 10000);
    auto* wayMask = lv::RenderTexture::create(480, 800);
    wayMask->setPosition(240, 400);
    scene->addChild(wayMask, -50);
    wayMask->clear({0, 0, 0, 0});

    auto softLight = lvtest::adopt(lvtest::softDisc(64, {255, 255, 255, 255}));
    lv::RefPtr<lv::Sprite> light(lv::Sprite::createWithTexture(softLight.get()));
    light->setScale(2);  // 128 across
    light->setBlendFunc({lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha});
    lv::RefPtr<lv::Sprite> brush(lv::Sprite::createSolid({20, 20}));
    brush->setBlendFunc({lv::Blend::SrcAlpha, lv::Blend::DstAlpha});

    // Two walked squares, painted with the maximum equation.
    for (lv::Vec2 at : {lv::Vec2{300, 600}, lv::Vec2{310, 600}}) {
        r.setBlendEquation(lv::BlendEquation::Max);
        wayMask->begin();
        r.setColorMask(false, false, false, true);
        brush->setPosition(at);
        wayMask->drawNode(brush.get());
        r.restoreBlendState();
        r.setColorMask(true, true, true, true);
        wayMask->end();
        r.setBlendEquation(lv::BlendEquation::Add);
    }

    // A frame of darkness: cleared, the figure's light, then the walked path.
    darkness->clear({0, 0, 0, 0.8f});
    darkness->begin();
    r.setColorMask(false, false, false, true);
    light->setPosition(100, 200);
    darkness->drawNode(light.get());
    wayMask->getSprite()->setBlendFunc({lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha});
    darkness->drawNode(wayMask);
    r.setColorMask(true, true, true, true);
    darkness->end();

    auto px = drawScene();
    EXPECT_TRUE(near(px.at(100, 200), {255, 255, 255, 255}, 8));  // under the light
    EXPECT_TRUE(near(px.at(400, 300), {51, 51, 51, 255}));        // in the dark
    EXPECT_TRUE(near(px.at(305, 600), {255, 255, 255, 255}));     // walked
    EXPECT_TRUE(near(px.at(318, 608), {255, 255, 255, 255}));
    EXPECT_TRUE(near(px.at(305, 620), {51, 51, 51, 255}));  // beside the path
    // The path mask itself never shows: it only cuts the darkness.
    auto mask = lvtest::readTarget(wayMask->getTarget());
    EXPECT_TRUE(near(mask.at(305, 600), {0, 0, 0, 255}));
}

// GL names are invisible to the leak checker: a render texture, a label and
// a picture, made and let go of again and again, must each free theirs.
TEST_F(NodesTest, ReleasedNodesFreeTheirGLObjects) {
    GLuint texture = 0, label = 0, picture = 0;
    GLuint fbo = 0;
    for (int i = 0; i < 50; ++i) {
        lv::RefPtr<lv::RenderTexture> rt(lv::RenderTexture::create(480, 800));
        lv::RefPtr<lv::Label> text(lv::Label::createWithSystemFont("Stage " + std::to_string(i), "", 20));
        auto pixel = lvtest::adopt(lvtest::softDisc(8, {255, 255, 255, 255}));
        lv::AutoreleasePool::instance().drain();
        ASSERT_TRUE(rt && text && text->getTexture() && pixel);
        texture = rt->getTarget()->texture()->glName();
        label = text->getTexture()->glName();
        picture = pixel->glName();
        rt->begin();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, reinterpret_cast<GLint*>(&fbo));
        rt->end();
        ASSERT_TRUE(glIsTexture(texture) && glIsTexture(label) && glIsTexture(picture));
        ASSERT_TRUE(glIsFramebuffer(fbo));
    }
    // The last round's objects went with their owners.
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsTexture(label));
    EXPECT_FALSE(glIsTexture(picture));
    EXPECT_FALSE(glIsFramebuffer(fbo));
}

// Drawing a node of the scene into a render texture places it by its own
// transform alone; on screen it must still show where its parents put it.
TEST_F(NodesTest, DrawingASceneNodeIntoATextureLeavesItWhereItIsOnScreen) {
    auto* outer = lv::Node::create();
    outer->setPosition(100, 0);
    scene->addChild(outer);
    auto* holder = lv::Node::create();
    holder->setPosition(50, 50);
    outer->addChild(holder);
    auto* box = lv::Sprite::createSolid({20, 20}, {255, 0, 0});
    holder->addChild(box);
    Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255};
    EXPECT_TRUE(near(drawScene().at(150, 50), red));

    lv::RefPtr<lv::RenderTexture> snapshot(lv::RenderTexture::create(200, 200));
    snapshot->clear({0, 0, 0, 0});
    snapshot->drawNode(holder);
    EXPECT_TRUE(near(lvtest::readTarget(snapshot->getTarget()).at(50, 50), red));
    auto px = drawScene();
    EXPECT_TRUE(near(px.at(150, 50), red));
    EXPECT_TRUE(near(px.at(50, 50), black));
}

// ---- motion trail -------------------------------------------------------

TEST_F(NodesTest, TrailFollowsTheFigureAndFades) {
    auto* trail = lv::MotionTrail::create(1.0f, 1, 2, {255, 122, 33}, "white.png");
    ASSERT_NE(trail, nullptr);
    scene->addChild(trail, 1);
    // The figure runs right along y = 400, 3 units a frame, for 0.5 s.
    for (int i = 0; i < 30; ++i) {
        trail->setPosition(100 + 3.f * i, 400);
        steps(1);
    }
    // Staying put adds nothing: points closer than the minimum segment.
    size_t points = trail->pointCount();
    trail->setPosition(187.5f, 400);
    EXPECT_EQ(trail->pointCount(), points);

    auto px = drawScene();
    Color4B newest = px.at(180, 400), oldest = px.at(105, 400);
    EXPECT_GT(newest.r, 200);
    EXPECT_NEAR(newest.g, 122 * newest.r / 255, 10);
    EXPECT_LT(oldest.r, newest.r);  // older parts have faded more
    EXPECT_GT(oldest.r, 0);
    EXPECT_TRUE(near(px.at(150, 410), {0, 0, 0, 255}));  // 2 units wide

    steps(61);  // a second later every point has faded
    EXPECT_EQ(trail->pointCount(), 0u);
    EXPECT_TRUE(near(drawScene().at(180, 400), {0, 0, 0, 255}));
}

// Where the path turns, the ribbon keeps its width: turning back in a dead
// end, turning a corner, and a figure that jumps a whole cell after moving
// in small steps (the opponent's figure moves from cell to cell).
TEST_F(NodesTest, TrailKeepsItsWidthWhereThePathTurns) {
    Color4B black{0, 0, 0, 255};
    struct Case {
        const char* what;
        std::vector<lv::Vec2> path;
        lv::Vec2 inside;   // within half the width of the path's centre line
        lv::Vec2 outside;  // farther than that from every part of it
    } cases[] = {
        {"back down a dead end",
         {{200, 300}, {200, 308}, {200, 316}, {200, 324}, {200, 332}, {200, 340}, {200, 332}, {200, 324}},
         {203.5f, 338.5f},
         {208.5f, 338.5f}},
        {"round a corner",
         {{200, 400}, {208, 400}, {216, 400}, {224, 400}, {224, 408}, {224, 416}, {224, 424}},
         {228.5f, 395.5f},
         {232.5f, 391.5f}},
        {"a step, then a jump of a cell",
         {{200, 400}, {208, 400}, {216, 400}, {224, 400}, {224, 447}, {271, 447}},
         {217.5f, 403.5f},
         {217.5f, 408.5f}},
    };
    for (const Case& c : cases) {
        lv::RefPtr<lv::MotionTrail> trail(lv::MotionTrail::create(60, 1, 10, {255, 255, 255}, "white.png"));
        scene->addChild(trail.get(), 1);
        for (lv::Vec2 p : c.path) trail->setPosition(p);
        auto px = drawScene();
        EXPECT_GT(px.at(c.inside.x, c.inside.y).r, 200) << c.what;
        EXPECT_TRUE(near(px.at(c.outside.x, c.outside.y), black)) << c.what;
        trail->removeFromParent();
    }
}

// ---- bar indicator ------------------------------------------------------

TEST_F(NodesTest, BarFillsFromTheLeftAndDrainsWithAProgressAction) {
    // A 270 x 20 picture, green on its left half, red on its right: a
    // draining bar cuts it, it never squeezes it.
    std::vector<uint8_t> pixels(270 * 20 * 4);
    for (int i = 0; i < 270 * 20; ++i) {
        bool left = i % 270 < 135;
        pixels[i * 4 + 0] = left ? 0 : 255;
        pixels[i * 4 + 1] = left ? 255 : 0;
        pixels[i * 4 + 2] = 0;
        pixels[i * 4 + 3] = 255;
    }
    auto picture = lvtest::adopt(lv::Texture::fromRGBA(pixels.data(), 270, 20));
    auto* bar = lv::ProgressBar::create(lv::Sprite::createWithTexture(picture.get()));
    ASSERT_NE(bar, nullptr);
    bar->setPosition(190, 700);  // x 55..325
    scene->addChild(bar, 2);
    EXPECT_EQ(bar->getContentSize(), lv::Size(270, 20));
    bar->setPercentage(150);
    EXPECT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(99.999f);
    bar->runAction(lv::ProgressTo::create(80, 0));
    steps(40 * 60);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.1);
    auto px = drawScene();
    EXPECT_TRUE(near(px.at(60, 700), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(170, 700), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(188, 700), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(192, 700), {0, 0, 0, 255}));
    bar->setPercentage(100);
    EXPECT_TRUE(near(drawScene().at(300, 700), {255, 0, 0, 255}));
    bar->setPercentage(50);
    steps(40 * 60);
    EXPECT_EQ(bar->getPercentage(), 0);
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(near(drawScene().at(60, 700), {0, 0, 0, 255}));

    // A continue: back to full, and a new drain over the same time.
    bar->setPercentage(100);
    bar->runAction(lv::ProgressFromTo::create(2, 100, 0));
    steps(30);
    EXPECT_NEAR(bar->getPercentage(), 75, 0.5);
}

// A copy of a progress action starts afresh from wherever the bar is then;
// a drain between two given values runs back as a fill; a drain to a value
// has no way back, and neither has a sequence holding one.
TEST_F(NodesTest, ProgressActionsCopyAndRunBack) {
    auto* bar = lv::ProgressBar::create(lv::Sprite::createSolid({270, 16}));
    scene->addChild(bar);
    lv::RefPtr<lv::ProgressTo> drain(lv::ProgressTo::create(2, 0));
    bar->setPercentage(40);
    bar->runAction(drain.get());
    steps(60);
    EXPECT_NEAR(bar->getPercentage(), 20, 0.1);
    bar->stopAllActions();
    bar->setPercentage(80);
    bar->runAction(drain->clone());
    steps(60);
    EXPECT_NEAR(bar->getPercentage(), 40, 0.1);
    bar->stopAllActions();

    lv::RefPtr<lv::ProgressFromTo> empty(lv::ProgressFromTo::create(2, 100, 0));
    bar->runAction(empty->reverse());
    steps(60);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.1);
    steps(60);
    EXPECT_EQ(bar->getPercentage(), 100);
    EXPECT_EQ(drain->reverse(), nullptr);
    EXPECT_EQ(lv::Sequence::create({lv::DelayTime::create(1), lv::ProgressTo::create(1, 0)})->reverse(), nullptr);
}

// ---- clipping -----------------------------------------------------------

TEST_F(NodesTest, ClippingWindowCutsItsBatchesAndNests) {
    auto* window = lv::ClippingRect::create({0, 0, 480, 650});
    scene->addChild(window);
    auto* buttons = lv::SpriteBatch::createWithTexture(lv::TextureCache::instance().white());
    window->addChild(buttons);
    for (float y : {100.f, 640.f}) {  // the second one reaches past the window
        auto* b = lv::Sprite::createWithTexture(lv::TextureCache::instance().white());
        b->setScale(100, 40);
        b->setColor({255, 0, 0});
        b->setPosition(60, y);
        buttons->addChild(b);
    }
    auto* inner = lv::ClippingRect::create({200, 0, 100, 800});  // x 200..300
    window->addChild(inner);
    auto* wide = lv::Sprite::createSolid({480, 40}, {0, 255, 0});
    wide->setPosition(240, 640);
    inner->addChild(wide);
    auto* header = lv::Sprite::createSolid({480, 40}, {0, 0, 255});  // not clipped
    header->setPosition(240, 700);
    scene->addChild(header);

    auto px = drawScene();
    EXPECT_TRUE(near(px.at(60, 100), {255, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(60, 645), {255, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(60, 655), {0, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(250, 645), {0, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(250, 655), {0, 0, 0, 255}));  // the outer window still cuts
    EXPECT_TRUE(near(px.at(350, 645), {0, 0, 0, 255}));  // the inner one cuts
    EXPECT_TRUE(near(px.at(100, 700), {0, 0, 255, 255}));
    // A moved window clips where it is now.
    window->setPosition(0, -100);
    auto moved = drawScene();
    EXPECT_TRUE(near(moved.at(60, 545), {255, 0, 0, 255}));
    EXPECT_TRUE(near(moved.at(60, 555), {0, 0, 0, 255}));
}

// ---- scroll view --------------------------------------------------------

class ScrollTest : public NodesTest {
protected:
    void SetUp() override {
        NodesTest::SetUp();
        view = lv::ScrollView::create({454, 274});
        view->setPosition(13, 413);  // x 13..467, y 413..687
        scene->addChild(view);
        view->setContainerSize({454, 1000});
        steps(1);
    }
    void drag(lv::Vec2 from, lv::Vec2 to, int frames) {
        auto& d = lv::Director::instance();
        d.injectTouchBegan(0, from);
        steps(1);
        for (int i = 1; i <= frames; ++i) {
            d.injectTouchMoved(0, from + (to - from) * (float(i) / frames));
            steps(1);
        }
        d.injectTouchEnded(0, to);
        steps(1);
    }
    lv::ScrollView* view = nullptr;
};

TEST_F(ScrollTest, StartsAtTheTopAndFollowsTheFinger) {
    EXPECT_EQ(view->getContentOffset(), 274 - 1000);
    // A slow drag (the finger stops before lifting) moves exactly as far.
    auto& d = lv::Director::instance();
    d.injectTouchBegan(0, {240, 500});
    steps(1);
    for (int i = 1; i <= 10; ++i) {
        d.injectTouchMoved(0, {240, 500 + 10.f * i});
        steps(1);
    }
    steps(10);
    d.injectTouchEnded(0, {240, 600});
    steps(30);
    EXPECT_NEAR(view->getContentOffset(), -726 + 100, 0.01);
    EXPECT_FALSE(view->isMoving());
    // A touch outside the view does not scroll it.
    drag({240, 300}, {240, 380}, 5);
    EXPECT_NEAR(view->getContentOffset(), -626, 0.01);
}

TEST_F(ScrollTest, AFlingGlidesOnAndStops) {
    drag({240, 450}, {240, 600}, 5);  // 30 units a frame
    float released = view->getContentOffset();
    EXPECT_TRUE(view->isMoving());
    steps(10);
    float gliding = view->getContentOffset();
    EXPECT_GT(gliding, released + 50);
    steps(300);
    EXPECT_FALSE(view->isMoving());
    EXPECT_GT(view->getContentOffset(), gliding);
    EXPECT_LE(view->getContentOffset(), 0);
}

TEST_F(ScrollTest, BouncesBackAtBothEnds) {
    struct Case {
        const char* end;
        lv::Vec2 from, to;
        float rest;
    } cases[] = {
        {"past the top", {240, 650}, {240, 450}, -726},
        {"past the bottom", {240, 420}, {240, 620}, 0},
    };
    for (const Case& c : cases) {
        view->setContentOffset(c.rest);
        auto& d = lv::Director::instance();
        d.injectTouchBegan(0, c.from);
        steps(1);
        for (int i = 1; i <= 10; ++i) {
            d.injectTouchMoved(0, c.from + (c.to - c.from) * (i / 10.f));
            steps(1);
        }
        float past = view->getContentOffset() - c.rest;
        // Beyond the end the content moved at half the finger's speed.
        EXPECT_NEAR(std::fabs(past), 100, 1) << c.end;
        steps(5);
        d.injectTouchEnded(0, c.to);
        steps(120);
        EXPECT_NEAR(view->getContentOffset(), c.rest, 0.01) << c.end;
        EXPECT_FALSE(view->isMoving()) << c.end;
    }
}

TEST_F(ScrollTest, AFlingIntoEitherEndGoesPastItAndComesToRestOnIt) {
    struct Case {
        const char* end;
        float start;
        lv::Vec2 from, to;
        float rest;
    } cases[] = {
        {"the bottom", -60, {240, 450}, {240, 600}, 0},
        {"the top", -666, {240, 650}, {240, 500}, -726},
    };
    for (const Case& c : cases) {
        view->setContentOffset(c.start);
        drag(c.from, c.to, 5);  // 30 units a frame, let go while moving
        float farthest = 0;
        for (int i = 0; i < 300 && view->isMoving(); ++i) {
            steps(1);
            farthest = std::max(farthest, std::fabs(view->getContentOffset() - c.rest));
        }
        EXPECT_FALSE(view->isMoving()) << c.end;
        EXPECT_GT(farthest, 10) << c.end << ": no give at the end";
        EXPECT_LT(farthest, 137) << c.end << ": past the view's half height";
        EXPECT_EQ(view->getContentOffset(), c.rest) << c.end;
    }
}

TEST_F(ScrollTest, ContentShowsOnlyInsideTheView) {
    auto* block = lv::Sprite::createSolid({454, 1000}, {255, 255, 0});
    block->setAnchorPoint({0, 0});
    view->getContainer()->addChild(block);
    auto px = drawScene();
    EXPECT_TRUE(near(px.at(240, 500), {255, 255, 0, 255}));
    EXPECT_TRUE(near(px.at(240, 700), {0, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(240, 400), {0, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(5, 500), {0, 0, 0, 255}));
}

}  // namespace
