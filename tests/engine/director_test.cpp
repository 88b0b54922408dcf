#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Actions.h"
#include "engine/InputDevice.h"
#include "engine/Renderer.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

using CountedNode = lvtest::Counted<Node>;
using CountedScene = lvtest::Counted<Scene>;

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, ExactFitStretchesEachAxisOnItsOwn) {
    struct Case {
        Size window;
        Vec2 pixel;
        Vec2 design;
    };
    const std::vector<Case> cases = {
        {{480, 800}, {0, 0}, {0, 800}},          // top-left corner
        {{480, 800}, {480, 800}, {480, 0}},      // bottom-right corner
        {{960, 1600}, {480, 800}, {240, 400}},   // twice as large: the centre
        {{1920, 1080}, {960, 540}, {240, 400}},  // landscape window, still stretched
        {{1920, 1080}, {192, 108}, {48, 720}},  {{240, 1000}, {60, 250}, {120, 600}},
    };
    for (const auto& c : cases) {
        director().setFrameSize(c.window.width, c.window.height);
        Vec2 d = director().convertToDesign(c.pixel);
        EXPECT_FLOAT_EQ(d.x, c.design.x) << c.window.width << "x" << c.window.height;
        EXPECT_FLOAT_EQ(d.y, c.design.y) << c.window.width << "x" << c.window.height;
    }
    EXPECT_EQ(director().getVisibleSize(), Size(480, 800));
    EXPECT_EQ(director().getResolutionPolicy(), ResolutionPolicy::ExactFit);
}

TEST_F(DirectorTest, ShowAllScalesUniformlyCentresAndIgnoresPressesBesideTheLayout) {
    director().setDesignResolution({480, 800}, ResolutionPolicy::ShowAll);
    struct Case {
        Size window;
        Vec2 pixel;
        Vec2 design;
    };
    const std::vector<Case> cases = {
        {{480, 800}, {0, 0}, {0, 800}},
        {{960, 1600}, {480, 800}, {240, 400}},
        // 0.9 pixels a unit, 424 spare pixels on each side.
        {{1280, 720}, {424, 0}, {0, 800}},
        {{1280, 720}, {640, 360}, {240, 400}},
        {{1280, 720}, {856, 720}, {480, 0}},
        // 1.25 pixels a unit, 300 spare pixels above and below.
        {{600, 1600}, {300, 300}, {240, 800}},
        {{600, 1600}, {0, 1300}, {0, 0}},
    };
    for (const auto& c : cases) {
        director().setFrameSize(c.window.width, c.window.height);
        Vec2 d = director().convertToDesign(c.pixel);
        EXPECT_NEAR(d.x, c.design.x, 1e-3) << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(d.y, c.design.y, 1e-3) << c.window.width << "x" << c.window.height;
        Vec2 back = director().convertToWindow(c.design);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-3);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-3);
    }
    EXPECT_EQ(director().getVisibleSize(), Size(480, 800)) << "all of the layout is on screen";

    director().setFrameSize(1280, 720);
    std::vector<Vec2> began;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocation());
        return true;
    };
    director().getEventDispatcher().addFixedListener(l, -1);
    using T = InputEvent::Type;
    director().handleInputEvent({T::MouseDown, 200, 360});  // beside the layout
    director().handleInputEvent({T::MouseUp, 200, 360});
    director().handleInputEvent({T::MouseDown, 640, 360});
    director().handleInputEvent({T::MouseUp, 640, 360});
    frames(1);
    ASSERT_EQ(began.size(), 1u) << "only the press on the layout";
    EXPECT_NEAR(began[0].x, 240, 1e-3);
    EXPECT_NEAR(began[0].y, 400, 1e-3);
}

TEST_F(DirectorTest, WithoutAGlContextTheSceneIsNeverVisited) {
    // Logic runs (tests, tools) turn nothing into vertices: a frame's cost
    // does not depend on what the scene shows.
    struct Drawn : Node {
        int* count = nullptr;
        void draw(Renderer&, const Affine&, bool) override { ++*count; }
    };
    ASSERT_FALSE(Renderer::instance().hasContext());
    int draws = 0;
    auto* node = new Drawn();
    node->init();
    node->count = &draws;
    node->autorelease();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    node->runAction(MoveBy::create(1, {10, 0}));
    frames(5);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(director().wasFrameDrawn());
    EXPECT_EQ(director().getFrameCount(), 5);
}

TEST_F(DirectorTest, MouseActsAsOneFingerInDesignUnits) {
    director().setFrameSize(960, 1600);
    std::vector<Vec2> began, ended;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocation());
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) { ended.push_back(t->getLocation()); };
    director().getEventDispatcher().addFixedListener(l, -1);
    using T = InputEvent::Type;
    director().handleInputEvent({T::MouseMove, 10, 10});  // no button: nothing
    director().handleInputEvent({T::MouseDown, 480, 1600});
    director().handleInputEvent({T::MouseDown, 480, 1600});  // already down
    director().handleInputEvent({T::MouseUp, 0, 0});
    frames(1);
    EXPECT_EQ(began, (std::vector<Vec2>{{240, 0}}));
    EXPECT_EQ(ended, (std::vector<Vec2>{{0, 800}}));
}

TEST_F(DirectorTest, DesktopKeysBecomeEngineKeyCodes) {
    struct Case {
        int sdl;
        int code;
    };
    for (Case c : {Case{SDLK_ESCAPE, 6}, Case{SDLK_BACKSPACE, 6}, Case{SDLK_q, 59},
                   Case{SDLK_LEFT, static_cast<int>(KeyCode::Left)}, Case{SDLK_UP, static_cast<int>(KeyCode::Up)},
                   Case{SDLK_RIGHT, static_cast<int>(KeyCode::Right)}, Case{SDLK_DOWN, static_cast<int>(KeyCode::Down)},
                   Case{SDLK_p, static_cast<int>(KeyCode::Pause)}, Case{SDLK_PAUSE, static_cast<int>(KeyCode::Pause)},
                   Case{SDLK_o, static_cast<int>(KeyCode::A) + 14}, Case{SDLK_F5, 0}}) {
        EXPECT_EQ(static_cast<int>(keyCodeFromSdl(c.sdl)), c.code) << c.sdl;
    }
    // The four arrows, the back key and the pause key are different codes.
    std::vector<KeyCode> codes = {KeyCode::Back,  KeyCode::Left, KeyCode::Up,
                                  KeyCode::Right, KeyCode::Down, KeyCode::Pause};
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t j = i + 1; j < codes.size(); ++j) EXPECT_NE(codes[i], codes[j]);

    std::vector<std::pair<KeyCode, bool>> seen;
    auto* l = KeyboardListener::create();
    l->onKeyPressed = [&](KeyCode k, Event*) { seen.push_back({k, true}); };
    l->onKeyReleased = [&](KeyCode k, Event*) { seen.push_back({k, false}); };
    director().getEventDispatcher().addFixedListener(l, -1);
    director().handleInputEvent({InputEvent::Type::KeyDown, 0, 0, SDLK_ESCAPE});
    director().handleInputEvent({InputEvent::Type::KeyUp, 0, 0, SDLK_ESCAPE});
    // A controller's key arrives as the key itself, whatever SDL keycode
    // the event carries.
    InputEvent pad;
    pad.type = InputEvent::Type::ControllerDown;
    pad.key = SDLK_ESCAPE;
    pad.code = KeyCode::Pause;
    director().handleInputEvent(pad);
    pad.type = InputEvent::Type::ControllerUp;
    director().handleInputEvent(pad);
    frames(1);
    EXPECT_EQ(seen,
              (std::vector<std::pair<KeyCode, bool>>{
                  {KeyCode::Back, true}, {KeyCode::Back, false}, {KeyCode::Pause, true}, {KeyCode::Pause, false}}));
}

TEST_F(DirectorTest, ReplacedSceneExitsAndIsFreedAtTheEndOfTheFrame) {
    // The counters keep their values between tests, so they are zeroed before the first counted
    // object is made.
    CountedNode::alive = 0;
    CountedScene::alive = 0;
    auto* first = CountedScene::create();
    director().replaceScene(first);
    frames(1);
    ASSERT_EQ(director().getRunningScene(), first);
    for (int i = 0; i < 50; ++i) first->addChild(CountedNode::create());
    // One child gets an endless action and the next a repeating timer. Neither is stopped by hand,
    // so replacing the scene has to clear both before the counts can reach 0.
    first->getChildren()[0]->runAction(RepeatForever::create(MoveBy::create(1, {1, 1})));
    first->getChildren()[1]->schedule([](float) {}, 0.5f, "t");
    EXPECT_EQ(CountedNode::alive, 50);

    // A call-back of the old scene replaces it: it keeps running to the end
    // of that frame, then goes with all its nodes.
    Scene* second = nullptr;
    // Set to true only inside the callback, so the check below also fails if the timer does not
    // fire within six frames.
    bool stillThere = false;
    first->scheduleOnce(
        [&](float) {
            second = Scene::create();
            director().replaceScene(second);
            stillThere = director().getRunningScene() == first;
        },
        0.1f, "go");
    frames(6);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(director().getRunningScene(), second);
    EXPECT_TRUE(second->isRunning());
    // From here on first points to a freed object and must not be dereferenced; the counters show
    // that the scene and its 50 children went.
    EXPECT_EQ(CountedScene::alive, 0);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
}

TEST_F(DirectorTest, EndStopsTheRunningScene) {
    auto* node = CountedNode::create();
    scene->addChild(node);
    director().end();
    frames(1);
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_TRUE(director().isEnding());
}

TEST_F(DirectorTest, ResetLeavesNothingBehind) {
    scene->addChild(CountedNode::create());
    scene->runAction(MoveBy::create(1, {1, 0}));
    director().getEventDispatcher().addFixedListener(KeyboardListener::create(), -1);
    // The touch is left down and no frame runs before reset(), so an active touch, a listener
    // without an owner, an action and the pause flag are present at once.
    director().injectTouchBegan(0, {1, 1});
    director().pause();
    director().reset();
    EXPECT_EQ(CountedNode::alive, 0);
    EXPECT_EQ(director().getEventDispatcher().listenerCount(), 0u);
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
    EXPECT_FALSE(director().isPaused());
    // With no frame in between, reset() itself must empty the pool of the objects created above.
    EXPECT_EQ(AutoreleasePool::instance().size(), 0u);
}

TEST_F(DirectorTest, MainLoopRunsHeadlessFramesUntilTheLimitOrTheEnd) {
    WindowOptions options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(Window::instance().open(options, &error)) << error;
    director().setFrameSize(static_cast<float>(Window::instance().pixelWidth()),
                            static_cast<float>(Window::instance().pixelHeight()));
    auto* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    std::vector<long> seen;
    LoopOptions loop;
    loop.maxFrames = 30;
    loop.fixedStep = true;
    loop.afterFrame = [&](long frame) { seen.push_back(frame); };
    director().mainLoop(Window::instance(), loop);
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(seen.back(), 30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);

    // Paced by the clock with nothing to draw and only a timer ahead, the
    // loop waits for input until the timer is due rather than running 60
    // frames a second. The clock is the test's: time passes only in the
    // loop's sleeps and waits, so the pacing is the loop's alone.
    director().reset();
    scene = Scene::create();
    director().runWithScene(scene);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    double now = 1000;
    std::vector<double> sleeps, waits;
    loop.clock = {[&] { return now; },
                  [&](double s) {
                      sleeps.push_back(s);
                      now += std::max(0.0, s);
                  },
                  [&](double s) {
                      waits.push_back(s);
                      now += s;
                  }};
    std::vector<int> ticksSeen;
    loop.afterFrame = [&](long) { ticksSeen.push_back(ticks); };
    loop.fixedStep = false;
    loop.maxFrames = 6;
    director().mainLoop(Window::instance(), loop);
    // The first frame draws the new scene and the next comes a frame later;
    // from then on the loop waits the rest of the timer's interval each time
    // and every frame it wakes for runs the timer.
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(sleeps[0], 1.0 / 60, 1e-6);
    ASSERT_EQ(waits.size(), 4u) << "one wait between each two frames after the second";
    EXPECT_NEAR(waits[0], 0.1 - 1.0 / 60, 1e-4);
    for (size_t i = 1; i < waits.size(); ++i) EXPECT_NEAR(waits[i], 0.1, 1e-4) << "wait " << i;
    EXPECT_EQ(ticksSeen, (std::vector<int>{0, 0, 1, 2, 3, 4})) << "one call of the timer in each frame woken for it";
    EXPECT_NEAR(now - 1000, 0.4, 1e-3) << "six frames at 60 a second would take 0.1 s";
    loop.clock = {};
    loop.afterFrame = [&](long frame) { seen.push_back(frame); };
    loop.fixedStep = true;

    // A quit request from the window ends the loop and the scene.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    loop.maxFrames = 0;
    director().mainLoop(Window::instance(), loop);
    EXPECT_TRUE(director().isEnding());
    EXPECT_EQ(director().getRunningScene(), nullptr);
    Window::instance().close();
}

}  // namespace

namespace {

TEST_F(DirectorTest, TheDeviceUsedLastIsNoted) {
    noteInputDevice(InputDevice::Keyboard);
    struct Step {
        InputEvent::Type type;
        InputDevice after;
    };
    const Step steps[] = {
        {InputEvent::Type::MouseMove, InputDevice::Keyboard},  // a move alone is nobody's use
        {InputEvent::Type::MouseDown, InputDevice::Mouse},           {InputEvent::Type::KeyDown, InputDevice::Keyboard},
        {InputEvent::Type::ControllerDown, InputDevice::Controller}, {InputEvent::Type::KeyUp, InputDevice::Controller},
        {InputEvent::Type::MouseWheel, InputDevice::Mouse},
    };
    for (const Step& s : steps) {
        InputEvent e;
        e.type = s.type;
        e.code = KeyCode::Enter;
        e.key = SDLK_a;
        director().handleInputEvent(e);
        EXPECT_EQ(lastInputDevice(), s.after) << static_cast<int>(s.type);
    }
}

}  // namespace
