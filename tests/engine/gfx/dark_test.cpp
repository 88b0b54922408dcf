// The darkness of a dark-mode game on the real GLES2 path: drawn over a white
// maze floor and read back, its opacity over time, the lights' fall-off, the
// walked path, torches, a race's lights and the flash.
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/play/DarkLayer.h"
#include "tests/engine/gfx/GfxFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// A point far from every light.
constexpr float kFarX = 440, kFarY = 60;

class DarkTest : public lvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        auto& d = lv::Director::instance();
        d.reset();
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
        d.setFrameSize(480, 800);
        scene = lv::Scene::create();
        d.runWithScene(scene);
        play = lv::Layer::create();
        scene->addChild(play);
        auto* floor = lv::Sprite::createSolid({480, 800}, {255, 255, 255});
        floor->setPosition(240, 400);
        play->addChild(floor, -1);
    }
    void TearDown() override {
        lv::Director::instance().reset();
        lv::AutoreleasePool::instance().drain();
        GfxTest::TearDown();
    }
    // The darkness on the play layer, drawn every frame as the play scene's
    // update draws it.
    DarkLayer* addDark(bool race = false) {
        dark = DarkLayer::create(40, race);
        EXPECT_NE(dark, nullptr);
        play->addChild(dark, 1, 10000);
        play->schedule([this](float dt) { dark->drawDark(dt); }, 0, "dark");
        return dark;
    }
    // Steps until `seconds` of game time have passed since the start.
    void runUntil(float seconds) {
        auto& d = lv::Director::instance();
        while (elapsed_ + kFrame / 2 < seconds) {
            d.step(kFrame);
            elapsed_ += kFrame;
        }
    }
    void checkFlash(float flashAt, float darkBefore);
    // How much of the white floor shows at a point: 255 lit, 0 dark.
    int light(float x, float y) { return lvtest::readWindow().at(x, y).r; }

    lv::Scene* scene = nullptr;
    lv::Layer* play = nullptr;
    DarkLayer* dark = nullptr;
    float elapsed_ = 0;
};

TEST_F(DarkTest, DarknessFadesInFromItsStartToFullOverFourSeconds) {
    addDark()->fadeInAfter(1.2f);
    struct Moment {
        float at;
        int light;
    };
    for (Moment m : {Moment{0.1f, 255}, Moment{1.0f, 255}, Moment{2.2f, 191}, Moment{3.2f, 128}, Moment{5.2f, 0},
                     Moment{8.0f, 0}}) {
        runUntil(m.at);
        EXPECT_NEAR(light(kFarX, kFarY), m.light, 4) << "at " << m.at << " s";
    }
    EXPECT_FLOAT_EQ(dark->getDarkAlpha(), 1);
    EXPECT_FALSE(dark->isFadingIn());
}

TEST_F(DarkTest, FigureLightFallsOffWithDistanceAndFollowsTheFigure) {
    addDark()->setDarkFadeIn(0);
    dark->setPlayerPosition({240, 400});
    runUntil(4.5f);
    // The light is mask.png at 4.2 times its 64 units: 134 units of radius.
    std::vector<int> seen;
    for (float r : {0.f, 30.f, 60.f, 90.f, 120.f, 150.f}) seen.push_back(light(240 + r, 400));
    EXPECT_GT(seen.front(), 235) << "the figure stands in full light";
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i], seen[i - 1] + 1) << "darker with distance, at step " << i;
    EXPECT_GT(seen[2], 20) << "still lit half way out";
    EXPECT_LT(seen[2], seen[0]);
    EXPECT_LT(seen.back(), 4) << "dark beyond the light's edge";
    EXPECT_NEAR(light(240, 400 + 60), seen[2], 4) << "round: the same in every direction";

    dark->setPlayerPosition({100, 650});
    runUntil(4.6f);
    EXPECT_GT(light(100, 650), 235);
    EXPECT_LT(light(240, 400), 4) << "the light went with the figure";
}

TEST_F(DarkTest, WalkedCellsGoalGateAndTorchesStayLit) {
    addDark()->setDarkFadeIn(0);
    dark->setPlayerPosition({240, 400});
    dark->setGoalGate({420, 720});
    // Painted twice with the maximum equation: no brighter than once.
    ASSERT_TRUE(dark->setWayMask({60, 200}));
    ASSERT_TRUE(dark->setWayMask({60, 200}));
    ASSERT_TRUE(dark->setWayMask({100, 200}));
    EXPECT_EQ(lv::Renderer::instance().blendEquation(), lv::BlendEquation::Add);
    dark->setTorch(0, {380, 150});
    dark->setTorch(5, {10, 10});  // no such torch
    runUntil(4.5f);
    EXPECT_GT(light(60, 200), 200) << "a walked cell's centre";
    EXPECT_GT(light(100, 200), 200) << "the next walked cell";
    EXPECT_LT(light(60, 260), 4) << "beside the path";
    EXPECT_GT(light(420, 720), 200) << "the goal gate";
    EXPECT_GT(light(380, 150), 220) << "a torch";
    EXPECT_LT(light(10, 10), 4);
    EXPECT_LT(light(kFarX, kFarY + 300), 4);
}

TEST_F(DarkTest, RaceLightsBothFiguresAndBothGatesButNoTorches) {
    addDark(true)->setDarkFadeIn(0);
    dark->setPlayerPosition({120, 400});
    dark->setOpponentPosition({360, 400});
    dark->setGoalGate({60, 740});
    dark->setOpponentGate({420, 740});
    dark->setTorch(0, {240, 100});
    runUntil(4.5f);
    EXPECT_GT(light(120, 400), 235);
    EXPECT_GT(light(360, 400), 235);
    EXPECT_GT(light(60, 740), 200);
    EXPECT_GT(light(420, 740), 200);
    EXPECT_LT(light(240, 100), 4) << "a race has no torches";
}

// The flash used at `flashAt` s of a game whose darkness starts at 1.2 s.
void DarkTest::checkFlash(float flashAt, float darkBefore) {
    addDark()->fadeInAfter(1.2f);
    runUntil(flashAt);
    EXPECT_NEAR(dark->getDarkAlpha(), darkBefore, 0.02f);
    lv::RefPtr<lv::Sprite> overlay(lv::Sprite::createSolid({480, 800}, {255, 255, 255}));
    overlay->setPosition(240, 400);
    play->addChild(overlay.get(), 10);
    dark->flash(overlay.get());
    runUntil(flashAt + 0.05f);
    EXPECT_NE(overlay->getParent(), nullptr) << "the white flash still shows";
    EXPECT_FALSE(dark->isFadingIn()) << "a fade-in under way stops";
    runUntil(flashAt + 0.15f);
    EXPECT_EQ(overlay->getParent(), nullptr) << "the overlay is gone";
    EXPECT_GT(light(kFarX, kFarY), 250) << "no darkness";
    runUntil(flashAt + 5.9f);
    EXPECT_GT(light(kFarX, kFarY), 250) << "still none";
    runUntil(flashAt + 8.0f);
    EXPECT_NEAR(light(kFarX, kFarY), 128, 4) << "half way back";
    runUntil(flashAt + 10.1f);
    EXPECT_LT(light(kFarX, kFarY), 4) << "dark again";
}

TEST_F(DarkTest, FlashAtFullDarknessLiftsItThenItFadesBack) { checkFlash(6.0f, 1.0f); }

TEST_F(DarkTest, FlashDuringTheFirstFadeInLiftsItThenItFadesBack) { checkFlash(2.2f, 0.25f); }

TEST_F(DarkTest, TheDarknessIsDrawnAgainOnlyWhenWhatItShowsChanges) {
    auto& d = lv::Director::instance();
    addDark()->setDarkFadeIn(0);
    dark->setPlayerPosition({240, 400});
    dark->setGoalGate({420, 720});
    runUntil(4.5f);
    ASSERT_FALSE(dark->isFadingIn());
    struct Case {
        const char* what;
        std::function<void()> change;
        long redraws;  // after the next frames
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the figure standing where it stands",
         [&] {
             dark->setPlayerPosition({240, 400});
         },
         0},
        {"the figure moved",
         [&] {
             dark->setPlayerPosition({250, 400});
         },
         1},
        {"a walked square",
         [&] {
             dark->setWayMask({60, 200});
         },
         1},
        {"a torch placed",
         [&] {
             dark->setTorch(1, {380, 150});
         },
         1},
        {"the flash", [&] { dark->setDarkFadeOut(0); }, 1},
    };
    for (const Case& c : cases) {
        const long before = dark->redrawCount();
        c.change();
        runUntil(elapsed_ + 0.2f);
        EXPECT_EQ(dark->redrawCount() - before, c.redraws) << c.what;
    }
    // No darkness: nothing is laid over the maze at all.
    EXPECT_EQ(dark->plainShare(), 0);
    EXPECT_GT(light(kFarX, kFarY), 250);
    dark->setDarkFadeIn(0);
    runUntil(elapsed_ + 4.5f);
    // Full darkness: what no light reaches is plain black.
    EXPECT_GT(dark->plainShare(), 0.5f);
    EXPECT_LT(dark->plainShare(), 0.95f);

    // The picture kept, laid in plain and lit parts, is the picture drawn
    // anew and laid whole from the texture.
    const lvtest::Pixels kept = lvtest::readWindow();
    d.setReuseDrawing(false);
    d.step(kFrame);
    d.setReuseDrawing(true);
    EXPECT_EQ(lvtest::readWindow().rgba, kept.rgba);
}

TEST_F(DarkTest, DarknessDrawnAgainInPartsIsTheDarknessDrawnWhole) {
    // A figure running, cells walked, a torch placed: each frame draws only
    // around what changed, clipped to it. At 0.875 pixels a unit the clip's
    // edges fall between pixels, where a clear and a light reaching other
    // pixels would show.
    auto& d = lv::Director::instance();
    d.setFrameSize(420, 700);
    addDark()->setDarkFadeIn(0);
    dark->setPlayerPosition({100, 100});
    dark->setGoalGate({420, 720});
    dark->setTorch(0, {300, 500});
    runUntil(4.5f);
    ASSERT_FALSE(dark->isFadingIn());
    const long parts = dark->partRedrawCount();
    for (int i = 0; i < 40; ++i) {
        const lv::Vec2 at{100 + 7.3f * float(i), 100 + 3.1f * float(i)};
        dark->setPlayerPosition(at);
        if (i % 5 == 0) dark->setWayMask(at);
        if (i == 20) dark->setTorch(2, {80, 650});
        runUntil(elapsed_ + kFrame);
    }
    EXPECT_GE(dark->partRedrawCount() - parts, 40) << "drawn in parts";
    lvtest::Pixels inParts = lvtest::readTarget(dark->getDarknessTexture()->getTarget());
    d.setReuseDrawing(false);
    d.step(kFrame);
    d.setReuseDrawing(true);
    const lvtest::Pixels whole = lvtest::readTarget(dark->getDarknessTexture()->getTarget());
    ASSERT_EQ(inParts.rgba.size(), whole.rgba.size());
    long differing = 0;
    for (size_t i = 0; i < whole.rgba.size(); ++i) differing += inParts.rgba[i] != whole.rgba[i];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(light(100 + 7.3f * 39, 100 + 3.1f * 39), 0) << "the figure's light went with it";
    d.setFrameSize(480, 800);
}

TEST_F(DarkTest, ANewWindowSizeRemakesTheDarknessAndKeepsTheWalkedPath) {
    addDark()->setDarkFadeIn(0);
    dark->setPlayerPosition({240, 400});
    ASSERT_TRUE(dark->setWayMask({60, 200}));
    runUntil(4.5f);
    lv::Director::instance().setFrameSize(300, 500);
    runUntil(4.6f);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(dark->getDarknessTexture()->getTarget()->readPixels(px, w, h));
    EXPECT_EQ(w, 300) << "the window's own pixels, not the old ones stretched";
    EXPECT_EQ(h, 500);
    EXPECT_GT(light(60, 200), 200) << "the walked cell is still lit";
    EXPECT_LT(light(60, 300), 4);
    EXPECT_GT(light(240, 400), 235);
    lv::Director::instance().setFrameSize(480, 800);
}

}  // namespace
