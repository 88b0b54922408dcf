#include <cmath>
#include <functional>
#include <vector>

#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

class ActionTest : public EngineTest {
protected:
    // The base SetUp must run first, as it makes the scene the node is added to.
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    Node* node = nullptr;
};

// The first frame (1-based) on which fn() holds, stepping at most `limit`.
template <class F>
int frameWhen(F&& fn, int limit = 1000) {
    // The condition is tested after each step, so one that held from the start still gives 1.
    for (int f = 1; f <= limit; ++f) {
        lv::Director::instance().step(lvtest::kFrame);
        if (fn()) return f;
    }
    // No frame number is negative, so running into the limit fails any comparison with an expected
    // frame.
    return -1;
}

TEST_F(ActionTest, IntervalActionEndsExactlyOnItsLastFrame) {
    struct Case {
        float duration;
        int frames;
    };
    // The frames are duration * 60. Most of these durations have no exact float value, and neither
    // has 1/60, so a plain running sum could end a frame early or late; the checks on both sides
    // of the last frame catch either.
    for (Case c : {Case{0.1f, 6}, Case{0.6f, 36}, Case{1.0f, 60}, Case{0.3f, 18}, Case{5.0f, 300}}) {
        // MoveTo aims at a fixed point, so without going back to 0 the later cases would start on
        // their target and the "less than 100" check would fail.
        node->setPosition(0, 0);
        node->runAction(MoveTo::create(c.duration, {100, 50}));
        lvtest::EngineTest::frames(c.frames - 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << c.duration;
        EXPECT_LT(node->getPositionX(), 100) << c.duration;
        lvtest::EngineTest::frames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.duration;
        EXPECT_EQ(node->getPosition(), Vec2(100, 50)) << c.duration;
    }
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeOnWithoutDrift) {
    // The start effect of a game: out, pause, back, then a call-back.
    std::vector<int> calls;
    int frame = 0;
    node->schedule([&](float) { ++frame; }, 0, "count");
    node->runAction(Sequence::create(EaseOut::create(MoveTo::create(0.6f, {190, 400}), 6), DelayTime::create(0.25f),
                                     EaseIn::create(MoveTo::create(0.6f, {560, 400}), 6),
                                     CallFunc::create([&] { calls.push_back(frame); }), MoveBy::create(0.1f, {0, -10}),
                                     CallFunc::create([&] { calls.push_back(frame); })));
    lvtest::EngineTest::frames(36);
    EXPECT_EQ(node->getPosition(), Vec2(190, 400));
    // Half way through the second move, 0.3 s after the delay ended.
    lvtest::EngineTest::frames(15 + 18);
    EXPECT_NEAR(node->getPositionX(), 190 + 370 / 64.0f, 1e-3);
    lvtest::EngineTest::frames(18);
    EXPECT_EQ(node->getPosition(), Vec2(560, 400));
    lvtest::EngineTest::frames(6);
    // 0.6 + 0.25 + 0.6 s = 87 frames; the move of 0.1 s ends on frame 93.
    EXPECT_EQ(calls, (std::vector<int>{87, 93}));
    EXPECT_FLOAT_EQ(node->getPositionY(), 390);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, LongChainOfShortMovesStaysOnSchedule) {
    // A corridor run: 40 cells at 0.1 s each must take exactly 240 frames.
    std::vector<IntervalAction*> steps;
    // One move takes 6 frames, so 40 take 240. Losing a single frame at each hand-over would
    // already give 280.
    for (int i = 1; i <= 40; ++i) steps.push_back(MoveTo::create(0.1f, {i * 10.0f, 0}));
    bool done = false;
    // A call-back takes no time, so it fires on the very frame the last move ends.
    steps.push_back(CallFunc::create([&] { done = true; }));
    node->runAction(Sequence::create(steps));
    EXPECT_EQ(frameWhen([&] { return done; }), 240);
    EXPECT_EQ(node->getPosition(), Vec2(400, 0));
}

TEST_F(ActionTest, NestedCompositesHandTimeOnAtEveryLevel) {
    // Call-backs three levels deep land on the frames their summed durations
    // reach: 0.1 | (0.2 | 0.05) x 3 | 0.3 in a spawn beside a 1.2 s fade.
    std::vector<long> at;
    auto mark = [&] { return CallFunc::create([&] { at.push_back(director().getFrameCount() + 1); }); };
    node->runAction(Spawn::create(
        Sequence::create(Sequence::create(MoveBy::create(0.1f, {1, 0}), mark()),
                         Repeat::create(Sequence::create(Sequence::create(DelayTime::create(0.2f), mark()),
                                                         EaseOut::create(MoveBy::create(0.05f, {0, 1}), 6)),
                                        3),
                         Sequence::create(DelayTime::create(0.3f), mark())),
        FadeTo::create(1.2f, 0)));
    lvtest::EngineTest::frames(71);
    EXPECT_GT(node->getOpacity(), 0);
    lvtest::EngineTest::frames(1);  // 1.2 s
    EXPECT_EQ(at, (std::vector<long>{6, 18, 33, 48, 69}));
    EXPECT_EQ(node->getPosition(), Vec2(1, 3));
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, EaseCurvesShapeProgress) {
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->runAction(EaseIn::create(MoveBy::create(1.0f, {100, 0}), 2));
    b->runAction(EaseOut::create(MoveBy::create(1.0f, {100, 0}), 2));
    lvtest::EngineTest::frames(30);
    EXPECT_NEAR(a->getPositionX(), 25, 0.01);                     // 0.5^2
    EXPECT_NEAR(b->getPositionX(), 100 * std::sqrt(0.5f), 0.01);  // 0.5^(1/2)
    lvtest::EngineTest::frames(30);
    EXPECT_FLOAT_EQ(a->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionX(), 100);
}

TEST_F(ActionTest, RepeatRunsItsRoundsBackToBack) {
    int rounds = 0;
    node->runAction(
        Repeat::create(Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFunc::create([&] { ++rounds; })), 4));
    lvtest::EngineTest::frames(30);
    EXPECT_EQ(rounds, 1);
    lvtest::EngineTest::frames(89);
    EXPECT_EQ(rounds, 3);
    lvtest::EngineTest::frames(1);
    EXPECT_EQ(rounds, 4);
    EXPECT_FLOAT_EQ(node->getPositionX(), 40);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverKeepsGoingUntilStopped) {
    int rounds = 0;
    auto* forever =
        RepeatForever::create(Sequence::create(DelayTime::create(0.08f), CallFunc::create([&] { ++rounds; })));
    forever->setTag(7);
    node->runAction(forever);
    lvtest::EngineTest::frames(600);  // 10 s = 125 rounds of 0.08 s
    EXPECT_EQ(rounds, 125);
    EXPECT_EQ(node->getActionByTag(7), forever);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    lvtest::EngineTest::frames(60);
    EXPECT_EQ(rounds, 125);
}

TEST_F(ActionTest, ReverseUndoesAndAbsoluteActionsHaveNone) {
    node->setPosition(10, 10);
    node->setScale(2);
    node->setRotation(30);
    auto* there = Spawn::create(MoveBy::create(0.5f, {30, -20}), ScaleBy::create(0.3f, 2), RotateBy::create(0.2f, 90));
    auto* back = there->reverse();
    ASSERT_NE(back, nullptr);
    node->runAction(Sequence::create(there, back));
    lvtest::EngineTest::frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(40, -10));
    EXPECT_FLOAT_EQ(node->getScale(), 4);
    EXPECT_FLOAT_EQ(node->getRotation(), 120);
    lvtest::EngineTest::frames(30);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4);
    EXPECT_FLOAT_EQ(node->getScale(), 2);
    EXPECT_FLOAT_EQ(node->getRotation(), 30);

    EXPECT_EQ(MoveTo::create(1, {})->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveBy::create(1, {}), FadeTo::create(1, 5))->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
}

TEST_F(ActionTest, CloneIsIndependentOfTheOriginal) {
    auto* other = Node::create();
    scene->addChild(other);
    auto* move = MoveBy::create(0.5f, {50, 0});
    node->runAction(move);
    lvtest::EngineTest::frames(15);
    // Cloned half way through the original, yet the copy must begin at its own start: 15 frames
    // later the first node has its full 50 and the second only 25.
    other->runAction(move->clone());
    lvtest::EngineTest::frames(15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_FLOAT_EQ(other->getPositionX(), 25);
    lvtest::EngineTest::frames(15);
    EXPECT_FLOAT_EQ(other->getPositionX(), 50);
}

TEST_F(ActionTest, FadeTintAndRotateToReachTheirTargets) {
    node->setOpacity(0);
    node->setRotation(350);
    node->runAction(
        Spawn::create(FadeTo::create(0.1f, 102), TintTo::create(0.2f, {120, 80, 25}), RotateTo::create(0.2f, 90)));
    lvtest::EngineTest::frames(6);
    EXPECT_EQ(node->getOpacity(), 102);
    lvtest::EngineTest::frames(6);
    EXPECT_EQ(node->getColor(), (Color3B{120, 80, 25}));
    EXPECT_FLOAT_EQ(node->getRotation(), 90);

    // RotateTo turns the short way: from 350 to 90 passes 0, not 180.
    node->setRotation(350);
    node->runAction(RotateTo::create(1, 90));
    lvtest::EngineTest::frames(30);
    EXPECT_NEAR(node->getRotation(), 400, 1e-3);
}

TEST_F(ActionTest, CardinalSplineVisitsItsPointsAndEndsOnTheLast) {
    std::vector<Vec2> points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    node->setPosition(500, 500);
    node->runAction(CardinalSplineTo::create(0.9f, points, 0));
    lvtest::EngineTest::frames(18);  // a third of the way: the second point
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
    lvtest::EngineTest::frames(36);
    EXPECT_EQ(node->getPosition(), Vec2(0, 100));

    // Relative and closed: a loop of 0.9 s repeated returns to the start.
    node->setPosition(60, 40);
    std::vector<Vec2> circle;
    circle.reserve(8);
    for (int i = 0; i < 8; ++i)
        circle.push_back({0.1f * std::cos(i * 0.785398f) - 0.1f, 0.1f * std::sin(i * 0.785398f)});
    node->runAction(Repeat::create(CardinalSplineBy::create(0.9f, circle, 0, true), 11));
    lvtest::EngineTest::frames(27);
    EXPECT_GT(node->getPosition().distance({60, 40}), 0.05f);
    lvtest::EngineTest::frames(11 * 54 - 27);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 40, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SplineReverseWalksBackToTheStart) {
    node->setPosition(10, 10);
    // The points are offsets from the start (10, 10). The last one, (40, 0), puts the turning
    // point at (50, 10) after 30 frames.
    auto* there = CardinalSplineBy::create(0.5f, {{0, 0}, {20, 30}, {40, 0}}, 0.5f);
    node->runAction(Sequence::create(there, there->reverse()));
    lvtest::EngineTest::frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(50, 10));
    lvtest::EngineTest::frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

TEST_F(ActionTest, AnimateShowsEachFrameForItsDelayAndCanRestore) {
    uint8_t px[4 * 4 * 4] = {};
    RefPtr<Texture> tex(Texture::fromRGBA(px, 4, 4));
    tex->release();  // fromRGBA hands over one reference; the RefPtr keeps its own
    auto* sprite = Sprite::createWithTexture(tex.get(), {0, 0, 1, 1});
    scene->addChild(sprite);
    auto* anim = Animation::create(0.08f);
    for (int i = 0; i < 4; ++i) anim->addFrame(SpriteFrame::createWithTexture(tex.get(), {float(i), 0, 1, 1}));
    anim->setRestoreOriginalFrame(true);
    auto* animate = Animate::create(anim);
    sprite->runAction(animate);
    std::vector<float> shownAt;  // x of the rectangle after each frame
    for (int f = 0; f < 20; ++f) {
        lvtest::EngineTest::frames(1);
        shownAt.push_back(sprite->getTextureRect().origin.x);
    }
    // 0.08 s is 4.8 frames: frame i shows from i * 0.08 s on.
    std::vector<float> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0};
    EXPECT_EQ(shownAt, expected);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingAndRemovingInsideACallbackIsSafe) {
    // A call-back that stops every action of its own node, then one that
    // removes its node (freeing it) while the sequence still runs.
    int after = 0;
    node->runAction(
        Sequence::create(CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })));
    lvtest::EngineTest::frames(2);
    EXPECT_EQ(after, 0);

    using Probe = lvtest::Counted<Node>;
    auto* probe = Probe::create();
    scene->addChild(probe);
    EXPECT_EQ(Probe::alive, 1);
    probe->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), MoveBy::create(1, {5, 5})));
    lvtest::EngineTest::frames(6);
    EXPECT_EQ(Probe::alive, 0);
    lvtest::EngineTest::frames(2);
}

TEST_F(ActionTest, InstantsAndEmptyRepeatsTakeNoTime) {
    // Each case runs on a fresh node; `calls` counts call-backs after one frame.
    int calls = 0;
    auto call = [&] { return CallFunc::create([&] { ++calls; }); };
    struct Case {
        const char* name;
        std::function<Action*()> make;
        int calls;
        Vec2 position;
    };
    const std::vector<Case> cases = {
        {"repeat of an instant", [&] { return Repeat::create(call(), 3); }, 3, {}},
        {"repeat zero times",
         [&] {
             return Repeat::create(MoveBy::create(0.1f, {5, 0}), 0);
         },
         0,
         {}},
        {"zero-length move then call",
         [&] {
             return Sequence::create(MoveTo::create(0, {5, 5}), call());
         },
         1,
         {5, 5}},
        {"spawn of instants",
         [&] {
             return Spawn::create(Place::create({7, 7}), call());
         },
         1,
         {7, 7}},
        {"eased zero-length move",
         [&] {
             return EaseOut::create(MoveTo::create(0, {1, 2}), 6);
         },
         0,
         {1, 2}},
        {"empty sequence", [&] { return Sequence::create(std::vector<IntervalAction*>{}); }, 0, {}},
    };
    for (const auto& c : cases) {
        calls = 0;
        auto* n = Node::create();
        scene->addChild(n);
        n->runAction(c.make());
        lvtest::EngineTest::frames(1);
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(n->getPosition(), c.position) << c.name;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionTest, ARunMayStartTheNextRunFromItsLastCallback) {
    // A figure's run ends with call-backs that stop its actions and start the
    // next run on the same node; the next run keeps the frame grid.
    std::vector<long> ends;
    std::function<void()> runOnce = [&] {
        node->runAction(Sequence::create(Spawn::create(MoveBy::create(0.1f, {47, 0}), RotateTo::create(0.05f, 90)),
                                         CallFunc::create([&] {
                                             ends.push_back(director().getFrameCount() + 1);
                                             node->stopAllActions();
                                             if (ends.size() < 3) runOnce();
                                         }),
                                         CallFunc::create([&] { ends.push_back(-1); })));
    };
    runOnce();
    lvtest::EngineTest::frames(40);
    // The first run ends on step 6; each next one starts counting on the
    // following frame.
    EXPECT_EQ(ends, (std::vector<long>{6, 12, 18}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 141);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatedSpawnOfSequencesEndsWhereItBegan) {
    // A sparkle: eight rounds of a fade out and in beside a grow and shrink,
    // then it removes itself.
    using Probe = lvtest::Counted<Node>;
    auto* sparkle = Probe::create();
    scene->addChild(sparkle);
    sparkle->setScale(0.1f);
    sparkle->runAction(Sequence::create(
        Repeat::create(Spawn::create(Sequence::create(FadeOut::create(0.3f), FadeIn::create(0.3f)),
                                     Sequence::create(ScaleTo::create(0.4f, 0.13f), ScaleTo::create(0.2f, 0.1f))),
                       8),
        RemoveSelf::create()));
    lvtest::EngineTest::frames(18 + 36 * 3);  // three and a half rounds
    EXPECT_EQ(sparkle->getOpacity(), 0);
    EXPECT_NEAR(sparkle->getScale(), 0.1f + 0.03f * 0.75f, 1e-4);
    lvtest::EngineTest::frames(18);  // four whole rounds
    EXPECT_EQ(sparkle->getOpacity(), 255);
    EXPECT_FLOAT_EQ(sparkle->getScale(), 0.1f);
    lvtest::EngineTest::frames(36 * 4 - 1);
    EXPECT_EQ(Probe::alive, 1);
    lvtest::EngineTest::frames(1);  // 4.8 s
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(ActionTest, ActionsOfADetachedNodeWaitUntilItEnters) {
    // No parent holds the node yet, so the RefPtr has to keep it alive over the steps taken before
    // it is added.
    RefPtr<Node> fresh(Node::create());
    fresh->runAction(MoveTo::create(0.1f, {10, 0}));
    // More than the 6 frames the move needs, so any progress outside the scene would show.
    lvtest::EngineTest::frames(10);
    EXPECT_EQ(fresh->getPositionX(), 0);
    scene->addChild(fresh.get());
    // The move takes its full 6 frames from the moment of entering; the time spent waiting is not
    // counted.
    lvtest::EngineTest::frames(6);
    EXPECT_EQ(fresh->getPositionX(), 10);
}

}  // namespace
