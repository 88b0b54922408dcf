// The message with an OK button.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/menus/AlertPopup.h"
#include "game/play/GameManager.h"
#include "tests/harness/Harness.h"

namespace {

// Each test gets its own harness and an empty scene. The harness is initialised before the
// constructor body runs, so the body can already use it.
class AlertPopupTest : public ::testing::Test {
protected:
    AlertPopupTest() : h(options()) {
        GameManager::getInstance()->setLanguage("en_US");
        screen = lv::Scene::create();
        h.director().replaceScene(screen);
        h.step();
    }
    static HarnessOptions options() {
        HarnessOptions o;
        // The tests read node state and key handling, not pixels, so frames run undrawn.
        o.draw = false;
        return o;
    }
    AlertPopup* open() {
        auto* alert = AlertPopup::create();
        alert->setPopupType(AlertPopupType::DARKMODE_LOCKED);
        screen->addChild(alert, 100);
        return alert;
    }
    Harness h;
    lv::Scene* screen = nullptr;
};

TEST_F(AlertPopupTest, TheLockedDarkModeAlertShowsItsPictureAndOk) {
    AlertPopup* alert = open();
    EXPECT_EQ(alert->getTextLabel()->getString(), "");
    lv::Node* picture = h.findPicture(AlertPopup::kLockedPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(h.state(picture).worldPosition, (lv::Vec2{240, 410}));
    EXPECT_EQ(h.state(alert->getOkButton()).worldPosition, (lv::Vec2{240, 270}));
    // The cast gives null for a node that is not a sprite, and the check after it ends the test
    // before the file name is read.
    auto* ok = dynamic_cast<lv::Sprite*>(alert->getOkButton()->getNormalImage());
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getFileName(), "popup/en/ok.png");
}

TEST_F(AlertPopupTest, OkBackEnterAndSpaceEachCloseIt) {
    struct Case {
        const char* name;
        std::function<void(Harness&, AlertPopup*)> act;
    };
    const Case cases[] = {
        {"ok", [](Harness& h, AlertPopup* a) { h.tap(h.state(a->getOkButton()).worldPosition); }},
        {"back", [](Harness& h, AlertPopup*) { h.back(); }},
        {"enter", [](Harness& h, AlertPopup*) { h.key(SDLK_RETURN); }},
        {"space", [](Harness& h, AlertPopup*) { h.key(SDLK_SPACE); }},
    };
    // Each round opens a fresh alert on the same scene, so an alert that stayed open would also
    // fail the rounds after it.
    for (const Case& c : cases) {
        AlertPopup* alert = open();
        c.act(h, alert);
        // The search goes through the scene, because the alert pointer may dangle once the popup
        // is removed.
        EXPECT_EQ(h.find<AlertPopup>(), nullptr) << c.name;
    }
}

TEST_F(AlertPopupTest, OtherKeysAreKeptFromTheScreenBelow) {
    int heard = 0;
    auto* keys = lv::KeyboardListener::create();
    keys->onKeyReleased = [&](lv::KeyCode, lv::Event*) { ++heard; };
    // This listener stops nothing and belongs to the screen, so it counts each key release the
    // alert lets through.
    h.director().getEventDispatcher().addSceneGraphListener(keys, screen);
    open();
    h.key(SDLK_LEFT);
    h.key(SDLK_a);
    EXPECT_EQ(heard, 0);
    EXPECT_NE(h.find<AlertPopup>(), nullptr);
}

}  // namespace
