#include <gtest/gtest.h>

#include <SDL2/SDL_log.h>

#include "game/app/IntroScene.h"
#include "game/menus/HelpScene.h"
#include "game/menus/MainLayer.h"
#include "game/platform/JNICodes.h"
#include "game/play/GameManager.h"
#include "tests/harness/Harness.h"

namespace {

HarnessOptions logic() {
    HarnessOptions o;
    o.draw = false;
    return o;
}

// The sizes matter for Resized only; the other event types used here leave them at 0.
lv::InputEvent windowEvent(lv::InputEvent::Type type, int w = 0, int h = 0) {
    lv::InputEvent e;
    e.type = type;
    e.width = w;
    e.height = h;
    return e;
}

TEST(ScreenSize, ChangesThatDoNothing) {
    Harness h(logic());
    lv::Director& d = h.director();
    const lv::Size before = d.getFrameSize();
    const std::pair<int, int> sizes[] = {{0, 800},  {480, 0}, {-5, 800},
                                         {480, -1}, {0, 0},   {int(before.width), int(before.height)}};
    for (auto [w, hgt] : sizes) {
        // Something only a real change would overwrite.
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::Unknown);
        h.app().onScreenSizeChanged(w, hgt);
        EXPECT_EQ(d.getFrameSize(), before) << w << " x " << hgt;
        EXPECT_EQ(d.getResolutionPolicy(), lv::ResolutionPolicy::Unknown) << w << " x " << hgt;
    }
}

TEST(ScreenSize, NewSizeRefitsTheDesignSpace) {
    Harness h(logic());
    lv::Director& d = h.director();
    h.windowEvent(windowEvent(lv::InputEvent::Type::Resized, 720, 1280));
    h.step();
    EXPECT_EQ(d.getFrameSize(), lv::Size(720, 1280));
    EXPECT_EQ(d.getDesignSize(), lv::Size(480, 800));
    EXPECT_EQ(d.getResolutionPolicy(), lv::ResolutionPolicy::ShowAll);
    // An unknown policy becomes show all.
    d.setDesignResolution({480, 800}, lv::ResolutionPolicy::Unknown);
    h.app().onScreenSizeChanged(1000, 800);
    EXPECT_EQ(d.getFrameSize(), lv::Size(1000, 800));
    EXPECT_EQ(d.getResolutionPolicy(), lv::ResolutionPolicy::ShowAll);
    // Uniform and centred: 260 spare pixels on each side.
    EXPECT_EQ(d.convertToDesign({500, 200}), lv::Vec2(240, 600));
    EXPECT_EQ(d.convertToDesign({260, 800}), lv::Vec2(0, 0));
}

TEST(ScreenSize, WithoutADrawingViewNothingHappens) {
    HarnessOptions o = logic();
    o.launch = false;
    Harness h(o);
    // Entering creates the application object without launching it, so it has no view yet.
    GameApplication* app = GameApplication::enter();
    ASSERT_FALSE(app->hasView());
    const lv::Size before = h.director().getFrameSize();
    app->onScreenSizeChanged(300, 500);
    EXPECT_EQ(h.director().getFrameSize(), before);
}

TEST(Lifecycle, BackgroundStopsEveryClockAndForegroundResumesIt) {
    Harness h(logic());
    h.step(100);
    h.windowEvent(windowEvent(lv::InputEvent::Type::Backgrounded));
    // The event takes effect in this step, which does not count towards the logo's time: 100
    // before and 80 after the pause make 180.
    h.step(1);
    EXPECT_FALSE(h.director().isAnimating());
    // Far more than the 80 frames still missing, so a clock left running would have changed the
    // scene.
    h.step(500);
    ASSERT_NE(h.find<IntroScene>(), nullptr) << "the logo's timer ran in the background";
    h.windowEvent(windowEvent(lv::InputEvent::Type::Foregrounded));
    h.step(1);
    EXPECT_TRUE(h.director().isAnimating());
    // 100 frames before, this one and 78 more make the 180 of the logo's 3 s.
    h.step(78);
    EXPECT_NE(h.find<IntroScene>(), nullptr);
    h.step(1);
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
}

TEST(Lifecycle, ForegroundWithoutBackgroundRestartsCleanly) {
    Harness h(logic());
    h.step(60);
    // Repeated starts must neither reset the logo's time nor make it run faster: 60 frames before
    // and 119 after still leave one to go.
    for (int i = 0; i < 3; ++i) h.app().onEnterForeground();
    EXPECT_TRUE(h.director().isAnimating());
    h.step(119);
    EXPECT_NE(h.find<IntroScene>(), nullptr);
    h.step(1);
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
}

TEST(Lifecycle, BackgroundTouchesNoGameState) {
    Harness h(logic());
    h.platform().clear();
    h.app().onEnterBackground();
    // The second call must not stack: a single return to the foreground below is enough to run
    // again.
    h.app().onEnterBackground();
    EXPECT_FALSE(h.director().isAnimating());
    EXPECT_FALSE(h.director().isPaused()) << "pausing a game is the platform's pause code, not this";
    EXPECT_TRUE(h.platform().codes().empty());
    h.app().onEnterForeground();
    EXPECT_TRUE(h.director().isAnimating());
}

TEST(Lifecycle, ClosingTheWindowEndsTheGameAfterTheFrameUnderWay) {
    Harness h(logic());
    h.windowEvent(windowEvent(lv::InputEvent::Type::Quit));
    // Still running, because the event alone does not end the game; the frame that follows does.
    EXPECT_TRUE(h.app().isRunning());
    h.step();
    EXPECT_FALSE(h.app().isRunning());
}

TEST(Lifecycle, AMatchStartsOnTheFrameAfterThePlatformAsks) {
    Harness h(logic());
    GameManager::getInstance()->setNetWork(false);
    h.receive(JNIReceive::MATCH_START);
    EXPECT_FALSE(GameManager::getInstance()->isNetWork()) << "never inside the incoming call";
    h.step();
    EXPECT_TRUE(GameManager::getInstance()->isNetWork());
    GameManager::getInstance()->setNetWork(false);
}

TEST(Lifecycle, EnteringAgainReplacesTheApplicationObject) {
    std::vector<std::string> lines;
    SDL_LogOutputFunction oldOutput = nullptr;
    void* oldData = nullptr;
    // The old output is kept so it can be put back before lines goes out of scope; the logger
    // holds a pointer to it until then.
    SDL_LogGetOutputFunction(&oldOutput, &oldData);
    // The callback is a plain function pointer, so the lambda captures nothing and gets the list
    // through the data argument.
    SDL_LogSetOutputFunction(
        [](void* data, int, SDL_LogPriority, const char* message) {
            static_cast<std::vector<std::string>*>(data)->push_back(message);
        },
        &lines);
    // SDL drops debug messages of this category by default, which would leave the list empty.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_DEBUG);

    GameApplication* first = GameApplication::enter();
    EXPECT_EQ(GameApplication::current(), first);
    EXPECT_EQ(lv::Application::instance(), first);
    GameApplication* second = GameApplication::enter();
    EXPECT_EQ(GameApplication::current(), second);
    EXPECT_EQ(lv::Application::instance(), second);
    // One call undoes two entries: they replace each other and are not counted.
    GameApplication::leave();
    EXPECT_EQ(GameApplication::current(), nullptr);
    EXPECT_EQ(lv::Application::instance(), nullptr);

    SDL_LogResetPriorities();
    SDL_LogSetOutputFunction(oldOutput, oldData);
    // One debug line for each entry, tagged "main".
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the very start of the line, which
    // makes this a prefix test.
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("main: ", 0), 0u) << line;
}

}  // namespace
