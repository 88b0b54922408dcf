// The mouse wheel, from the window's raw event to the listeners, and the
// scroll view that it turns.
#include <SDL2/SDL_keycode.h>

#include <string>
#include <vector>

#include "engine/ScrollView.h"
#include "tests/engine/EngineTest.h"

namespace {

using lvtest::EngineTest;

class WheelTest : public EngineTest {};

TEST_F(WheelTest, AWindowEventReachesListenersInDesignUnitsFrontMostFirst) {
    // A half-size window: pixels map to design units at twice their value,
    // y turned upwards.
    director().setFrameSize(240, 400);
    auto* back = lv::Node::create();
    auto* front = lv::Node::create();
    scene->addChild(back, 0);
    scene->addChild(front, 1);
    std::vector<std::string> heard;
    lv::Vec2 at;
    float notches = 0;
    auto listen = [&](lv::Node* node, const char* name, bool stop) {
        auto* l = lv::WheelListener::create();
        l->onWheel = [&, name, stop](lv::WheelEvent* e) {
            heard.push_back(name);
            at = e->getLocation();
            notches = e->getNotches();
            if (stop) e->stopPropagation();
        };
        director().getEventDispatcher().addSceneGraphListener(l, node);
    };
    listen(back, "back", false);
    listen(front, "front", false);

    lv::InputEvent e;
    e.type = lv::InputEvent::Type::MouseWheel;
    e.x = 60;
    e.y = 100;
    e.wheel = -1.5f;
    director().handleInputEvent(e);
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"front", "back"}));
    EXPECT_FLOAT_EQ(at.x, 120);
    EXPECT_FLOAT_EQ(at.y, 600);
    EXPECT_FLOAT_EQ(notches, -1.5f);

    // A listener that handles the wheel hides it from those behind.
    heard.clear();
    director().getEventDispatcher().removeListenersForNode(front);
    listen(front, "front", true);
    director().injectWheel({240, 400}, 1);
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"front"}));
}

TEST_F(WheelTest, ScrollViewMovesByTheWheelWithinItsEnds) {
    auto* view = lv::ScrollView::create({400, 300});
    view->setPosition(40, 100);  // x 40..440, y 100..400
    scene->addChild(view);
    view->setContainerSize({400, 1000});  // shows the top: offset -700
    frames(1);
    ASSERT_FLOAT_EQ(view->getContentOffset(), -700);

    struct Step {
        lv::Vec2 at;
        float notches;
        float offset;  // afterwards
    } steps[] = {
        {{240, 250}, -2, -700 + 2 * lv::ScrollView::kWheelStep},  // towards the bottom
        {{240, 250}, 1, -700 + lv::ScrollView::kWheelStep},       // back up a notch
        {{240, 500}, -3, -700 + lv::ScrollView::kWheelStep},      // outside: nothing
        {{240, 250}, 5, -700},                                    // stops at the top
        {{240, 250}, -100, 0},                                    // and at the bottom
    };
    for (const Step& s : steps) {
        director().injectWheel(s.at, s.notches);
        frames(1);
        EXPECT_FLOAT_EQ(view->getContentOffset(), s.offset) << s.at.y << " " << s.notches;
        EXPECT_FALSE(view->isMoving());
    }
}

TEST_F(WheelTest, ScrollingKeysHaveTheirOwnCodes) {
    struct Case {
        int sdl;
        lv::KeyCode key;
    } cases[] = {
        {SDLK_PAGEUP, lv::KeyCode::PageUp},
        {SDLK_PAGEDOWN, lv::KeyCode::PageDown},
        {SDLK_HOME, lv::KeyCode::Home},
        {SDLK_END, lv::KeyCode::End},
    };
    for (const Case& c : cases) EXPECT_EQ(lv::keyCodeFromSdl(c.sdl), c.key) << c.sdl;
}

}  // namespace
