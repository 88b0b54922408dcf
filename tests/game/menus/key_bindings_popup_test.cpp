// Changing the game's keys in the settings, with the keyboard alone and
// with the mouse alone.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "game/menus/KeyBindingsPopup.h"
#include "game/menus/MenuKit.h"
#include "game/menus/SettingPopup.h"
#include "game/ui/GameText.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

class KeysPopup : public MenuTest {
protected:
    KeyBindingsPopup* openKeys() {
        openMenu();
        h.tap({444, 690});
        auto* settings = h.find<SettingPopup>();
        EXPECT_NE(settings, nullptr);
        h.tap(h.state(settings->getOptionMenu()->getChildByTag(SettingPopup::kBtnKeys)).worldPosition);
        auto* keys = h.find<KeyBindingsPopup>();
        EXPECT_NE(keys, nullptr);
        return keys;
    }
    void tapOn(const lv::Node* n) { h.tap(h.state(n).worldPosition); }
    static std::string shown(const lv::MenuItem* button) {
        auto* label = dynamic_cast<lv::Label*>(button->getNormalImage()->getChildByTag(MenuKit::kPillTextTag));
        return label ? label->getString() : "";
    }
    KeyBindings& bindings = KeyBindings::instance();
};

TEST_F(KeysPopup, TheKeyboardAloneRebindsAKey) {
    KeyBindingsPopup* popup = openKeys();
    EXPECT_EQ(shown(popup->keyButton(GameAction::Hint)), "H");
    popup->focus().setFocus(popup->keyButton(GameAction::Hint));
    h.key(SDLK_RETURN);
    ASSERT_TRUE(popup->isWaiting());
    EXPECT_EQ(popup->note()->getString(), GameText::get("KEYS_PRESS"));
    h.key(SDLK_LEFT);  // an arrow always steers: still waiting
    EXPECT_TRUE(popup->isWaiting());
    h.key(SDLK_SPACE);
    EXPECT_FALSE(popup->isWaiting());
    EXPECT_EQ(bindings.action(lv::KeyCode::Space), GameAction::Hint);
    EXPECT_EQ(shown(popup->keyButton(GameAction::Hint)), GameText::get("KEYNAME_SPACE"));
    EXPECT_EQ(popup->note()->getString(), GameText::get("KEYS_FIXED"));
    EXPECT_NE(h.find<KeyBindingsPopup>(), nullptr) << "the new key's release pressed nothing";

    // Escape while waiting keeps the old key; the next Escape closes.
    h.key(SDLK_RETURN);
    ASSERT_TRUE(popup->isWaiting());
    h.back();
    EXPECT_FALSE(popup->isWaiting());
    EXPECT_EQ(bindings.action(lv::KeyCode::Space), GameAction::Hint);
    h.back();
    EXPECT_EQ(h.find<KeyBindingsPopup>(), nullptr);
    EXPECT_NE(h.find<SettingPopup>(), nullptr) << "one back key, one popup";
}

TEST_F(KeysPopup, TheMouseAloneRebindsSwapsAndPutsBack) {
    KeyBindingsPopup* popup = openKeys();
    tapOn(popup->keyButton(GameAction::Torch));
    ASSERT_TRUE(popup->isWaiting());
    EXPECT_EQ(popup->waitingFor(), GameAction::Torch);
    tapOn(popup->keyButton(GameAction::Flash));  // another row: that one waits now
    EXPECT_EQ(popup->waitingFor(), GameAction::Flash);
    h.key(SDLK_h);  // the hint's key
    EXPECT_EQ(bindings.key(GameAction::Flash), lv::KeyCode(int(lv::KeyCode::A) + ('h' - 'a')));
    EXPECT_EQ(shown(popup->keyButton(GameAction::Hint)), "F") << "the hint took the flash's old key";
    tapOn(popup->keyButton(GameAction::Up));
    h.tap({240, 20});  // off the panel: stops waiting, stays open
    EXPECT_FALSE(popup->isWaiting());
    EXPECT_NE(h.find<KeyBindingsPopup>(), nullptr);
    tapOn(popup->defaultsButton());
    for (GameAction a : KeyBindings::kAll) EXPECT_EQ(bindings.key(a), KeyBindings::defaultKey(a));
    EXPECT_EQ(shown(popup->keyButton(GameAction::Flash)), "F");
}

}  // namespace
