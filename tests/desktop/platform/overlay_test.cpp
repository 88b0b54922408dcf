// The platform layer's overlay: its pages take every input while open, are
// played with the mouse, the keyboard (a controller's keys are the same) and
// the wheel, and are drawn over the frame in the game's look.
#include "desktop/platform/DesktopPlatform.h"
#include "desktop/platform/PlatformOverlayKeyboardPage.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Renderer.h"
#include "engine/Window.h"
#include "game/platform/JNIManager.h"
#include "game/ui/StringUtil.h"
#include "tests/game/platform/PlatformFixture.h"

namespace {

class OverlayTest : public PlatformTest {
protected:
    void SetUp() override {
        // The game's pictures and texts, behind the test's own folder.
        const std::vector<std::string> gamePaths = lv::Files::instance().searchPaths();
        PlatformTest::SetUp();
        for (const std::string& path : gamePaths) lv::Files::instance().addSearchPath(path);
        lv::Director::instance().reset();
        StringUtil::Instance()->loadTxt("en");
        DesktopPlatformOptions options;
        options.dataDir = dir_.string();
        options.getenv = [](const char*) -> const char* { return nullptr; };
        options.setClipboard = [](const std::string&) { return true; };
        layer_ = DesktopPlatform::install(options);
        JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
        layer_->update(1.0f / 60);

        // What the game's screens would hear: a popup's key listener and a
        // touch listener.
        auto& dispatcher = lv::Director::instance().getEventDispatcher();
        keys_ = lv::KeyboardListener::create();
        keys_->onKeyReleased = [this](lv::KeyCode, lv::Event*) { ++gameKeys_; };
        dispatcher.addFixedListener(keys_, -1);
        touches_ = lv::TouchListener::create();
        touches_->onTouchBegan = [this](lv::Touch*, lv::Event*) {
            ++gameTouches_;
            return true;
        };
        dispatcher.addFixedListener(touches_, -1);
        wheel_ = lv::WheelListener::create();
        wheel_->onWheel = [this](lv::WheelEvent*) { ++gameWheels_; };
        dispatcher.addFixedListener(wheel_, -1);
    }
    void TearDown() override {
        DesktopPlatform::uninstall();
        lv::Director::instance().reset();
        PlatformTest::TearDown();
    }
    void press(lv::KeyCode key) {
        lv::Director::instance().injectKeyPressed(key);
        lv::Director::instance().injectKeyReleased(key);
        lv::Director::instance().step(1.0f / 60);
    }
    void click(lv::Vec2 at) {
        lv::Director::instance().injectTouchBegan(0, at);
        lv::Director::instance().injectTouchEnded(0, at);
        lv::Director::instance().step(1.0f / 60);
    }
    lv::Vec2 centreOf(const std::string& control) {
        lv::Rect r = overlay().boxOf(control);
        EXPECT_FALSE(r.isZero()) << control;
        return {r.midX(), r.midY()};
    }
    PlatformOverlay& overlay() { return layer_->overlayView(); }

    DesktopPlatform* layer_ = nullptr;
    lv::KeyboardListener* keys_ = nullptr;
    lv::TouchListener* touches_ = nullptr;
    lv::WheelListener* wheel_ = nullptr;
    int gameKeys_ = 0;
    int gameTouches_ = 0;
    int gameWheels_ = 0;
};

TEST_F(OverlayTest, AnOpenPageTakesEveryInputUntilItIsClosed) {
    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    EXPECT_EQ(layer_->overlayPage(), "achievements");
    press(lv::KeyCode::Left);
    press(lv::KeyCode::Enter);
    click({240, 400});
    lv::Director::instance().injectWheel({240, 400}, -2);
    EXPECT_EQ(layer_->overlayPage(), "achievements");
    // The close button.
    click(centreOf("close"));
    EXPECT_EQ(layer_->overlayPage(), "none");
    EXPECT_EQ(gameKeys_, 0);
    EXPECT_EQ(gameTouches_, 0);
    EXPECT_EQ(gameWheels_, 0);

    // The back key, and a tap on the dimmed area beside the panel.
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    press(lv::KeyCode::Back);
    EXPECT_EQ(layer_->overlayPage(), "none");
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    click({4, 400});
    EXPECT_EQ(layer_->overlayPage(), "none");
    EXPECT_EQ(gameKeys_, 0);
    EXPECT_EQ(gameTouches_, 0);

    // Closed, the game hears its input again.
    press(lv::KeyCode::Back);
    click({240, 400});
    EXPECT_EQ(gameKeys_, 1);
    EXPECT_EQ(gameTouches_, 1);
}

// The game's buttons send 4 and 5 when a click ends, while the touch is
// still being delivered, and a key shortcut may send them on its press: the
// input that opens a page does nothing on it.
TEST_F(OverlayTest, TheInputThatOpensAPageLeavesItOpen) {
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    auto* button = lv::TouchListener::create();
    button->setSwallowTouches(true);
    button->onTouchBegan = [](lv::Touch*, lv::Event*) { return true; };
    button->onTouchEnded = [](lv::Touch*, lv::Event*) { JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS); };
    dispatcher.addFixedListener(button, -2);
    // Where the page's close button will be.
    click({424, 742});
    EXPECT_EQ(layer_->overlayPage(), "achievements");
    dispatcher.removeListener(button);
    press(lv::KeyCode::Back);

    auto* shortcut = lv::KeyboardListener::create();
    shortcut->onKeyPressed = [](lv::KeyCode key, lv::Event*) {
        if (key == lv::KeyCode::Back) JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    };
    dispatcher.addFixedListener(shortcut, -2);
    press(lv::KeyCode::Back);
    EXPECT_EQ(layer_->overlayPage(), "leaderboards");
    dispatcher.removeListener(shortcut);
    press(lv::KeyCode::Back);
    EXPECT_EQ(layer_->overlayPage(), "none");
}

TEST_F(OverlayTest, TheKeysMoveAVisibleFocusAndPressWhatItIsOn) {
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    EXPECT_FALSE(overlay().isFocusShown());
    // The first key shows where the focus is; it moves nothing.
    press(lv::KeyCode::Right);
    EXPECT_TRUE(overlay().isFocusShown());
    EXPECT_EQ(overlay().focused(), "tab:0");
    press(lv::KeyCode::Right);
    press(lv::KeyCode::Right);
    press(lv::KeyCode::Right);
    EXPECT_EQ(overlay().focused(), "tab:3");
    press(lv::KeyCode::Right);  // nothing further that way
    EXPECT_EQ(overlay().focused(), "tab:3");
    press(lv::KeyCode::Enter);
    auto* page = dynamic_cast<PlatformOverlayLeaderboardPage*>(overlay().page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->board().kind, PlatformOverlayLeaderboardPage::Board::Kind::Stage);
    // Built again with the stage steps below the tabs: the focus stays on its tab.
    EXPECT_EQ(overlay().focused(), "tab:3");
    press(lv::KeyCode::Down);
    EXPECT_EQ(overlay().focused(), "stage:+10");
    press(lv::KeyCode::Space);
    EXPECT_EQ(page->board().stage, 11);
    press(lv::KeyCode::Up);
    press(lv::KeyCode::Up);
    EXPECT_EQ(overlay().focused(), "close");
    // A touch hides the focus until the next key.
    click({240, 300});
    EXPECT_FALSE(overlay().isFocusShown());
    EXPECT_EQ(layer_->overlayPage(), "leaderboards");
}

TEST_F(OverlayTest, TheListScrollsByWheelKeysAndDragAndFollowsTheFocus) {
    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    const lv::Rect first = overlay().boxOf("achievement:30");
    const lv::Rect last = overlay().boxOf("achievement:114");
    ASSERT_FALSE(first.isZero());
    EXPECT_GT(first.maxY(), last.maxY() + 20 * 70) << "28 rows one under the other";
    EXPECT_EQ(overlay().scroll(), 0);

    lv::Director::instance().injectWheel({240, 400}, -2);
    lv::Director::instance().step(1.0f / 60);
    EXPECT_EQ(overlay().scroll(), 2 * PlatformOverlay::kWheelStep);
    lv::Director::instance().injectWheel({240, 400}, 5);
    lv::Director::instance().step(1.0f / 60);
    EXPECT_EQ(overlay().scroll(), 0) << "not above the top";
    press(lv::KeyCode::End);
    const float bottom = overlay().scroll();
    EXPECT_GT(bottom, 1500);
    press(lv::KeyCode::PageDown);
    EXPECT_EQ(overlay().scroll(), bottom) << "not below the end";
    press(lv::KeyCode::Home);
    EXPECT_EQ(overlay().scroll(), 0);

    // Dragging the list up by 100 units scrolls it by as much, and presses nothing.
    auto& d = lv::Director::instance();
    d.injectTouchBegan(0, {240, 300});
    d.injectTouchMoved(0, {240, 350});
    d.injectTouchMoved(0, {240, 400});
    d.injectTouchEnded(0, {240, 400});
    d.step(1.0f / 60);
    EXPECT_EQ(overlay().scroll(), 100);
    EXPECT_EQ(layer_->overlayPage(), "achievements");

    // Walking the rows with the keys keeps the focused one in view.
    press(lv::KeyCode::Home);
    press(lv::KeyCode::Down);
    EXPECT_EQ(overlay().focused(), "achievement:30");
    for (int i = 0; i < 27; ++i) press(lv::KeyCode::Down);
    EXPECT_EQ(overlay().focused(), "achievement:114");
    const lv::Rect shown = overlay().boxOf("achievement:114");
    const lv::Rect area = overlay().boxOf("achievement:30");
    EXPECT_GE(shown.minY(), 40);
    EXPECT_GT(area.minY(), 800) << "the first row scrolled out of view";
}

TEST_F(OverlayTest, AClickPressesOnlyTheControlItBeganAndEndedOn) {
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    auto* page = dynamic_cast<PlatformOverlayLeaderboardPage*>(overlay().page());
    ASSERT_NE(page, nullptr);
    auto& d = lv::Director::instance();
    // Began on one tab, ended on another: nothing.
    d.injectTouchBegan(0, centreOf("tab:1"));
    d.injectTouchEnded(0, centreOf("tab:2"));
    d.step(1.0f / 60);
    EXPECT_EQ(page->board().kind, PlatformOverlayLeaderboardPage::Board::Kind::TimeAttack);
    click(centreOf("tab:2"));
    EXPECT_EQ(page->board().kind, PlatformOverlayLeaderboardPage::Board::Kind::RaceWins);
}

TEST_F(OverlayTest, TheNameIsTypedOnThePagesKeysOrTheKeyboardAndKept) {
    JNIManager::Instance()->cpp2java(JNIType::OPEN_PROFILE);
    EXPECT_EQ(layer_->overlayPage(), "profile");
    click(centreOf("name"));
    ASSERT_EQ(layer_->overlayPage(), "keyboard");
    auto* field = dynamic_cast<PlatformOverlayKeyboardPage*>(overlay().page());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "") << "no name chosen yet";
    // With the mouse: a capital first, then small letters.
    for (const char* key : {"key:M", "key:I", "key:N", "key:A"}) click(centreOf(key));
    EXPECT_EQ(field->text(), "Mina");
    click(centreOf("erase"));
    click(centreOf("space"));
    EXPECT_EQ(field->text(), "Min ");
    // Typed on the keyboard, in any script; Enter with no key focused is Done.
    field->typed("\xEC\x88\x98");  // 수
    EXPECT_EQ(field->text(), "Min \xEC\x88\x98");
    press(lv::KeyCode::Enter);
    EXPECT_EQ(layer_->overlayPage(), "profile");
    EXPECT_EQ(layer_->profileName(), "Min \xEC\x88\x98");
    EXPECT_STREQ(GameManager::getInstance()->getMyName(), "Min \xEC\x88\x98");

    // A refused name stays on the field with the reason; Cancel keeps the old one.
    click(centreOf("name"));
    field = dynamic_cast<PlatformOverlayKeyboardPage*>(overlay().page());
    ASSERT_NE(field, nullptr);
    while (!field->text().empty()) field->erase();
    field->typed("   ");
    click(centreOf("done"));
    EXPECT_EQ(layer_->overlayPage(), "keyboard");
    EXPECT_EQ(field->error(), "Type a name");
    click(centreOf("cancel"));
    EXPECT_EQ(layer_->overlayPage(), "profile");
    EXPECT_EQ(layer_->profileName(), "Min \xEC\x88\x98");
    GameManager::getInstance()->setMyName("");
}

TEST_F(OverlayTest, AFieldKeepsItsLengthAndACodeOnlyItsLettersAndDigits) {
    PlatformOverlayKeyboardPage::Field name;
    name.maxLength = 4;
    PlatformOverlayKeyboardPage nameField(name);
    nameField.typed(
        "ab\x01\x7f"
        "c\xC3\xA9"
        "defg");  // controls dropped, é is one character
    EXPECT_EQ(nameField.text(), "abc\xC3\xA9");
    nameField.erase();
    EXPECT_EQ(nameField.text(), "abc");

    PlatformOverlayKeyboardPage::Field code;
    code.code = true;
    code.maxLength = 6;
    PlatformOverlayKeyboardPage codeField(code);
    codeField.typed("k7m-2 q\xC3\xA9xyz");
    EXPECT_EQ(codeField.text(), "K7M2QX");
}

TEST_F(OverlayTest, PagesAndTheToastAreDrawnOverTheFrame) {
    auto& window = lv::Window::instance();
    if (!window.isOpen()) {
        lv::WindowOptions o;
        o.headless = true;
        std::string err;
        ASSERT_TRUE(window.open(o, &err)) << err;
    }
    auto& r = lv::Renderer::instance();
    r.setViewport(window.pixelWidth(), window.pixelHeight(), {480, 800});
    struct Frame {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        const uint8_t* at(float x, float y) const {
            const int col = static_cast<int>(x * w / 480), row = h - 1 - static_cast<int>(y * h / 800);
            return &px[(static_cast<size_t>(row) * w + col) * 4];
        }
    };
    auto frame = [&] {
        r.beginFrame({1, 1, 1, 1});  // a white scene
        r.endFrame();
        layer_->drawOverlay();
        Frame f;
        EXPECT_TRUE(r.readPixels(f.px, f.w, f.h));
        return f;
    };

    Frame plain = frame();
    EXPECT_EQ(plain.at(240, 400)[0], 255);  // nothing over the scene

    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    Frame page = frame();
    EXPECT_LT(page.at(5, 400)[0], 90) << "the dimmed area beside the panel";
    // The panel's cream and the close button's red.
    const uint8_t* cream = page.at(240, 20 + 24);
    EXPECT_GT(cream[0], 230);
    EXPECT_GT(cream[1], 220);
    const uint8_t* red = page.at(437, 742);  // beside the cross
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[1], 120);

    layer_->closeOverlay();
    JNIManager::Instance()->cpp2java(JNIType::SHARE);
    // The toast's panel across the row it stands on, and the scene around it.
    auto covered = [](const Frame& f) {
        int n = 0;
        for (float x = 0; x < 480; x += 2) n += f.at(x, 210)[2] < 230;
        return n;
    };
    Frame toast = frame();
    EXPECT_EQ(toast.at(240, 400)[0], 255);
    EXPECT_GT(covered(toast), 80);
    lv::Director::instance().setFrameInterval(1.0f / 60);
    for (int i = 0; i < 130; ++i) layer_->afterFrame();
    EXPECT_EQ(covered(frame()), 0);
}

}  // namespace
