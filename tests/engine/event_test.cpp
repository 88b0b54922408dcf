#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

// GoogleTest builds a new fixture object for each test, so the log starts empty. The loggers
// capture this and must not be called after the fixture is destroyed.
class EventTest : public EngineTest {
protected:
    EventDispatcher& dispatcher() { return director().getEventDispatcher(); }

    // A touch listener that logs "<name>:<phase>" and claims when told to.
    TouchListener* logger(const std::string& name, bool claim, bool swallow) {
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // name and claim are captured by value because the arguments are gone when the callback
        // runs. The returned claim decides whether moved, ended and cancelled calls will follow.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        return l;
    }
    KeyboardListener* keyLogger(const std::string& name, bool stop) {
        auto* l = KeyboardListener::create();
        // Logs the numeric code, so Back gives entries such as "m2:6". The entry is written before
        // propagation stops, so the stopping listener still shows up.
        l->onKeyReleased = [this, name, stop](KeyCode k, Event* e) {
            log.push_back(name + ":" + std::to_string(static_cast<int>(k)));
            if (stop) e->stopPropagation();
        };
        return l;
    }
    Node* child(Node* parent, int z) {
        auto* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    // Begins and ends finger 0 at one spot, by default the centre of the 480x800 design area. Both
    // phases are delivered by the time this returns.
    void tap(Vec2 at = {240, 400}) {
        director().injectTouchBegan(0, at);
        director().injectTouchEnded(0, at);
        frames(1);
    }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EventTest, FixedNegativeThenFrontMostNodeThenFixedPositive) {
    auto* back = child(scene, 0);
    auto* front = child(scene, 5);
    auto* frontChild = child(front, -1);  // drawn before `front`, so behind it
    auto* middle = child(scene, 1);
    dispatcher().addFixedListener(keyLogger("p2", false), 2);
    dispatcher().addSceneGraphListener(keyLogger("back", false), back);
    dispatcher().addFixedListener(keyLogger("m1", false), -1);
    dispatcher().addSceneGraphListener(keyLogger("front", false), front);
    dispatcher().addFixedListener(keyLogger("m2", false), -2);
    dispatcher().addSceneGraphListener(keyLogger("frontChild", false), frontChild);
    dispatcher().addSceneGraphListener(keyLogger("middle", false), middle);
    dispatcher().addFixedListener(keyLogger("p1", false), 1);
    director().injectKeyReleased(KeyCode::Back);
    frames(1);
    EXPECT_EQ(log, (Log{"m2:6", "m1:6", "front:6", "frontChild:6", "middle:6", "back:6", "p1:6", "p2:6"}));
}

TEST_F(EventTest, StoppedKeyGoesNoFurtherAndNewestPopupIsServedFirst) {
    // All three listeners stop the key, so whichever is served first is the only one logged. A
    // popup opened later needs a lower number to come before the others, as -2 does here.
    dispatcher().addSceneGraphListener(keyLogger("screen", true), scene);
    dispatcher().addFixedListener(keyLogger("popup1", true), -1);
    dispatcher().addFixedListener(keyLogger("popup2", true), -2);
    director().injectKeyReleased(KeyCode::Back);
    frames(1);
    EXPECT_EQ(log, (Log{"popup2:6"}));
}

TEST_F(EventTest, ClaimAndSwallowDecideWhoHearsATouch) {
    struct Case {
        bool frontClaims, frontSwallows;
        Log expected;
    };
    // The front listener is asked first. A claim with swallowing keeps the touch from the back
    // one; a claim without it lets both follow to the end. In the third case the front declines,
    // so its swallow flag has no effect and it gets no ended call.
    const std::vector<Case> cases = {
        {true, true, {"front:began", "front:ended"}},
        {true, false, {"front:began", "back:began", "front:ended", "back:ended"}},
        {false, true, {"front:began", "back:began", "back:ended"}},
    };
    for (const auto& c : cases) {
        dispatcher().removeAllListeners();
        log.clear();
        auto* back = child(scene, 0);
        auto* front = child(scene, 1);
        dispatcher().addSceneGraphListener(logger("back", true, false), back);
        dispatcher().addSceneGraphListener(logger("front", c.frontClaims, c.frontSwallows), front);
        tap();
        EXPECT_EQ(log, c.expected) << c.frontClaims << c.frontSwallows;
    }
}

TEST_F(EventTest, AllTouchesListenerGetsWhatIsNotSwallowed) {
    auto* layer = child(scene, 0);
    std::vector<std::string> seen;
    auto* all = AllTouchesListener::create();
    all->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) {
        seen.push_back("began" + std::to_string(t.size()));
    };
    all->onTouchesEnded = [&](const std::vector<Touch*>& t, Event*) {
        seen.push_back("ended" + std::to_string(t.size()));
    };
    dispatcher().addSceneGraphListener(all, layer);
    tap();
    EXPECT_EQ(seen, (Log{"began1", "ended1"}));

    auto* popup = child(scene, 100);
    dispatcher().addSceneGraphListener(logger("popup", true, true), popup);
    tap();
    // Still the two entries of the first tap: the popup claimed and swallowed the second, so the
    // layer behind was not called.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EventTest, ALayerSeesTouchesInItsOwnSpace) {
    // A screen's root layer, scaled and moved, converts the first touch of
    // each all-at-once call into its coordinates.
    auto* layer = Layer::create();
    layer->setScale(2, 0.5f);
    layer->setPosition(40, 100);
    scene->addChild(layer);
    std::vector<Vec2> seen;
    Node* target = nullptr;
    auto* all = AllTouchesListener::create();
    auto record = [&](const std::vector<Touch*>& t, Event* e) {
        seen.push_back(layer->convertTouchToNodeSpace(t.front()));
        target = e->getCurrentTarget();
    };
    all->onTouchesBegan = record;
    all->onTouchesMoved = record;
    dispatcher().addSceneGraphListener(all, layer);
    director().injectTouchBegan(0, {140, 300});
    director().injectTouchMoved(0, {40, 100});
    frames(1);
    // The conversion takes off the position, then the scale: (140 - 40) / 2 = 50 and (300 - 100) /
    // 0.5 = 400. The move ends on the layer's own position, its origin.
    EXPECT_EQ(seen, (std::vector<Vec2>{{50, 400}, {0, 0}}));
    EXPECT_EQ(target, layer);
}

TEST_F(EventTest, StopPropagationEndsTouchDelivery) {
    auto* back = child(scene, 0);
    auto* front = child(scene, 1);
    auto* stopper = TouchListener::create();
    stopper->onTouchBegan = [this](Touch*, Event* e) {
        log.push_back("stopper");
        e->stopPropagation();
        // Declining rules out a swallowed claim, so the silence of back can come only from
        // stopPropagation.
        return false;
    };
    dispatcher().addSceneGraphListener(stopper, front);
    dispatcher().addSceneGraphListener(logger("back", true, false), back);
    tap();
    EXPECT_EQ(log, (Log{"stopper"}));
}

TEST_F(EventTest, MovedEndedGoOnlyToClaimersAndLocationsAreTracked) {
    auto* node = child(scene, 0);
    Vec2 start, delta;
    auto* l = logger("l", true, true);
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        delta = t->getDelta();
        log.push_back("l:moved");
    };
    dispatcher().addSceneGraphListener(l, node);
    dispatcher().addSceneGraphListener(logger("never", false, false), child(scene, 1));
    director().injectTouchBegan(3, {10, 20});
    director().injectTouchMoved(3, {15, 28});
    director().injectTouchCancelled(3, {15, 28});
    director().injectTouchMoved(3, {99, 99});  // the touch is over: ignored
    frames(1);
    EXPECT_EQ(log, (Log{"never:began", "l:began", "l:moved", "l:cancelled"}));
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(delta, Vec2(5, 8));
    EXPECT_EQ(director().activeTouchCount(), 0u);
}

TEST_F(EventTest, AClaimEndsWithItsTouchEvenWhenTheEndIsStopped) {
    // Two claimers of one finger; the front one stops the end of the touch,
    // so the back one never hears it. The next touch, which the back one
    // declines, must not reach it.
    auto* back = child(scene, 0);
    auto* front = child(scene, 1);
    bool backClaims = true;
    auto* b = logger("back", true, false);
    // backClaims is read through the reference at each call, so one listener can claim the first
    // touch and decline the second.
    b->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("back:began");
        return backClaims;
    };
    auto* f = logger("front", true, false);
    f->onTouchEnded = [&](Touch*, Event* e) {
        log.push_back("front:ended");
        e->stopPropagation();
    };
    dispatcher().addSceneGraphListener(b, back);
    dispatcher().addSceneGraphListener(f, front);
    director().injectTouchBegan(0, {240, 400});
    director().injectTouchMoved(0, {250, 400});
    director().injectTouchEnded(0, {250, 400});
    frames(1);
    EXPECT_EQ(log, (Log{"front:began", "back:began", "front:moved", "back:moved", "front:ended"}));
    EXPECT_TRUE(b->getClaimedTouches().empty());

    log.clear();
    backClaims = false;
    // Leaves back as the only listener for the second touch, which uses the same finger number. A
    // claim left over from the first would show up as "back:moved" and "back:ended".
    f->setEnabled(false);
    director().injectTouchBegan(0, {240, 400});
    director().injectTouchMoved(0, {250, 400});
    director().injectTouchEnded(0, {250, 400});
    frames(1);
    EXPECT_EQ(log, (Log{"back:began"}));
}

TEST_F(EventTest, DisabledAndOffSceneListenersHearNothing) {
    // The RefPtr keeps the node alive without a parent, so its listener is silent for being off
    // the scene, not for having lost its node.
    RefPtr<Node> detached(Node::create());
    dispatcher().addSceneGraphListener(logger("detached", true, false), detached.get());
    auto* off = logger("off", true, false);
    off->setEnabled(false);
    dispatcher().addSceneGraphListener(off, child(scene, 0));
    RefPtr<Node> owner(Node::create());
    dispatcher().addFixedListener(logger("owned", true, false), -1, owner.get());
    tap();
    EXPECT_TRUE(log.empty());

    scene->addChild(owner.get());
    off->setEnabled(true);
    tap();
    EXPECT_EQ(log, (Log{"owned:began", "off:began", "owned:ended", "off:ended"}));

    // The owner's cleanup takes its fixed listener along.
    owner->removeFromParent();
    // Of the three listeners, detached and off remain. owner still holds its node here, so the
    // fixed listener went with the removal and not with the node's destruction.
    EXPECT_EQ(dispatcher().listenerCount(), 2u);
}

TEST_F(EventTest, ListenersMayComeAndGoDuringDelivery) {
    auto* a = child(scene, 2);
    auto* b = child(scene, 1);
    TouchListener* second = logger("second", true, false);
    TouchListener* added = nullptr;
    auto* first = TouchListener::create();
    first->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("first");
        dispatcher().removeListener(second);
        added = logger("added", true, false);
        dispatcher().addSceneGraphListener(added, b);
        a->removeFromParent();  // frees the node of the listener being served
        return true;
    };
    dispatcher().addSceneGraphListener(first, a);
    dispatcher().addSceneGraphListener(second, b);
    tap();
    EXPECT_EQ(log, (Log{"first"}));
    tap();
    EXPECT_EQ(log, (Log{"first", "added:began", "added:ended"}));
}

// A popup that closes itself from its own input hook and then finishes the
// hook's work on its members, as the game's popups do.
class SelfClosingPopup : public Layer {
public:
    static inline int alive = 0;
    static SelfClosingPopup* create() {
        auto* p = new SelfClosingPopup();
        p->init();
        p->autorelease();
        return p;
    }
    ~SelfClosingPopup() override { --alive; }
    bool onTouchBegan(Touch*, Event*) override {
        close();
        return true;
    }
    void onTouchesBegan(const std::vector<Touch*>&, Event*) override { close(); }
    void onKeyReleased(KeyCode, Event* e) override {
        close();
        e->stopPropagation();
    }
    int closes = 0;

private:
    SelfClosingPopup() { ++alive; }
    void close() {
        removeFromParent();
        // Writes to a member after the parent has let go. Something other than the parent must
        // hold the popup until the hook returns, or this would touch freed memory.
        ++closes;
    }
};

TEST_F(EventTest, ALayerMayCloseItselfFromItsOwnListener) {
    enum class Via { Touch, AllTouches, Key };
    for (Via via : {Via::Touch, Via::AllTouches, Via::Key}) {
        auto* popup = SelfClosingPopup::create();
        scene->addChild(popup, 100);
        if (via == Via::Touch)
            dispatcher().addSceneGraphListener(popup->makeTouchListener(true), popup);
        else if (via == Via::AllTouches)
            dispatcher().addSceneGraphListener(popup->makeAllTouchesListener(), popup);
        else
            dispatcher().addFixedListener(popup->makeKeyboardListener(), -1, popup);
        frames(1);
        // The popup must survive a frame without input; otherwise the count of 0 after closing
        // would prove nothing.
        ASSERT_EQ(SelfClosingPopup::alive, 1);
        if (via == Via::Key) {
            director().injectKeyReleased(KeyCode::Back);
            frames(1);
        } else {
            tap();
        }
        EXPECT_EQ(SelfClosingPopup::alive, 0) << static_cast<int>(via);
        EXPECT_EQ(dispatcher().listenerCount(), 0u) << static_cast<int>(via);
    }
}

TEST_F(EventTest, DrawOrderOfDeepTreesDecidesSceneGraphOrder) {
    // A popup at z 100 over a screen whose buttons sit at high local z.
    auto* screen = child(scene, 0);
    auto* screenButton = child(screen, 50);
    auto* popup = child(scene, 100);
    auto* popupPanel = child(popup, 0);
    dispatcher().addSceneGraphListener(logger("screenButton", false, false), screenButton);
    dispatcher().addSceneGraphListener(logger("popup", false, false), popup);
    dispatcher().addSceneGraphListener(logger("panel", false, false), popupPanel);
    tap();
    // screen at z 0 and popup at z 100 are ranked first, so the button's 50 counts only inside
    // screen. Nobody claims the touch, so all three are asked.
    EXPECT_EQ(log, (Log{"panel:began", "popup:began", "screenButton:began"}));
}

}  // namespace
