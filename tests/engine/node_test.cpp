#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/MenuItem.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

// Shared by all probes, so it gives one order across the whole tree. It must be emptied before
// each drawing pass.
std::vector<int> drawn;

// Records its tag when drawn and its enter/exit hooks.
class Probe : public Node {
public:
    static inline int alive = 0;
    static inline std::vector<std::string> hooks;
    static Probe* make(int tag) {
        auto* p = new Probe();
        p->init();
        p->setTag(tag);
        // The caller gets a pointer it does not own: unless a parent or a RefPtr takes hold of the
        // probe, it is freed when the autorelease pool drains.
        p->autorelease();
        return p;
    }
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    void draw(Renderer&, const Affine&, bool) override { drawn.push_back(getTag()); }
    void onEnter() override {
        // Recorded before the base call, which passes the event on to the children. That is why a
        // parent's entry comes before its child's; onExit records in the same way.
        hooks.push_back("enter" + std::to_string(getTag()));
        Node::onEnter();
    }
    void onExit() override {
        hooks.push_back("exit" + std::to_string(getTag()));
        Node::onExit();
    }
};

class NodeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These lists are static and outlive a test. The live count is not reset here, because it
        // is a balance kept by the constructor and destructor.
        drawn.clear();
        Probe::hooks.clear();
    }
    std::vector<int> draw(Node* root) {
        drawn.clear();
        root->visit(Renderer::instance(), Affine::identity(), true);
        return drawn;
    }
};

TEST_F(NodeTest, DrawOrderIsZThenInsertionWithNegativeZBeforeTheParent) {
    auto* root = Probe::make(0);
    root->addChild(Probe::make(1), 2);
    root->addChild(Probe::make(2), -1);
    root->addChild(Probe::make(3), 0);
    root->addChild(Probe::make(4), 2);
    root->addChild(Probe::make(5), 0);
    root->addChild(Probe::make(6), -1);
    // Children of negative z come first (2, 6), then the parent (0), then z 0 (3, 5) and z 2 (1,
    // 4), each group in the order of adding.
    EXPECT_EQ(draw(root), (std::vector<int>{2, 6, 0, 3, 5, 1, 4}));

    // A reordered child goes last among its new z.
    root->reorderChild(root->getChildByTag(3), 2);
    // Setting the z on the child follows the same rule as reorderChild: tag 2 moves from -1 to 0
    // and lands behind tag 5, which was already there.
    root->getChildByTag(2)->setLocalZOrder(0);
    EXPECT_EQ(draw(root), (std::vector<int>{6, 0, 5, 2, 1, 4, 3}));

    root->getChildByTag(5)->setVisible(false);
    EXPECT_EQ(draw(root), (std::vector<int>{6, 0, 2, 1, 4, 3}));
    std::vector<int> childOrder;
    // The child list itself is kept in drawing order. Hiding tag 5 took it out of the drawing but
    // not out of this list.
    for (Node* c : root->getChildren()) childOrder.push_back(c->getTag());
    EXPECT_EQ(childOrder, (std::vector<int>{6, 5, 2, 1, 4, 3}));
}

TEST_F(NodeTest, TransformsConvertBetweenSpaces) {
    auto* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2, 3);
    scene->addChild(parent);
    auto* child = Node::create();
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);

    // The child's content corner (0, 0) sits at (-20, -10) from its centre,
    // turned clockwise to (-10, 20) around (10, 10), then scaled and moved.
    Vec2 w = child->convertToWorldSpace({0, 0});
    EXPECT_NEAR(w.x, 100 + 2 * (10 - 10), 1e-3);
    EXPECT_NEAR(w.y, 200 + 3 * (10 + 20), 1e-3);
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);

    // Turned a quarter, the 40 x 20 box is 20 x 40 in the parent.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 0, 1e-3);
    EXPECT_NEAR(box.origin.y, -10, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);

    Vec2 local = parent->convertToNodeSpace({140, 260});
    EXPECT_NEAR(local.x, 20, 1e-4);
    EXPECT_NEAR(local.y, 20, 1e-4);
}

TEST_F(NodeTest, ContainersCascadeOpacityPicturesDoNot) {
    // A popup layer holding a menu item whose picture carries a badge.
    auto* popup = Layer::create();
    auto* item = MenuItem::create(Sprite::create(), nullptr, nullptr);
    auto* picture = item->getNormalImage();
    auto* badge = Sprite::create();
    popup->addChild(item);
    picture->addChild(badge);
    picture->setOpacity(75);
    EXPECT_EQ(badge->getDisplayedOpacity(), 255);
    popup->setOpacity(128);
    EXPECT_EQ(item->getDisplayedOpacity(), 128);
    EXPECT_EQ(picture->getDisplayedOpacity(), 37);  // 75 x 128 / 255
    EXPECT_EQ(badge->getDisplayedOpacity(), 255);
    EXPECT_EQ(badge->getOpacity(), 255);

    picture->setCascadeOpacityEnabled(true);
    EXPECT_EQ(badge->getDisplayedOpacity(), 37);
    popup->setCascadeOpacityEnabled(false);
    EXPECT_EQ(item->getDisplayedOpacity(), 255);
    EXPECT_EQ(badge->getDisplayedOpacity(), 75);

    // A child added later takes the parent's displayed values at once.
    auto* late = Node::create();
    item->addChild(late);
    item->setOpacity(100);
    auto* later = Node::create();
    item->addChild(later);
    EXPECT_EQ(late->getDisplayedOpacity(), 100);
    EXPECT_EQ(later->getDisplayedOpacity(), 100);
}

TEST_F(NodeTest, TintCascadesOnlyWhenAsked) {
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    parent->setColor({100, 100, 100});
    EXPECT_EQ(child->getDisplayedColor(), Color3B::white());
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{100, 100, 100}));
    child->setColor({255, 0, 51});
    // Each channel is multiplied by the parent's and divided by 255: 255 x 100 / 255 = 100, 0
    // stays 0, and 51 x 100 / 255 = 20.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{100, 0, 20}));

    // A locked menu button is tinted as a whole.
    auto* item = MenuItem::create(Sprite::create(), Sprite::create(), nullptr);
    // Unlike the plain node above, a menu item passes its colour down without being asked, and to
    // the pressed picture as well, even while that one is not showing.
    item->setColor(Color3B::gray());
    EXPECT_EQ(item->getNormalImage()->getDisplayedColor(), Color3B::gray());
    EXPECT_EQ(item->getPressedImage()->getDisplayedColor(), Color3B::gray());
}

TEST_F(NodeTest, TagsAndUserValues) {
    auto* n = Node::create();
    EXPECT_EQ(n->getTag(), -1);
    // The second argument is the z and the third the tag. Tag 0 is an ordinary tag, since an
    // untagged node has -1.
    scene->addChild(n, 100, 0);
    auto* other = Node::create();
    other->setUserValue(2);
    scene->addChild(other, 1, 7);
    EXPECT_EQ(scene->getChildByTag(0), n);
    EXPECT_EQ(scene->getChildByTag(7)->getUserValue(), 2);
    EXPECT_EQ(scene->getChildByTag(3), nullptr);
    // The typed lookup finds the node but gives null because it is not a Layer, so callers must
    // check the result even for a tag that exists.
    EXPECT_EQ(scene->getChildByTag<Layer>(0), nullptr);
    scene->removeChildByTag(0);
    EXPECT_EQ(scene->getChildByTag(0), nullptr);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    auto* a = Probe::make(1);
    a->addChild(Probe::make(2));
    // Being added to a parent is not enough: the hooks wait until the subtree hangs under a
    // running scene.
    EXPECT_TRUE(Probe::hooks.empty());
    scene->addChild(a);
    EXPECT_EQ(Probe::hooks, (std::vector<std::string>{"enter1", "enter2"}));
    EXPECT_TRUE(a->getChildByTag(2)->isRunning());
    a->removeFromParent();
    EXPECT_EQ(Probe::hooks, (std::vector<std::string>{"enter1", "enter2", "exit1", "exit2"}));
}

TEST_F(NodeTest, RemoveWithCleanupStopsActionsAndTimersAndFreesTheNode) {
    int ticks = 0;
    auto* a = Probe::make(1);
    scene->addChild(a);
    // An action that never ends by itself, so only the removal can stop it and release whatever it
    // holds on the node.
    a->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
    a->schedule([&](float) { ++ticks; }, 0, "t");
    frames(2);
    ASSERT_EQ(ticks, 2);
    ASSERT_EQ(Probe::alive, 1);
    // The default is removal with cleanup. The probe may be freed from here on, so `a` must not be
    // used again.
    a->removeFromParent();
    frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Probe::alive, 0);

    // Kept by someone else and removed with cleanup, it stays stopped.
    RefPtr<Probe> kept(Probe::make(2));
    scene->addChild(kept.get());
    kept->runAction(MoveBy::create(1, {10, 0}));
    kept->schedule([&](float) { ++ticks; }, 0, "t");
    scene->removeChild(kept.get(), true);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(kept->isScheduled("t"));
    // Entering the scene again resumes timers that were merely paused. Nothing runs here because
    // the cleanup dropped them; x is still 0 because no frame passed before the removal.
    scene->addChild(kept.get());
    frames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(kept->getPositionX(), 0);
}

TEST_F(NodeTest, ReparentingKeepsTheNodeAlive) {
    auto* a = Node::create();
    auto* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    auto* p = Probe::make(9);
    a->addChild(p);
    // Lets the reference left from creation run out, so that `a` is the only owner when the move
    // happens.
    frames(1);
    // The probe is added while it still has a parent: addChild must take it out of `a` without
    // letting its count reach zero in between.
    b->addChild(p);
    EXPECT_EQ(p->getParent(), b);
    EXPECT_EQ(a->getChildrenCount(), 0u);
    EXPECT_EQ(Probe::alive, 1);
    // A release put off until the end of the frame would only show now, so the count is checked
    // once more.
    frames(1);
    EXPECT_EQ(Probe::alive, 1);
}

}  // namespace
