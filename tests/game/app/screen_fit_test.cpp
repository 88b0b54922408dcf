// The game on windows of other shapes: the layout is scaled uniformly and
// centred, and a click lands on the button under the pointer in portrait and
// in landscape alike; a click beside the layout presses nothing.
#include <gtest/gtest.h>

#include "game/menus/HelpScene.h"
#include "tests/harness/Harness.h"

namespace {

HarnessOptions logic() {
    HarnessOptions o;
    o.draw = false;
    return o;
}

lv::InputEvent event(lv::InputEvent::Type type, float x = 0, float y = 0) {
    lv::InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
}

TEST(ScreenFit, ClicksLandOnTheButtonUnderThePointerInPortraitAndLandscape) {
    // The help screen's makers button is at (60, 45) of the layout: request
    // 82 when pressed, and the screen stays.
    struct Case {
        int width, height;
        lv::Vec2 button;  // its window pixel, y down
        lv::Vec2 beside;  // where a stretched layout would have put it
    };
    const Case cases[] = {
        {480, 800, {60, 755}, {60, 755}},
        // 0.9 pixels a unit, the layout from pixel 424 to 856.
        {1280, 720, {424 + 60 * 0.9f, 720 - 45 * 0.9f}, {60 * 1280 / 480.f, 720 - 45 * 0.9f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Harness h(logic());
        lv::InputEvent resized;
        resized.type = lv::InputEvent::Type::Resized;
        resized.width = c.width;
        resized.height = c.height;
        h.windowEvent(resized);
        h.stepSeconds(3.0f);
        ASSERT_EQ(h.sceneName(), HelpScene::kSceneName);
        const lv::Vec2 centre = h.director().convertToDesign({c.width / 2.f, c.height / 2.f});
        EXPECT_NEAR(centre.x, 240, 1e-3) << "centred";
        EXPECT_NEAR(centre.y, 400, 1e-3);

        if (c.beside.x != c.button.x) {
            h.platform().clear();
            h.windowEvent(event(lv::InputEvent::Type::MouseDown, c.beside.x, c.beside.y));
            h.step();
            h.windowEvent(event(lv::InputEvent::Type::MouseUp, c.beside.x, c.beside.y));
            h.step();
            EXPECT_TRUE(h.platform().codes().empty()) << "nothing is pressed beside the layout";
        }
        h.platform().clear();
        h.windowEvent(event(lv::InputEvent::Type::MouseDown, c.button.x, c.button.y));
        h.step();
        h.windowEvent(event(lv::InputEvent::Type::MouseUp, c.button.x, c.button.y));
        h.step();
        EXPECT_EQ(h.platform().codes(), (std::vector<int>{82}));
        EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
    }
}

}  // namespace
