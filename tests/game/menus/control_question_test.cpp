// The question of how to steer, answered with the keyboard: its first Enter
// takes the ticked answer.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "engine/Scene.h"
#include "game/menus/ControlTypeChoicePopup.h"
#include "game/progress/PlayerInfo.h"
#include "tests/harness/Harness.h"

namespace {

HarnessOptions logic() {
    HarnessOptions o;
    o.draw = false;
    return o;
}

TEST(ControlQuestion, TheFirstEnterTakesTheTickedAnswer) {
    struct Case {
        int stored;
        std::vector<int> keys;
        int chosen;
    };
    const Case cases[] = {
        {4, {SDLK_RETURN}, 4},
        {5, {SDLK_RETURN}, 5},
        {5, {SDLK_SPACE}, 5},
        {5, {SDLK_RIGHT, SDLK_RETURN}, 5},  // the first arrow shows the focus on the tick
        {5, {SDLK_RIGHT, SDLK_LEFT, SDLK_RETURN}, 4},
        {4, {SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN}, 5},
    };
    Harness h(logic());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", " << c.keys.size() << " keys");
        PlayerInfo::getInstance()->setControlType(c.stored);
        auto* screen = lv::Scene::create();
        h.director().replaceScene(screen);
        h.step();
        screen->addChild(ControlTypeChoicePopup::create(), 100, 3);
        for (int k : c.keys) h.key(k);
        h.step();
        EXPECT_EQ(screen->getChildByTag(3), nullptr) << "answered";
        EXPECT_EQ(PlayerInfo::getInstance()->getControlType(), c.chosen);
    }
}

}  // namespace
