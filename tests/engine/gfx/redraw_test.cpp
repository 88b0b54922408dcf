// Drawing only what changed, on the real GLES2 path: a frame is drawn when
// something on screen may look different and skipped otherwise, and a
// skipped frame leaves the last picture in the back buffer.
#include <functional>
#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class RedrawTest : public lvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        auto& d = lv::Director::instance();
        d.reset();
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
        d.setFrameSize(480, 800);
        scene = lv::Scene::create();
        d.runWithScene(scene);
        square = lv::Sprite::createSolid({40, 40}, {255, 255, 255});
        square->setPosition(100, 100);
        scene->addChild(square);
    }
    void TearDown() override {
        lv::Director::instance().setReuseDrawing(true);
        lv::Director::instance().reset();
        lv::AutoreleasePool::instance().drain();
        GfxTest::TearDown();
    }
    // Steps one frame and says whether it was drawn.
    bool drawn() {
        auto& d = lv::Director::instance();
        d.step(kFrame);
        return d.wasFrameDrawn();
    }
    lv::Scene* scene = nullptr;
    lv::Sprite* square = nullptr;
};

TEST_F(RedrawTest, OnlyFramesThatMayLookDifferentAreDrawn) {
    auto& d = lv::Director::instance();
    EXPECT_TRUE(drawn()) << "the first frame of a scene";
    EXPECT_FALSE(drawn()) << "nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    lv::RefPtr<lv::Sprite> offstage(lv::Sprite::createSolid({10, 10}));
    auto* label = lv::Label::createWithSystemFont("7", "", 20);
    scene->addChild(label);
    drawn();
    const Case cases[] = {
        {"moved", [&] { square->setPosition(120, 100); }, true},
        {"moved to where it is", [&] { square->setPosition(120, 100); }, false},
        {"tinted",
         [&] {
             square->setColor({255, 0, 0});
         },
         true},
        {"faded", [&] { square->setOpacity(100); }, true},
        {"the same opacity again", [&] { square->setOpacity(100); }, false},
        {"hidden", [&] { square->setVisible(false); }, true},
        {"shown", [&] { square->setVisible(true); }, true},
        {"a child added",
         [&] {
             scene->addChild(lv::Sprite::createSolid({5, 5}));
         },
         true},
        {"text changed", [&] { label->setString("8"); }, true},
        {"a node of no scene moved", [&] { offstage->setPosition(50, 50); }, false},
        {"a touch",
         [&] {
             d.injectTouchBegan(0, {400, 700});
         },
         true},
        {"a timer that changes nothing", [&] { scene->scheduleOnce([](float) {}, 0, "idle"); }, false},
        {"asked for", [&] { d.setNeedsRedraw(); }, true},
        {"the clear colour",
         [&] {
             d.setClearColor({0, 0, 0.2f, 1});
         },
         true},
        {"the window's size", [&] { d.setFrameSize(480, 800); }, true},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(drawn(), c.draws) << c.what;
        EXPECT_FALSE(drawn()) << "and the frame after: " << c.what;
    }
    d.injectTouchEnded(0, {400, 700});
    drawn();

    // An action draws every frame while it moves, then no more.
    square->runAction(lv::MoveBy::create(3 * kFrame, {30, 0}));
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());
    // A delay moves nothing.
    square->runAction(lv::DelayTime::create(1));
    EXPECT_FALSE(drawn());

    // A render texture of the scene drawn into between frames.
    auto* canvas = lv::RenderTexture::create(64, 64);
    scene->addChild(canvas);
    drawn();
    canvas->clear({1, 0, 0, 1});
    EXPECT_TRUE(drawn());

    // A new scene is drawn on the frame after the switch.
    d.replaceScene(lv::Scene::create());
    drawn();
    EXPECT_TRUE(drawn());
    EXPECT_FALSE(drawn());

    // Reusing nothing: every frame is drawn.
    d.setReuseDrawing(false);
    EXPECT_TRUE(drawn());
    EXPECT_TRUE(drawn());
}

TEST_F(RedrawTest, ASkippedFrameLeavesTheLastPictureInTheBackBuffer) {
    auto& d = lv::Director::instance();
    drawn();
    const lvtest::Pixels before = lvtest::readWindow();
    // Something outside the director draws over the window (and would be
    // overdrawn by a real frame).
    r.beginFrame({0, 1, 0, 1});
    r.endFrame();
    d.setNeedsRedraw();
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(lvtest::near(lvtest::readWindow().at(100, 100), {255, 255, 255, 255}));
    EXPECT_TRUE(lvtest::near(lvtest::readWindow().at(300, 300), before.at(300, 300)));
    ASSERT_FALSE(drawn());
    const lvtest::Pixels after = lvtest::readWindow();
    EXPECT_EQ(after.rgba, before.rgba);
    // A frame that drew nothing can be drawn for a picture after all.
    r.beginFrame({0, 1, 0, 1});
    r.endFrame();
    d.redraw();
    EXPECT_TRUE(d.wasFrameDrawn());
    EXPECT_EQ(lvtest::readWindow().rgba, before.rgba);
}

}  // namespace
