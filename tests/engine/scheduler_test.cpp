#include <limits>
#include <vector>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

class Ticker : public Layer {
public:
    static Ticker* create() {
        auto* t = new Ticker();
        t->init();
        t->autorelease();
        return t;
    }
    void update(float dt) override { updates.push_back(dt); }
    void tick(float dt) { ticks.push_back(lv::Director::instance().getFrameCount()); }
    void once(float dt) { onceAt = lv::Director::instance().getFrameCount(); }
    std::vector<float> updates;
    std::vector<long> ticks;
    long onceAt = -1;
};

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ticker = Ticker::create();
        scene->addChild(ticker);
    }
    Ticker* ticker = nullptr;
};

// Frame numbers count from 0 before the first step; a call on the n-th step
// records n - 1 because the count rises after the timers run.
// The forms a timer is described in, straight on the scheduler as the
// game's singletons use it.
TEST_F(SchedulerTest, TimerSpecFormsFireOnExactFrames) {
    struct Case {
        const char* what;
        TimerSpec spec;
        std::vector<long> steps;  // 1-based steps of the calls (the first ones, if forever)
        bool forever;
    };
    const Case cases[] = {
        {"default: every frame", {}, {1, 2, 3, 4, 5}, true},
        {"once on the next update", TimerSpec::once(), {1}, false},
        {"once after a delay", TimerSpec::once(0.5f), {30}, false},
        {"every quarter second", TimerSpec::every(0.25f), {15, 30, 45, 60, 75}, true},
        {"named fields", {.interval = 1, .repeat = 1, .delay = 0.5f}, {30, 90}, false},
    };
    auto& s = director().getScheduler();
    int owner = 0;
    for (const Case& c : cases) {
        std::vector<long> seen;
        s.schedule([&](float) { seen.push_back(director().getFrameCount() + 1); }, &owner, "t", c.spec);
        const long start = director().getFrameCount();
        frames(200);
        s.unscheduleAllForTarget(&owner);
        for (long& step : seen) step -= start;
        if (c.forever) seen.resize(std::min(seen.size(), c.steps.size()));
        EXPECT_EQ(seen, c.steps) << c.what;
    }

    // Paused from the start, it waits for its target; keepAlive is held
    // while it runs, so the call-back may let go of its owner.
    int calls = 0;
    auto* held = Node::create();
    held->retain();
    s.schedule(
        [&](float) {
            ++calls;
            held->release();
            EXPECT_GE(held->referenceCount(), 1u);
            s.unscheduleAllForTarget(&owner);
        },
        &owner, "p", {.paused = true, .keepAlive = held});
    frames(5);
    EXPECT_EQ(calls, 0);
    s.resumeTarget(&owner);
    frames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, IntervalRepeatAndDelayFireOnExactFrames) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<long> steps;  // 1-based steps on which the call-back runs
    };
    const std::vector<Case> cases = {
        {1.0f, 2, 0, {60, 120, 180}},  // every second, three calls
        {0.5f, 1, 0.25f, {15, 45}},    // first after the delay
        {0, 3, 0, {1, 2, 3, 4}},       // every frame, four calls
        {0, 0, 3.0f, {180}},           // a one-shot delay
        {0.1f, Scheduler::kForever, 0, {6, 12, 18, 24, 30}},
        {0.025f, 5, 0, {2, 3, 5, 6, 8, 9}},  // 1.5 frames: the remainder carries
    };
    for (const auto& c : cases) {
        director().reset();
        scene = Scene::create();
        director().runWithScene(scene);
        auto* node = Node::create();
        scene->addChild(node);
        std::vector<long> seen;
        node->schedule([&](float) { seen.push_back(director().getFrameCount() + 1); }, c.interval, c.repeat, c.delay,
                       "t");
        frames(static_cast<int>(c.steps.back()) + 60);
        seen.resize(std::min(seen.size(), c.steps.size() + 1));
        if (c.repeat == Scheduler::kForever) seen.resize(c.steps.size());
        EXPECT_EQ(seen, c.steps) << c.interval << " " << c.repeat << " " << c.delay;
    }
}

TEST_F(SchedulerTest, MemberCallbacksAreKeyedByTheMember) {
    ticker->schedule(&Ticker::tick, 0.5f);
    ticker->scheduleOnce(&Ticker::once, 1.0f);
    EXPECT_TRUE(ticker->isScheduled(&Ticker::tick));
    frames(60);
    EXPECT_EQ(ticker->ticks, (std::vector<long>{29, 59}));
    EXPECT_EQ(ticker->onceAt, 59);
    EXPECT_FALSE(ticker->isScheduled(&Ticker::once));
    ticker->unschedule(&Ticker::tick);
    frames(60);
    EXPECT_EQ(ticker->ticks.size(), 2u);
}

TEST_F(SchedulerTest, RescheduleReplacesAndUnscheduleInsideCallbackStops) {
    int a = 0, b = 0;
    ticker->schedule([&](float) { ++a; }, 0, "k");
    ticker->schedule([&](float) { ++b; }, 0, "k");  // replaces the first
    frames(3);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);

    int calls = 0;
    ticker->schedule(
        [&](float) {
            if (++calls == 2) ticker->unschedule("self");
        },
        0, "self");
    frames(5);
    EXPECT_EQ(calls, 2);

    // A timer added from a call-back starts counting on the next frame.
    int inner = 0;
    ticker->scheduleOnce([&](float) { ticker->schedule([&](float) { ++inner; }, 0, "inner"); }, 0.1f, "outer");
    frames(6);
    EXPECT_EQ(inner, 0);
    frames(1);
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, UpdateRunsEveryFrameWithTheFrameTime) {
    ticker->scheduleUpdate();
    frames(3);
    EXPECT_EQ(ticker->updates, (std::vector<float>{lvtest::kFrame, lvtest::kFrame, lvtest::kFrame}));
    ticker->unscheduleUpdate();
    frames(3);
    EXPECT_EQ(ticker->updates.size(), 3u);
}

TEST_F(SchedulerTest, DirectorPauseFreezesEverythingAndResumeContinuesExactly) {
    ticker->scheduleUpdate();
    ticker->schedule(&Ticker::tick, 1.0f);
    auto* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveTo::create(1.0f, {60, 0}));
    int keys = 0;
    auto* l = KeyboardListener::create();
    l->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
    director().getEventDispatcher().addFixedListener(l, 1);

    frames(30);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 30);
    director().pause();
    director().injectKeyReleased(KeyCode::Back);
    frames(500);
    EXPECT_EQ(keys, 1);  // input still arrives while paused
    EXPECT_FLOAT_EQ(mover->getPositionX(), 30);
    EXPECT_EQ(ticker->updates.size(), 30u);
    EXPECT_TRUE(ticker->ticks.empty());
    director().resume();
    frames(29);
    EXPECT_TRUE(ticker->ticks.empty());
    EXPECT_LT(mover->getPositionX(), 60);
    frames(1);
    // The 60th running frame, whatever the pause in between.
    EXPECT_EQ(ticker->ticks.size(), 1u);
    EXPECT_EQ(mover->getPositionX(), 60);
    EXPECT_EQ(ticker->updates.size(), 60u);
}

// A modal popup that stops the game while it is up: it pauses the director
// when it is made and resumes it when it is freed; its close button frees it.
class PausePopup : public Layer {
public:
    static PausePopup* create() {
        auto* p = new PausePopup();
        p->init();
        p->autorelease();
        return p;
    }
    ~PausePopup() override { lv::Director::instance().resume(); }
    bool init() override {
        if (!Layer::init()) return false;
        auto* closeLook = Node::create();
        closeLook->setContentSize({100, 50});
        auto* close = MenuItem::create(closeLook, nullptr, [this](MenuItem*) { removeFromParent(); });
        auto* menu = Menu::create({close});
        addChild(menu);
        return true;
    }

private:
    PausePopup() { lv::Director::instance().pause(); }
};

TEST_F(SchedulerTest, APopupPausingTheGameFromTheFrameUpdateStopsItUntilFreed) {
    ticker->schedule(&Ticker::tick, 1.0f);
    auto* mover = Node::create();
    scene->addChild(mover);
    mover->runAction(MoveTo::create(1.0f, {60, 0}));
    int frame = 0;
    ticker->schedule(
        [&](float) {
            if (++frame == 30) ticker->addChild(PausePopup::create(), 100);
        },
        0, "update");
    frames(30);
    // The frame that opened the popup still ran to its end.
    ASSERT_TRUE(director().isPaused());
    EXPECT_FLOAT_EQ(mover->getPositionX(), 30);
    frames(200);
    EXPECT_EQ(frame, 30);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 30);
    EXPECT_TRUE(ticker->ticks.empty());

    // Touches still arrive: the close button frees the popup.
    director().injectTouchBegan(0, {240, 400});
    director().injectTouchEnded(0, {240, 400});
    frames(1);
    EXPECT_FALSE(director().isPaused());
    EXPECT_EQ(ticker->getChildrenCount(), 0u);
    EXPECT_EQ(frame, 31);
    frames(28);
    EXPECT_TRUE(ticker->ticks.empty());
    frames(1);  // the 60th running frame
    EXPECT_EQ(ticker->ticks.size(), 1u);
    EXPECT_EQ(mover->getPositionX(), 60);
}

TEST_F(SchedulerTest, StoppedAnimationHoldsFramesForTheBackground) {
    ticker->scheduleUpdate();
    director().stopAnimation();
    frames(10);
    EXPECT_TRUE(ticker->updates.empty());
    // Coming back stops and starts again; a loop that never stopped restarts cleanly.
    director().stopAnimation();
    director().startAnimation();
    frames(2);
    EXPECT_EQ(ticker->updates.size(), 2u);
}

TEST_F(SchedulerTest, NodePauseAndDetachStopItsTimers) {
    int n = 0;
    ticker->schedule([&](float) { ++n; }, 0, "count");
    frames(2);
    ticker->pause();
    frames(2);
    EXPECT_EQ(n, 2);
    ticker->resume();
    frames(1);
    EXPECT_EQ(n, 3);
    // Removed without cleanup: paused while away, running again when back.
    ticker->retain();
    ticker->removeFromParent(false);
    frames(3);
    EXPECT_EQ(n, 3);
    scene->addChild(ticker);
    ticker->release();
    frames(1);
    EXPECT_EQ(n, 4);
}

TEST_F(SchedulerTest, TheNextCallAndRunningActionsTellTheLoopHowLongItMayWait) {
    Scheduler& s = director().getScheduler();
    ActionManager& a = director().getActionManager();
    s.unscheduleAll();
    EXPECT_EQ(s.secondsUntilNextCall(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(a.hasRunningActions());

    ticker->schedule([](float) {}, 0.5f, "half");
    ticker->scheduleOnce([](float) {}, 2.0f, "later");
    EXPECT_NEAR(s.secondsUntilNextCall(), 0.5, 1e-6);
    frames(6);
    EXPECT_NEAR(s.secondsUntilNextCall(), 0.4, 1e-4) << "counted down by the frames run";
    ticker->pause();
    EXPECT_EQ(s.secondsUntilNextCall(), std::numeric_limits<double>::infinity()) << "paused";
    ticker->resume();
    ticker->schedule([](float) {}, 0, Scheduler::kForever, 0.25f, "delayed every frame");
    EXPECT_NEAR(s.secondsUntilNextCall(), 0.25, 1e-6) << "its delay first";
    ticker->scheduleUpdate();
    EXPECT_EQ(s.secondsUntilNextCall(), 0) << "an update runs every frame";
    ticker->unscheduleAllCallbacks();

    ticker->runAction(MoveBy::create(0.1f, {1, 0}));
    EXPECT_TRUE(a.hasRunningActions());
    ticker->pause();
    EXPECT_FALSE(a.hasRunningActions()) << "paused with its node";
    ticker->resume();
    frames(7);
    EXPECT_FALSE(a.hasRunningActions()) << "done";
}

}  // namespace
