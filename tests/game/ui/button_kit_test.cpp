// The button kit on a running game: which button a touch presses, the
// pressed looks, modality, the back key through stacked popups, keyboard
// focus, and buttons that leave the screen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Window.h"
#include "game/ui/Button.h"
#include "game/ui/SBLayer.h"
#include "game/ui/SBPopup.h"
#include "tests/harness/Harness.h"

namespace {

// Who fired, in order ("name" for a button, "name:back" for the back key).
std::vector<std::string> fired;

template <class Base>
class Recorder : public Base {
public:
    static Recorder* create(const std::string& name) {
        auto* r = new Recorder();
        r->name = name;
        r->init();
        r->autorelease();
        return r;
    }
    // A 100 x 100 solid button centred at `at`, registered and added.
    Button* button(const std::string& id, lv::Vec2 at, int z = 0, lv::Node* parent = nullptr) {
        auto* b = Button::create(lv::Sprite::createSolid({100, 100}), [id](Button*) { fired.push_back(id); });
        b->setPosition(at);
        (parent ? parent : this)->addChild(b, z);
        this->addButton(b);
        return b;
    }
    void callback_btn(Button*, TAG_BTN tag) override {
        if (tag == TagBtn::Close) fired.push_back(name + ":back");
    }
    std::string name;
};
using TestLayer = Recorder<SBLayer>;
using TestPopup = Recorder<SBPopup>;

// A listener below every kit layer that counts what reaches it.
struct Below {
    int touches = 0, keys = 0;
    lv::RefPtr<lv::TouchListener> touch = lv::TouchListener::create();
    lv::RefPtr<lv::KeyboardListener> key = lv::KeyboardListener::create();
    explicit Below(lv::Node* owner) {
        touch->onTouchBegan = [this](lv::Touch*, lv::Event*) {
            ++touches;
            return false;
        };
        key->onKeyReleased = [this](lv::KeyCode, lv::Event*) { ++keys; };
        auto& d = lv::Director::instance().getEventDispatcher();
        d.addFixedListener(touch.get(), 10, owner);
        d.addFixedListener(key.get(), 10, owner);
    }
    ~Below() {
        auto& d = lv::Director::instance().getEventDispatcher();
        d.removeListener(touch.get());
        d.removeListener(key.get());
    }
};

// Gives each test an empty scene and an empty fired list. The list is a global and would otherwise
// carry one test's entries into the next.
class ButtonKit : public ::testing::Test {
protected:
    void SetUp() override {
        fired.clear();
        scene = lv::Scene::create();
        lv::Director::instance().replaceScene(scene);
        h.step();
    }
    // Returns the node with its own type, so that a test can create, add and keep a layer in one
    // line.
    template <class T>
    T* add(T* node, int z = 0) {
        scene->addChild(node, z);
        return node;
    }
    Harness h;
    lv::Scene* scene = nullptr;
};

TEST_F(ButtonKit, OverlappingButtonsGoFrontToBack) {
    struct Case {
        const char* what;
        float globalA, globalB;  // global Z of a and b
        int zA, zB;              // local Z
        int parentZA, parentZB;  // local Z of a holder node (-1: the layer itself)
        const char* winner;
    };
    const Case cases[] = {
        {"higher global Z", 1.0f, 0.0f, 0, 5, -1, -1, "a"},
        {"global Z truncated: 0.9 ties 0", 0.9f, 0.0f, 0, 1, -1, -1, "b"},
        {"higher local Z", 0, 0, 3, 2, -1, -1, "a"},
        {"parent's local Z outweighs", 0, 0, 0, 50, 2, 1, "a"},
        {"full tie: first registered", 0, 0, 4, 4, -1, -1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fired.clear();
        auto* layer = add(TestLayer::create("layer"));
        auto holder = [&](int z) -> lv::Node* {
            if (z < 0) return nullptr;
            auto* n = lv::Node::create();
            layer->addChild(n, z);
            return n;
        };
        Button* a = layer->button("a", {200, 400}, c.zA, holder(c.parentZA));
        Button* b = layer->button("b", {240, 400}, c.zB, holder(c.parentZB));
        a->setGlobalZOrder(c.globalA);
        b->setGlobalZOrder(c.globalB);
        h.tap({220, 400});
        EXPECT_EQ(fired, (std::vector<std::string>{c.winner}));
        layer->removeFromParent();
    }
}

TEST_F(ButtonKit, PopupButtonsLeaveThePopupsOwnDepthOut) {
    // A holder at local Z 100 adds nothing to its buttons' order in a popup
    // (that is where popups stand), but outweighs a holder at 1 in a layer.
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "layer");
        fired.clear();
        lv::Layer* owner =
            popup ? static_cast<lv::Layer*>(TestPopup::create("p")) : static_cast<lv::Layer*>(TestLayer::create("l"));
        add(owner, 100);
        auto* at100 = lv::Node::create();
        owner->addChild(at100, 100);
        auto* at1 = lv::Node::create();
        owner->addChild(at1, 1);
        auto reg = [&](const char* id, lv::Vec2 at, int z, lv::Node* parent) {
            if (popup) return static_cast<TestPopup*>(owner)->button(id, at, z, parent);
            return static_cast<TestLayer*>(owner)->button(id, at, z, parent);
        };
        reg("on 100", {200, 400}, 3, at100);
        reg("on 1", {240, 400}, 0, at1);
        h.tap({220, 400});
        EXPECT_EQ(fired, (std::vector<std::string>{popup ? "on 1" : "on 100"}));
        owner->removeFromParent();
    }
}

TEST_F(ButtonKit, AHiddenAncestorKeepsAButtonFromBeingPressed) {
    auto* layer = add(TestLayer::create("layer"));
    auto* holder = lv::Node::create();
    layer->addChild(holder);
    Button* b = layer->button("b", {240, 400}, 0, holder);
    holder->setVisible(false);
    h.tap({240, 400});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(layer->getPressedButton(), nullptr);
    // A direct call involves no touch, yet it must fire nothing either, so callback() itself has
    // to take the hidden holder into account.
    b->callback();
    EXPECT_TRUE(fired.empty());
    holder->setVisible(true);
    h.tap({240, 400});
    EXPECT_EQ(fired, (std::vector<std::string>{"b"}));
}

// The button covers x 190 to 290 and y 350 to 450. The move to (400, 700) leaves it and takes the
// look off, but getPressedButton() still names it, so the look can return at (250, 410) and the
// lift there fires.
TEST_F(ButtonKit, ThePressedLookFollowsTheFingerAndOnlyALiftOnTheButtonFires) {
    auto* layer = add(TestLayer::create("layer"));
    Button* b = layer->button("b", {240, 400});
    h.touchDown({240, 400});
    h.step();
    EXPECT_TRUE(b->isClicked());
    h.touchMove({400, 700});
    h.step();
    EXPECT_FALSE(b->isClicked());
    EXPECT_EQ(layer->getPressedButton(), b);
    h.touchMove({250, 410});
    h.step();
    EXPECT_TRUE(b->isClicked());
    h.touchUp({250, 410});
    h.step();
    EXPECT_EQ(fired, (std::vector<std::string>{"b"}));

    fired.clear();
    // This time the finger lifts outside the button: nothing fires, and the press is forgotten.
    h.drag({240, 400}, {400, 700}, 4);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(b->isClicked());
    EXPECT_EQ(layer->getPressedButton(), nullptr);
}

TEST_F(ButtonKit, PopupsSwallowTouchesAndLayersPassThemOn) {
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "layer");
        lv::Layer* owner =
            popup ? static_cast<lv::Layer*>(TestPopup::create("p")) : static_cast<lv::Layer*>(TestLayer::create("l"));
        add(owner, 100);
        Below below(scene);
        h.tap({50, 50});  // no button there
        EXPECT_EQ(below.touches, popup ? 0 : 1);
        owner->removeFromParent();
    }
}

TEST_F(ButtonKit, ASecondFingerOnNoButtonReleasesTheFirst) {
    auto* layer = add(TestLayer::create("layer"));
    Button* b = layer->button("b", {240, 400});
    auto& d = lv::Director::instance();
    // Touches are injected by id because the test needs two fingers down at once.
    d.injectTouchBegan(0, {240, 400});
    h.step();
    ASSERT_TRUE(b->isClicked());
    d.injectTouchBegan(1, {40, 40});
    h.step();
    EXPECT_FALSE(b->isClicked());
    // Finger 0 lifts on the button, which would fire had the second finger not ended its press.
    d.injectTouchEnded(0, {240, 400});
    d.injectTouchEnded(1, {40, 40});
    h.step();
    EXPECT_TRUE(fired.empty());
}

// The opacities are set outright, not restored: every child starts at 77, yet the one without a
// tag comes back at 255 on release. Tag 999 has no rule of its own and keeps its 77 in both
// states.
TEST_F(ButtonKit, WithoutAPressedLookTheNodeTagsSayHowToDim) {
    struct Case {
        int tag;
        uint8_t released, pressed;
    };
    // A plain node as the normal look, so that its children keep their own
    // opacities (pictures do not pass theirs on).
    const Case cases[] = {{200, 200, 0}, {lv::Node::kNoTag, 255, 130}, {300, 44, 0}, {999, 77, 77}};
    auto* normal = lv::Node::create();
    std::vector<lv::Node*> children;
    for (const Case& c : cases) {
        auto* child = lv::Sprite::createSolid({10, 10});
        child->setTag(c.tag);
        child->setOpacity(77);
        normal->addChild(child);
        children.push_back(child);
    }
    // The grandchild hangs under the child without a tag, which does dim, and still keeps its 50:
    // setClick() changes the direct children of the normal look and goes no deeper.
    auto* grandchild = lv::Sprite::createSolid({4, 4});
    grandchild->setOpacity(50);
    children[1]->addChild(grandchild);
    auto* b = Button::create(normal, [](Button*) {});
    ASSERT_NE(b, nullptr);
    // Pressed comes first, so the released values are seen replacing the pressed ones: the child
    // tagged 300 goes from 77 to 0 and then to 44.
    for (bool pressed : {true, false}) {
        b->setClick(pressed);
        EXPECT_EQ(normal->getOpacity(), pressed ? 130 : 255);
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(children[i]->getOpacity(), pressed ? cases[i].pressed : cases[i].released)
                << "tag " << cases[i].tag << (pressed ? " pressed" : " released");
        EXPECT_EQ(grandchild->getOpacity(), 50);
    }
}

TEST_F(ButtonKit, APressedLookSwapsWithTheNormalOne) {
    auto* normal = lv::Sprite::createSolid({10, 10});
    auto* click = lv::Sprite::createSolid({10, 10});
    auto* b = Button::create(normal, click, nullptr);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(click->isVisible());
    b->setClick(true);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(click->isVisible());
    b->setClick(false);
    // The swap exchanges the two roles, so with the button at rest the former pressed look is now
    // the one on show.
    b->swapButton();
    EXPECT_EQ(b->getNormal(), click);
    EXPECT_TRUE(click->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

// Without a usable normal look create() returns null, so callers have to check for that. A missing
// pressed look is no failure: the button is made, getClick() is null and the normal look gives the
// size.
TEST_F(ButtonKit, AButtonNeedsANormalLook) {
    EXPECT_EQ(Button::create("", nullptr), nullptr);
    EXPECT_EQ(Button::create("mainmenu/no_such_picture.png", nullptr), nullptr);
    // The cast selects the overload that takes a node rather than a picture name.
    EXPECT_EQ(Button::create(static_cast<lv::Node*>(nullptr), nullptr), nullptr);
    Button* b = Button::create("mainmenu/popup_close.png", "no_such_click.png", nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getClick(), nullptr);
    EXPECT_GT(b->getRect().size.width, 0);
}

// Both popups stand at local Z 100, so depth cannot tell them apart and the newer one gets the
// key. Each removal hands it on to the next: upper, lower, then the layer.
TEST_F(ButtonKit, TheBackKeyReachesTheNewestPopupOnly) {
    auto* layer = add(TestLayer::create("layer"));
    auto* lower = TestPopup::create("lower");
    layer->addChild(lower, 100);
    auto* upper = TestPopup::create("upper");
    layer->addChild(upper, 100);
    h.step();
    h.back();
    EXPECT_EQ(fired, (std::vector<std::string>{"upper:back"}));
    upper->removeFromParent();
    h.back();
    lower->removeFromParent();
    h.back();
    EXPECT_EQ(fired, (std::vector<std::string>{"upper:back", "lower:back", "layer:back"}));
    // This value is static and outlives the test, so it has to be back at 0 once both popups are
    // gone.
    EXPECT_EQ(SBPopup::_popupGravity, 0);
}

TEST_F(ButtonKit, PopupsClosedOutOfOrderKeepTheNewestInFront) {
    auto* layer = add(TestLayer::create("layer"));
    auto* first = TestPopup::create("first");
    layer->addChild(first, 100);
    auto* second = TestPopup::create("second");
    layer->addChild(second, 100);
    h.step();
    EXPECT_EQ(first->keys().priority(), -1);
    EXPECT_EQ(second->keys().priority(), -2);
    first->removeFromParent();  // the lower one closes first
    EXPECT_EQ(SBPopup::_popupGravity, -2);
    auto* third = TestPopup::create("third");
    layer->addChild(third, 100);
    h.step();
    EXPECT_LT(third->keys().priority(), second->keys().priority());
    h.back();
    third->removeFromParent();
    h.back();
    second->removeFromParent();
    h.back();
    EXPECT_EQ(fired, (std::vector<std::string>{"third:back", "second:back", "layer:back"}));
    EXPECT_EQ(SBPopup::_popupGravity, 0);
}

TEST_F(ButtonKit, APopupGoesBelowAnyLayerHeardAheadOfTheScreens) {
    // A full-screen layer of the game listening at -1 (the pause layer's way).
    auto* below = add(lv::Layer::create());
    int heard = 0;
    auto* keys = lv::KeyboardListener::create();
    keys->onKeyReleased = [&](lv::KeyCode, lv::Event* e) {
        ++heard;
        e->stopPropagation();
    };
    h.director().getEventDispatcher().addFixedListener(keys, -1, below);
    auto* popup = TestPopup::create("popup");
    below->addChild(popup, 100);
    h.step();
    h.back();
    EXPECT_EQ(fired, (std::vector<std::string>{"popup:back"}));
    EXPECT_EQ(heard, 0);
}

TEST_F(ButtonKit, EveryKeyReleaseStopsAtTheFrontKitLayer) {
    for (bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "layer");
        lv::Layer* owner =
            popup ? static_cast<lv::Layer*>(TestPopup::create("p")) : static_cast<lv::Layer*>(TestLayer::create("l"));
        add(owner, 100);
        Below below(scene);
        h.key(SDLK_x);
        h.back();
        EXPECT_EQ(below.keys, 0);
        owner->removeFromParent();
        h.key(SDLK_x);
        EXPECT_EQ(below.keys, 1);
    }
}

TEST_F(ButtonKit, FullscreenReachesTheShellWhateverSwallowsKeys) {
    add(TestPopup::create("p"), 100);
    Below below(scene);
    lv::Window& w = lv::Window::instance();
    // The starting mode is read, not assumed, and the second F11 puts the window back as it was.
    const bool before = w.isFullscreen();
    h.key(SDLK_F11);
    EXPECT_NE(w.isFullscreen(), before);
    h.key(SDLK_F11);
    EXPECT_EQ(w.isFullscreen(), before);
    EXPECT_EQ(below.keys, 0);
}

TEST_F(ButtonKit, ARemovedButtonIsNeverPressedAgain) {
    auto* layer = add(TestLayer::create("layer"));
    {
        // At local Z 5 this button would win the tap over "stays" at 0 if the layer still counted
        // it.
        Button* gone = layer->button("gone", {240, 400}, 5);
        gone->removeFromParent();
    }
    // Releases whatever the pool still holds of the removed button before the tap looks for a
    // target.
    lv::AutoreleasePool::instance().drain();
    layer->button("stays", {240, 400}, 0);
    h.tap({240, 400});
    EXPECT_EQ(fired, (std::vector<std::string>{"stays"}));
}

TEST_F(ButtonKit, AButtonThatClosesItsPopupFinishesSafely) {
    auto* popup = add(TestPopup::create("p"), 100);
    Button* close = popup->button("close", {240, 400});
    // The callback removes the popup while the popup's button is still being fired, so what runs
    // after it cannot count on the popup staying in the scene.
    close->setCallback([popup](Button*) {
        fired.push_back("close");
        popup->removeFromParent();
    });
    h.tap({240, 400});
    EXPECT_EQ(fired, (std::vector<std::string>{"close"}));
    // The scene is asked, because popup and close may no longer exist here.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ButtonKit, ArrowsMoveAVisibleFocusAndEnterPresses) {
    auto* layer = add(TestLayer::create("layer"));
    layer->button("left", {120, 600});
    layer->button("right", {360, 600});
    layer->button("bottom", {240, 200});
    FocusNavigator& focus = layer->focus();
    EXPECT_FALSE(focus.isShown());
    EXPECT_EQ(layer->getChildByTag(FocusNavigator::kFrameTag), nullptr);

    h.key(SDLK_DOWN);  // the first key only shows the focus, on the first button
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(FocusNavigator::boxOf(focus.focused()).midX(), 120);
    lv::Node* frame = layer->getChildByTag(FocusNavigator::kFrameTag);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());

    h.key(SDLK_RIGHT);
    EXPECT_EQ(FocusNavigator::boxOf(focus.focused()).midX(), 360);
    h.key(SDLK_RIGHT);  // nothing further right: stays
    EXPECT_EQ(FocusNavigator::boxOf(focus.focused()).midX(), 360);
    h.key(SDLK_DOWN);
    EXPECT_EQ(FocusNavigator::boxOf(focus.focused()).midY(), 200);
    h.key(SDLK_TAB);  // reading order wraps to the top-left
    EXPECT_EQ(FocusNavigator::boxOf(focus.focused()).midX(), 120);
    h.key(SDLK_RETURN);
    h.key(SDLK_SPACE);
    EXPECT_EQ(fired, (std::vector<std::string>{"left", "left"}));

    h.tap({10, 10});  // the mouse hides the focus until the next key
    EXPECT_FALSE(frame->isVisible());
    h.key(SDLK_RETURN);
    EXPECT_EQ(fired.size(), 2u);
    h.key(SDLK_RIGHT);  // brings it back where it was
    EXPECT_EQ(FocusNavigator::boxOf(focus.focused()).midX(), 120);
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(ButtonKit, RoundButtonsGetARoundRing) {
    auto* layer = add(TestLayer::create("layer"));
    Button* round = layer->button("round", {240, 600});  // 100 x 100
    auto* wide = Button::create(lv::Sprite::createSolid({200, 60}), [](Button*) {});
    wide->setPosition(240, 200);
    layer->addChild(wide);
    layer->addButton(wide);
    FocusNavigator& focus = layer->focus();
    h.key(SDLK_DOWN);
    focus.setFocus(round);
    h.step();
    EXPECT_TRUE(focus.isRingRound());
    focus.setFocus(wide);
    h.step();
    EXPECT_FALSE(focus.isRingRound());
}

TEST_F(ButtonKit, AnArrowGoesOnlyRoughlyItsWay) {
    // The main menu's shape: a corner button at the top right, a row at the
    // bottom whose last button stands a little left of it.
    auto* layer = add(TestLayer::create("layer"));
    Button* bottom = layer->button("bottom", {240, 60});
    Button* corner = layer->button("corner", {440, 60});
    Button* top = layer->button("top", {450, 720});
    Button* middle = layer->button("middle", {240, 560});
    FocusNavigator& focus = layer->focus();
    h.key(SDLK_DOWN);
    struct Case {
        Button* from;
        SDL_Keycode key;
        Button* to;
    };
    for (const Case& c : {Case{corner, SDLK_RIGHT, corner},                          // not up to the top corner
                          Case{corner, SDLK_UP, top}, Case{top, SDLK_DOWN, middle},  // steeply down-left is still down
                          Case{middle, SDLK_RIGHT, top},                             // up-right is still right
                          Case{corner, SDLK_LEFT, bottom}}) {
        focus.setFocus(c.from);
        h.key(c.key);
        EXPECT_EQ(focus.focused(), c.to) << "from (" << c.from->getPositionX() << ", " << c.from->getPositionY()
                                         << ") key " << c.key;
    }
}

TEST_F(ButtonKit, AnOpenPopupOwnsTheFocus) {
    auto* layer = add(TestLayer::create("layer"));
    layer->button("under", {240, 600});
    h.key(SDLK_DOWN);
    ASSERT_NE(layer->focus().focused(), nullptr);
    auto* popup = TestPopup::create("popup");
    layer->addChild(popup, 100);
    popup->button("ok", {240, 300});
    h.step();
    // The popup is a child of the layer, yet it takes the front from it: the layer's frame is
    // hidden although its focus was on show.
    EXPECT_FALSE(layer->focus().isFront());
    EXPECT_FALSE(layer->getChildByTag(FocusNavigator::kFrameTag)->isVisible());
    // The layer's buttons are not the popup's, nor the popup's the layer's.
    ASSERT_EQ(popup->focus().targets().size(), 1u);
    EXPECT_EQ(layer->focus().targets().size(), 1u);
    // The popup's own focus has not been shown yet, so Up only brings it up on "ok", and Enter
    // then presses that button.
    h.key(SDLK_UP);
    h.key(SDLK_RETURN);
    EXPECT_EQ(fired, (std::vector<std::string>{"ok"}));
    popup->removeFromParent();
    h.step();
    EXPECT_TRUE(layer->focus().isFront());
    // No waking key is needed here: the layer's focus was shown before the popup came, and Enter
    // works at once.
    h.key(SDLK_RETURN);
    EXPECT_EQ(fired, (std::vector<std::string>{"ok", "under"}));
}

TEST_F(ButtonKit, EnterReleasedWithoutItsPressFiresNothing) {
    // Enter pressed on an earlier screen must not press the button that is
    // focused when it comes up.
    auto* layer = add(TestLayer::create("layer"));
    layer->button("b", {240, 400});
    h.key(SDLK_DOWN);
    // Only the release is injected, with the focus already shown on the button, so the press is
    // the one thing lacking.
    h.app().injectKey(SDLK_RETURN, false);
    h.step();
    EXPECT_TRUE(fired.empty());
}

}  // namespace
