#include <vector>

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "tests/engine/EngineTest.h"

using namespace lv;
using lvtest::EngineTest;

namespace {

Node* box(float w, float h) {
    auto* n = Node::create();
    n->setContentSize({w, h});
    return n;
}

class MenuTest : public EngineTest {
protected:
    // A 100 x 50 button centred at (x, y) of the screen, in a menu at the origin.
    MenuItem* button(float x, float y, int tag) {
        // Each state gets a box of its own because the item shows and hides its normal, pressed
        // and disabled pictures separately.
        auto* item = MenuItem::create(box(100, 50), box(100, 50), box(100, 50),
                                      [this](MenuItem* sender) { fired.push_back(sender->getTag()); });
        item->setTag(tag);
        item->setPosition(x, y);
        menu->addChild(item);
        return item;
    }
    void SetUp() override {
        EngineTest::SetUp();
        menu = Menu::create();
        // A new menu stands at the screen centre, so without this move the button positions would
        // be offsets from (240, 400) instead of screen coordinates.
        menu->setPosition(0, 0);
        scene->addChild(menu, 1);
    }
    // The first point begins the touch, the last lifts it, and those between are moves, so the
    // path must not be empty. Two points send no move at all: the lift position comes only with
    // the end event. Writing the bound as i + 1 < size avoids an unsigned subtraction.
    void touch(std::vector<Vec2> path) {
        director().injectTouchBegan(0, path.front());
        for (std::size_t i = 1; i + 1 < path.size(); ++i) director().injectTouchMoved(0, path[i]);
        director().injectTouchEnded(0, path.back());
        frames(1);
    }
    Menu* menu = nullptr;
    std::vector<int> fired;
};

TEST_F(MenuTest, ActivatesOnReleaseOverTheItemUnderTheFinger) {
    button(100, 100, 1);
    button(300, 100, 2);
    struct Case {
        std::vector<Vec2> path;
        std::vector<int> fired;
    };
    const std::vector<Case> cases = {
        {{{100, 100}, {100, 100}}, {1}},              // tap
        {{{51, 76}, {149, 124}}, {1}},                // corners of the button
        {{{100, 100}, {200, 100}, {200, 100}}, {}},   // slid off, lifted outside
        {{{100, 100}, {200, 100}, {110, 90}}, {1}},   // slid off and back
        {{{100, 100}, {300, 100}, {300, 100}}, {2}},  // slid onto the other one
        {{{200, 100}, {100, 100}}, {}},               // began outside: not taken
    };
    for (const auto& c : cases) {
        fired.clear();
        touch(c.path);
        EXPECT_EQ(fired, c.fired) << c.path.front().x << "," << c.path.front().y;
    }
}

TEST_F(MenuTest, PressedLookFollowsTheFingerAndCancelFiresNothing) {
    auto* item = button(100, 100, 1);
    director().injectTouchBegan(0, {100, 100});
    frames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getPressedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    director().injectTouchMoved(0, {300, 300});
    frames(1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    // The finger is brought back over the button before the cancel, at a point where a lift would
    // have fired. An empty list therefore shows that a cancel is not treated as a release.
    director().injectTouchMoved(0, {100, 100});
    director().injectTouchCancelled(0, {100, 100});
    frames(1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, DisabledOrHiddenThingsTakeNoTouch) {
    auto* item = button(100, 100, 1);
    bool below = false;
    auto* under = TouchListener::create();
    under->onTouchBegan = [&](Touch*, Event*) { return below = true; };
    auto* back = Node::create();
    scene->addChild(back, 0);
    director().getEventDispatcher().addSceneGraphListener(under, back);

    item->setEnabled(false);
    touch({{100, 100}, {100, 100}});
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_TRUE(below);
    below = false;
    item->setEnabled(true);
    menu->setEnabled(false);
    touch({{100, 100}, {100, 100}});
    EXPECT_TRUE(below);
    below = false;
    menu->setEnabled(true);
    scene->setVisible(false);  // an ancestor hidden
    touch({{100, 100}, {100, 100}});
    EXPECT_TRUE(below);
    EXPECT_TRUE(fired.empty());
    below = false;
    scene->setVisible(true);
    touch({{100, 100}, {100, 100}});
    EXPECT_FALSE(below);  // taken and swallowed
    EXPECT_EQ(fired, (std::vector<int>{1}));
}

TEST_F(MenuTest, DisablingTheMenuCancelsThePressUnderTheFinger) {
    // A screen switches its menu off while a finger is on a button (a popup
    // opens over it) and on again before the finger lifts.
    auto* item = button(100, 100, 1);
    struct Case {
        bool enableBeforeLift;
        bool moveWhileDisabled;
    };
    // The cases are: on again before the lift, the same with a move while off, and still off at
    // the lift. In none of them may the old press come back to life.
    for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        fired.clear();
        director().injectTouchBegan(0, {100, 100});
        frames(1);
        ASSERT_TRUE(item->isSelected());
        menu->setEnabled(false);
        // No frame has run since the menu was switched off, so the button must lose its pressed
        // look inside setEnabled itself.
        EXPECT_FALSE(item->isSelected());
        if (c.moveWhileDisabled) director().injectTouchMoved(0, {105, 100});
        frames(1);
        if (c.enableBeforeLift) menu->setEnabled(true);
        director().injectTouchMoved(0, {100, 100});
        director().injectTouchEnded(0, {100, 100});
        frames(1);
        EXPECT_TRUE(fired.empty()) << c.enableBeforeLift << c.moveWhileDisabled;
        EXPECT_FALSE(item->isSelected());
        // The next touch works as usual.
        menu->setEnabled(true);
        // The third case lifted with the menu still off, hence the enabling just above. A fresh
        // tap that fires exactly once shows that the cancelled press left no state behind to block
        // or double it.
        touch({{100, 100}, {100, 100}});
        EXPECT_EQ(fired, (std::vector<int>{1}));
    }
}

TEST_F(MenuTest, ItemWithoutCallbackStillSwallowsLikeAModalBackdrop) {
    auto* dim = Sprite::createSolid({480, 800}, Color3B::black());
    auto* backdrop = MenuItem::create(dim, nullptr, nullptr);
    backdrop->setPosition(240, 400);
    auto* popupMenu = Menu::create({backdrop});
    popupMenu->setPosition(0, 0);
    scene->addChild(popupMenu, 100);
    button(100, 100, 1);  // under the popup
    touch({{100, 100}, {100, 100}});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(backdrop->getContentSize(), Size(480, 800));

    // Closing the popup lets touches through again.
    popupMenu->removeFromParent();
    touch({{100, 100}, {100, 100}});
    EXPECT_EQ(fired, (std::vector<int>{1}));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    auto* item = button(240, 400, 5);
    item->setCallback([this](MenuItem* sender) {
        fired.push_back(sender->getTag());
        // This runs while the menu is still handling the touch, and it drops the scene's hold on
        // the menu. Menu and item have to outlive the rest of that handling.
        menu->removeFromParent();
    });
    touch({{240, 400}, {240, 400}});
    EXPECT_EQ(fired, (std::vector<int>{5}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A popup whose button handler closes the popup, then finishes its work on
// the popup's own members.
class ClosingPopup : public Layer {
public:
    // Constructions minus destructions, so zero means that the popup was really freed and not just
    // detached.
    static inline int alive = 0;
    static ClosingPopup* create() {
        auto* p = new ClosingPopup();
        p->init();
        p->autorelease();
        return p;
    }
    ~ClosingPopup() override { --alive; }
    void callback_menuBtn(MenuItem*) {
        removeFromParent();
        // Writes to the popup after its parent has let go of it. That is valid only while
        // something else holds a reference until the callback returns.
        ++closes;
    }
    int closes = 0;

private:
    ClosingPopup() { ++alive; }
};

TEST_F(MenuTest, ACallbackMayCloseThePopupHoldingTheMenu) {
    auto* popup = ClosingPopup::create();
    auto* close = MenuItem::create(box(100, 50), nullptr, [popup](MenuItem* item) { popup->callback_menuBtn(item); });
    popup->addChild(Menu::create({close}));
    scene->addChild(popup, 100);
    frames(1);  // the scene alone holds the popup now
    touch({{240, 400}, {240, 400}});
    EXPECT_EQ(ClosingPopup::alive, 0);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(MenuTest, NewMenuStandsAtTheCentreAndItemsAreRelativeToIt) {
    auto* centred = Menu::create();
    EXPECT_EQ(centred->getPosition(), Vec2(240, 400));
    auto* item = MenuItem::create(box(20, 20), nullptr, [this](MenuItem*) { fired.push_back(9); });
    item->setPosition(0, 170);
    centred->addChild(item);
    // The fixture's menu lies above this one at z 1 but has no items, so it lets the touch
    // through. The item is hit at y 400 + 170 = 570.
    scene->addChild(centred);
    touch({{240, 570}, {240, 570}});
    EXPECT_EQ(fired, (std::vector<int>{9}));
}

}  // namespace
