// The help screen: where start and the back key lead, and the maker's list.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/InputDevice.h"
#include "game/menus/HelpScene.h"
#include "game/menus/MainLayer.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/ui/GameText.h"
#include "game/ui/KeyBindings.h"
#include "tests/harness/Harness.h"

namespace {

// Nothing is drawn: these tests look only at the scene, the focus and the requests sent to the
// platform.
HarnessOptions logic() {
    HarnessOptions o;
    o.draw = false;
    return o;
}

TEST(HelpScreen, StartAndBackLeadToTheCatalogueWhenReadyElseTheMainMenu) {
    struct Case {
        bool ready;
        bool byBack;
        const char* want;
    };
    const Case cases[] = {
        {false, false, MainLayer::kSceneName},
        {false, true, MainLayer::kSceneName},
        {true, false, MoreScene::kSceneName},
        {true, true, MoreScene::kSceneName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.byBack ? "back" : "start") + (c.ready ? ", catalogue ready" : ""));
        // A new game for each row, since leaving the help screen ends the case.
        Harness h(logic());
        h.stepSeconds(3.0f);
        ASSERT_EQ(h.sceneName(), HelpScene::kSceneName);
        EXPECT_TRUE(h.platform().sent(68));
        // Set while the help screen is already showing, so the ready rows pass only if the flag is
        // read on leaving, not on opening.
        MoreManager::getInstance()->catalogueReady = c.ready;
        MoreManager::getInstance()->firstQueryPending = false;
        if (c.byBack)
            h.back();
        else
            h.tap({290, 45});
        EXPECT_EQ(h.sceneName(), c.want);
    }
}

TEST(HelpScreen, TheMakersListLeavesTheScreenInPlace) {
    Harness h(logic());
    h.stepSeconds(3.0f);
    // Drops what was sent on the way here, such as the 68 checked above, so that the list holds
    // the tap's request alone.
    h.platform().clear();
    h.tap({60, 45});
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{82}));
    EXPECT_EQ(h.sceneName(), HelpScene::kSceneName);
}

TEST(HelpScreen, TheKeyboardAloneReachesBothButtons) {
    Harness h(logic());
    h.stepSeconds(3.0f);
    auto* help = h.find<HelpScene>();
    ASSERT_NE(help, nullptr);
    h.key(SDLK_RIGHT);  // the first arrow shows the focus on start, the offered step
    ASSERT_NE(help->focus().focused(), nullptr);
    EXPECT_EQ(help->focus().focused()->getTag(), HelpScene::kBtnStart);
    h.key(SDLK_LEFT);
    EXPECT_EQ(help->focus().focused()->getTag(), HelpScene::kBtnMore);
    h.key(SDLK_RETURN);
    EXPECT_TRUE(h.platform().sent(82));
    h.key(SDLK_RIGHT);
    EXPECT_EQ(help->focus().focused()->getTag(), HelpScene::kBtnStart);
    h.key(SDLK_SPACE);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

TEST(HelpScreen, WithoutTheMakersPageOnlyStartShows) {
    HarnessOptions o = logic();
    o.launch = false;
    Harness h(o);
    h.platform().unreachable = {82};
    h.launch();
    h.stepSeconds(3.0f);
    auto* help = h.find<HelpScene>();
    ASSERT_NE(help, nullptr);
    std::vector<int> tags;
    for (lv::Node* t : help->focus().targets()) tags.push_back(t->getTag());
    EXPECT_EQ(tags, (std::vector<int>{HelpScene::kBtnKeyboard, HelpScene::kBtnMouse, HelpScene::kBtnController,
                                      HelpScene::kBtnStart}));
    lv::Node* start = help->focus().targets().back();
    EXPECT_EQ(h.state(start).worldPosition.x, 240);
    EXPECT_EQ(h.state(help->getChildByTag(HelpScene::kTagHand)).worldPosition, (lv::Vec2{120, 60}));
}

TEST(HelpScreen, TheControlsFollowTheDeviceInHandUntilATabIsPicked) {
    lv::noteInputDevice(lv::InputDevice::Keyboard);
    Harness h(logic());
    h.stepSeconds(3.0f);
    auto* help = h.find<HelpScene>();
    ASSERT_NE(help, nullptr);
    auto teaches = [&](const char* key) { return h.findText(GameText::get(key)) != nullptr; };
    EXPECT_EQ(help->shownDevice(), lv::InputDevice::Keyboard);
    EXPECT_TRUE(teaches("HELP_HINT"));
    h.tap({240, 400});  // the mouse, on nothing
    EXPECT_EQ(help->shownDevice(), lv::InputDevice::Mouse);
    EXPECT_TRUE(teaches("HELP_MOUSE_RUN"));
    EXPECT_FALSE(teaches("HELP_HINT"));
    h.key(SDLK_x);
    EXPECT_EQ(help->shownDevice(), lv::InputDevice::Keyboard);
    // A tab picked stays, whatever is used next.
    lv::Node* controller = nullptr;
    for (lv::Node* t : help->focus().targets())
        if (t->getTag() == HelpScene::kBtnController) controller = t;
    ASSERT_NE(controller, nullptr);
    h.tap(h.state(controller).worldPosition);
    EXPECT_EQ(help->shownDevice(), lv::InputDevice::Controller);
    EXPECT_TRUE(teaches("HELP_PAD_Y"));
    h.key(SDLK_x);
    EXPECT_EQ(help->shownDevice(), lv::InputDevice::Controller);
}

TEST(HelpScreen, TheKeyboardPageShowsTheKeysThePlayerBound) {
    lv::noteInputDevice(lv::InputDevice::Keyboard);
    HarnessOptions o = logic();
    o.launch = false;
    Harness h(o);
    h.launch();
    KeyBindings::instance().bind(GameAction::Hint, lv::KeyCode::Space);
    h.director().replaceScene(HelpScene::scene(HelpScene::Next::MainMenu));
    h.step();
    EXPECT_NE(h.findText(KeyBindings::keyName(lv::KeyCode::Space)), nullptr);
    EXPECT_EQ(h.findText("H"), nullptr);
    h.back();  // opened from the menu: back to it
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

TEST(HelpScreen, TheFirstEnterStarts) {
    Harness h(logic());
    h.stepSeconds(3.0f);
    h.key(SDLK_RETURN);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

}  // namespace
