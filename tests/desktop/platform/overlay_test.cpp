/*
 * Drives the desktop platform's overlay from both ends: requests go in through
 * JNIManager::cpp2java, input through the Director's inject calls, and the results are read from
 * the layer's overlay() or from rendered pixels. The fixture installs the layer first and then
 * registers two listeners that stand for the game, so their counters show whether input got past
 * an open list. The Director and the platform layer are shared by the whole process, which is why
 * setup and teardown reset them around each test.
 */
#include "tests/game/platform/PlatformFixture.h"
#include "desktop/platform/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Renderer.h"
#include "engine/Window.h"
#include "game/platform/JNIManager.h"

namespace {

class OverlayTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        lv::Director::instance().reset();
        DesktopPlatformOptions options;
        options.dataDir = dir_.string();
        // Answers null for every name, so settings of the machine running the tests do not come in
        // through this hook.
        options.getenv = [](const char*) -> const char* { return nullptr; };
        options.setClipboard = [](const std::string&) { return true; };
        layer_ = DesktopPlatform::install(options);
        JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
        layer_->update(1.0f / 60);

        // What the game's screens would hear: a popup's key listener and a
        // touch listener.
        auto& dispatcher = lv::Director::instance().getEventDispatcher();
        keys_ = lv::KeyboardListener::create();
        // Counts releases only, so one press() adds at most one.
        keys_->onKeyReleased = [this](lv::KeyCode, lv::Event*) { ++gameKeys_; };
        dispatcher.addFixedListener(keys_, -1);
        touches_ = lv::TouchListener::create();
        touches_->onTouchBegan = [this](lv::Touch*, lv::Event*) { ++gameTouches_; return true; };
        dispatcher.addFixedListener(touches_, -1);
    }
    // Undoes SetUp in reverse: the layer goes first, then the Director's state, then the base
    // fixture.
    void TearDown() override {
        DesktopPlatform::uninstall();
        lv::Director::instance().reset();
        PlatformTest::TearDown();
    }
    // Both halves of the key stroke are injected before the single step, so a handler acting on
    // the press still has the release of the same key to come.
    void press(lv::KeyCode key) {
        lv::Director::instance().injectKeyPressed(key);
        lv::Director::instance().injectKeyReleased(key);
        lv::Director::instance().step(1.0f / 60);
    }
    void click() {
        lv::Director::instance().injectTouchBegan(0, {240, 400});
        lv::Director::instance().injectTouchEnded(0, {240, 400});
        lv::Director::instance().step(1.0f / 60);
    }

    DesktopPlatform* layer_ = nullptr;
    lv::KeyboardListener* keys_ = nullptr;
    lv::TouchListener* touches_ = nullptr;
    int gameKeys_ = 0;
    int gameTouches_ = 0;
};

TEST_F(OverlayTest, TheOpenListTakesEveryInputUntilAClickOrTheBackKey) {
    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    press(lv::KeyCode::Left);
    press(lv::KeyCode::Enter);
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::Achievements);
    click();
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::None);
    // The zeros cover the closing click too: the input that closes the list is used up by it.
    EXPECT_EQ(gameKeys_, 0);
    EXPECT_EQ(gameTouches_, 0);

    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    press(lv::KeyCode::Back);
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::None);
    EXPECT_EQ(gameKeys_, 0);

    // Closed, the game hears its input again.
    press(lv::KeyCode::Back);
    click();
    EXPECT_EQ(gameKeys_, 1);
    EXPECT_EQ(gameTouches_, 1);
}

// The game's buttons send 4 and 5 when a click ends, while the touch is
// still being delivered: that click opens the list and must not close it,
// nor may the key that opened it.
TEST_F(OverlayTest, TheInputThatOpensTheListLeavesItOpen) {
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    auto* button = lv::TouchListener::create();
    button->setSwallowTouches(true);
    button->onTouchBegan = [](lv::Touch*, lv::Event*) { return true; };
    button->onTouchEnded = [](lv::Touch*, lv::Event*) { JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS); };
    dispatcher.addFixedListener(button, -2);
    click();
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::Achievements);
    // The button is still registered, so a click that reached it after the close would open the
    // list again.
    click();
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::None);
    dispatcher.removeListener(button);

    auto* shortcut = lv::KeyboardListener::create();
    shortcut->onKeyPressed = [](lv::KeyCode key, lv::Event*) {
        if (key == lv::KeyCode::Enter) JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    };
    dispatcher.addFixedListener(shortcut, -2);
    press(lv::KeyCode::Enter);
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::Leaderboards);
    press(lv::KeyCode::Back);
    EXPECT_EQ(layer_->overlay(), DesktopPlatform::Overlay::None);
    dispatcher.removeListener(shortcut);
}

TEST_F(OverlayTest, ListAndToastAreDrawnOverTheFrame) {
    auto& window = lv::Window::instance();
    if (!window.isOpen()) {
        lv::WindowOptions o;
        o.headless = true;
        std::string err;
        ASSERT_TRUE(window.open(o, &err)) << err;
    }
    auto& r = lv::Renderer::instance();
    r.setViewport(window.pixelWidth(), window.pixelHeight(), {480, 800});
    // The overlay is drawn after endFrame, on top of the finished scene. The check is an EXPECT
    // because an ASSERT cannot return from a lambda that yields a value.
    auto frame = [&] {
        r.beginFrame({1, 1, 1, 1});  // a white scene
        r.endFrame();
        layer_->drawOverlay();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readPixels(px, w, h));
        return std::make_tuple(px, w, h);
    };
    // Takes a point in the 480 by 800 space, with y counted upwards, and returns the first of the
    // pixel's four bytes. Rows run downwards, hence the flip: at 480 by 800 pixels, (240, 400)
    // gives column 240, row 799 - 400 = 399. Keep x below 480 and y below 800, since y = 800 would
    // give row -1.
    auto at = [](const std::vector<uint8_t>& px, int w, int h, float x, float y) {
        int col = static_cast<int>(x * w / 480), row = h - 1 - static_cast<int>(y * h / 800);
        return px[(static_cast<size_t>(row) * w + col) * 4];
    };

    auto [plain, w0, h0] = frame();
    EXPECT_EQ(at(plain, w0, h0, 240, 400), 255);  // nothing over the scene

    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    auto [list, w1, h1] = frame();
    EXPECT_LT(at(list, w1, h1, 5, 400), 40);  // the shade
    int bright = 0;
    // Samples 280 points along one line across the title; more than 10 must be bright against the
    // shade.
    for (float x = 100; x < 380; x += 1) bright += at(list, w1, h1, x, 752) > 150;
    EXPECT_GT(bright, 10) << "the title's glyphs";

    // The list has to go first, or its shade would darken the centre that must be white again
    // under the toast.
    layer_->closeOverlay();
    JNIManager::Instance()->cpp2java(JNIType::SHARE);
    auto [toast, w2, h2] = frame();
    EXPECT_EQ(at(toast, w2, h2, 240, 400), 255);
    EXPECT_LT(at(toast, w2, h2, 35, 130), 60);  // the toast's box
    lv::Director::instance().setFrameInterval(1.0f / 60);
    // 130 frames of 1/60 s are about 2.17 seconds, by which time the toast must be gone.
    for (int i = 0; i < 130; ++i) layer_->afterFrame();
    auto [after, w3, h3] = frame();
    EXPECT_EQ(at(after, w3, h3, 35, 130), 255);
}

}  // namespace
