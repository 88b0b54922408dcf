// The settings popup: the sound item, the control choice, rating, the
// social page, closing, and its place in the back key's order.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Audio.h"
#include "engine/Menu.h"
#include "engine/Window.h"
#include "game/consent/GdprManager.h"
#include "game/menus/LanguagePopup.h"
#include "game/menus/SettingPopup.h"
#include "game/play/ReplayStore.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/GameText.h"
#include "game/ui/SBPopup.h"
#include "game/ui/SoundManager.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

// Without consent the rate and social items take the consent button's row and the next.
constexpr lv::Vec2 kSound{240, 570}, kRate{240, 480}, kSocial{240, 390};
constexpr lv::Vec2 kClose{447, 647}, kOutside{240, 760};

// The popup is opened by a tap on the main menu, so it stands over the real menu and takes its
// place in the order in which popups hear the back key.
class Settings : public MenuTest {
protected:
    SettingPopup* open() {
        menu = openMenu();
        h.tap({444, 690});
        auto* popup = menu->getChildByTag<SettingPopup>(MainLayer::kPopupSettings);
        // A fatal check cannot be used in a function that returns a value, so a missing popup is
        // reported here and null goes back to the test.
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    // The item is replaced when the setting changes, so tests look it up again each time and do
    // not keep the pointer. It gives null when neither tag is found.
    lv::MenuItem* soundItem(SettingPopup* p) {
        for (int tag : {SettingPopup::kBtnSoundOn, SettingPopup::kBtnSoundOff})
            if (auto* i = p->getOptionMenu()->getChildByTag<lv::MenuItem>(tag)) return i;
        return nullptr;
    }
    MainLayer* menu = nullptr;
};

TEST_F(Settings, TheSoundItemFollowsTheSettingOneFrameLater) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setSound(false);
    SettingPopup* popup = open();
    ASSERT_NE(soundItem(popup), nullptr);
    EXPECT_EQ(soundItem(popup)->getTag(), SettingPopup::kBtnSoundOff);

    h.touchDown(kSound);
    h.step();
    h.touchUp(kSound);
    h.step();  // the tap lands in this frame's input; the item changes in the next update
    EXPECT_TRUE(player->isSound());
    h.step();
    EXPECT_EQ(soundItem(popup)->getTag(), SettingPopup::kBtnSoundOn);
    h.tap(kSound);
    h.step();
    EXPECT_FALSE(player->isSound());
    EXPECT_EQ(soundItem(popup)->getTag(), SettingPopup::kBtnSoundOff);
    EXPECT_EQ(popup->getOptionMenu()->getChildrenCount(), 12u);  // sound, rate, social, the rows' buttons
}

TEST_F(Settings, TheControlChoiceAppearsOnceTheQuestionWasSeen) {
    PlayerInfo* player = PlayerInfo::getInstance();
    SettingPopup* popup = open();
    EXPECT_EQ(popup->getTick(), nullptr);
    EXPECT_EQ(popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnDrag), nullptr);
    h.back();

    player->setControlPopup();
    player->setControlType(5);
    popup = open();
    ASSERT_NE(popup->getTick(), nullptr);
    lv::Node* drag = popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnDrag);
    lv::Node* pad = popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnPad);
    ASSERT_TRUE(drag && pad);
    // The tick on the chosen button's upper left.
    auto onItsButton = [&](lv::Node* button) {
        const lv::Rect box = FocusNavigator::boxOf(button);
        const lv::Vec2 tick = h.state(popup->getTick()).worldPosition;
        return tick.x > box.minX() && tick.x < box.midX() && tick.y > box.midY() && tick.y < box.maxY();
    };
    EXPECT_TRUE(onItsButton(pad));
    h.tap(h.state(drag).worldPosition);
    EXPECT_EQ(player->getControlType(), 4);
    EXPECT_TRUE(onItsButton(drag));
    h.tap(h.state(pad).worldPosition);
    EXPECT_EQ(player->getControlType(), 5);
    EXPECT_TRUE(onItsButton(pad));
}

TEST_F(Settings, RatingAndTheSocialPageGoToThePlatform) {
    open();
    // Drops what opening the menu and the popup sent.
    h.platform().clear();
    h.tap(kRate);
    h.tap(kSocial);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{62, 116}));
    EXPECT_EQ(h.platform().last(62).texts, (std::vector<std::string>{"com.quintar.lumivale"}));
}

TEST_F(Settings, TheOptionColumnHasNoHoleWithoutConsent) {
    for (bool consent : {false, true}) {
        SCOPED_TRACE(consent);
        GdprManager::getInstance()->gdprApplies = consent;
        lv::RefPtr<SettingPopup> popup(open());
        lv::Menu* items = popup->getOptionMenu();
        // One step between the items of the column, none skipped (a long
        // column stands closer).
        std::vector<float> ys = {soundItem(popup.get())->getPosition().y};
        if (consent) ys.push_back(items->getChildByTag(SettingPopup::kBtnConsent)->getPosition().y);
        ys.push_back(items->getChildByTag(SettingPopup::kBtnRate)->getPosition().y);
        ys.push_back(items->getChildByTag(SettingPopup::kBtnSocial)->getPosition().y);
        const float step = ys[0] - ys[1];
        EXPECT_LE(step, 90);
        EXPECT_GE(step, 60);
        for (size_t i = 1; i + 1 < ys.size(); ++i) EXPECT_EQ(ys[i] - ys[i + 1], step) << i;
        h.back();
    }
    GdprManager::getInstance()->gdprApplies = false;
}

TEST_F(Settings, RatingAndTheSocialPageShowOnlyWhereTheyLead) {
    struct Case {
        std::set<int> unreachable;
        std::vector<int> column;  // the tags from the top, 90 apart
    };
    const Case cases[] = {
        {{}, {SettingPopup::kBtnSoundOn, SettingPopup::kBtnRate, SettingPopup::kBtnSocial}},
        {{62}, {SettingPopup::kBtnSoundOn, SettingPopup::kBtnSocial}},
        {{116}, {SettingPopup::kBtnSoundOn, SettingPopup::kBtnRate}},
        {{62, 116}, {SettingPopup::kBtnSoundOn}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.size());
        h.platform().unreachable = c.unreachable;
        lv::RefPtr<SettingPopup> popup(open());
        for (int tag : {SettingPopup::kBtnRate, SettingPopup::kBtnSocial}) {
            const bool wanted = std::find(c.column.begin(), c.column.end(), tag) != c.column.end();
            EXPECT_EQ(popup->getOptionMenu()->getChildByTag(tag) != nullptr, wanted) << tag;
        }
        for (size_t i = 0; i < c.column.size(); ++i)
            EXPECT_EQ(popup->getOptionMenu()->getChildByTag(c.column[i])->getPosition().y, 170 - 90.0f * i);
        h.back();
    }
}

TEST_F(Settings, CloseButtonDimmedAreaAndBackKeyCloseOnlyThePopup) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        // The parent is read after the popup has closed, so a reference must keep it from being
        // freed.
        lv::RefPtr<SettingPopup> popup(open());
        // The shared counter is at -1 while the popup is open and must be back at 0 afterwards. A
        // way of closing that left it changed would also upset the next round.
        EXPECT_EQ(SBPopup::_popupGravity, -1);
        if (how == 0) h.tap(kClose);
        if (how == 1) h.tap(kOutside);
        if (how == 2) h.back();
        EXPECT_EQ(popup->getParent(), nullptr);
        // The back key must stop at the settings popup and not open the menu's exit question as
        // well.
        EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
        EXPECT_EQ(SBPopup::_popupGravity, 0);
    }
}

TEST_F(Settings, MusicAndEffectsAreTurnedUpAndDownApart) {
    SettingPopup* popup = open();
    auto button = [&](int tag) { return h.state(popup->getOptionMenu()->getChildByTag(tag)).worldPosition; };
    auto lit = [&](int which) {
        int n = 0;
        for (lv::Sprite* step : popup->volumeSteps(which)) n += step->getColor() == lv::Color3B::white();
        return n;
    };
    SoundManager* sound = SoundManager::Instance();
    h.tap(button(SettingPopup::kBtnMusicDown));
    h.tap(button(SettingPopup::kBtnMusicDown));
    EXPECT_EQ(sound->getMusicVolume(), 8);
    EXPECT_EQ(lit(0), 8);
    EXPECT_EQ(sound->getEffectVolume(), 10) << "the effects keep theirs";
    h.tap(button(SettingPopup::kBtnMusicUp));
    h.tap(button(SettingPopup::kBtnMusicUp));
    h.tap(button(SettingPopup::kBtnMusicUp));  // already full
    EXPECT_EQ(sound->getMusicVolume(), 10);
    // With the keyboard alone: the focus on the effects' minus, Enter.
    popup->focus().setFocus(popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnEffectsDown));
    h.key(SDLK_RETURN);
    h.key(SDLK_RETURN);
    EXPECT_EQ(sound->getEffectVolume(), 8);
    EXPECT_EQ(lit(1), 8);
    EXPECT_FLOAT_EQ(lv::Audio::instance().log().back().gain, 0.8f) << "the click plays at the new loudness";
}

// With a window (headless) to switch.
TEST(SettingsWindow, FullscreenSwitchesAndTheNextStartRemembersIt) {
    Harness h;
    lv::Window& window = lv::Window::instance();
    window.setFullscreen(false);
    PlayerInfo::getInstance()->attendance(AttendancePopup::today());
    h.director().replaceScene(MainLayer::createScene());
    h.step();
    h.tap({444, 690});
    auto* popup = h.find<SettingPopup>();
    ASSERT_NE(popup, nullptr);
    auto fullscreen = [&] { return popup->getOptionMenu()->getChildByTag<lv::MenuItem>(SettingPopup::kBtnFullscreen); };
    const std::string off = GameText::get("SET_OFF"), on = GameText::get("SET_ON");
    EXPECT_NE(h.findText(off), nullptr);
    h.tap(h.state(fullscreen()).worldPosition);
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_NE(h.findText(on), nullptr);
    h.key(SDLK_F11);  // the window switched elsewhere: the switch follows
    h.step();
    EXPECT_FALSE(window.isFullscreen());
    EXPECT_NE(h.findText(off), nullptr);
    h.tap(h.state(fullscreen()).worldPosition);
    ASSERT_TRUE(window.isFullscreen());
    window.setFullscreen(false);
    h.relaunch();
    EXPECT_TRUE(window.isFullscreen()) << "stored on";
    window.setFullscreen(false);
}

TEST_F(Settings, ALanguageChosenRebuildsTheMenuInItWithTheSettingsOpen) {
    SettingPopup* popup = open();
    EXPECT_NE(h.findText(GameText::get("SET_SYSTEM")), nullptr);
    h.tap(h.state(popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnLanguage)).worldPosition);
    auto* languages = h.find<LanguagePopup>();
    ASSERT_NE(languages, nullptr);
    ASSERT_NE(languages->button("de"), nullptr);
    h.tap(h.state(languages->button("de")).worldPosition);
    h.step();
    EXPECT_EQ(GameLanguage::chosen(), "de");
    auto* menu = h.find<MainLayer>();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->getChildByTag(MainLayer::kPopupSettings), nullptr) << "the settings come back";
    EXPECT_EQ(h.find<LanguagePopup>(), nullptr);
    EXPECT_NE(h.findText("Musik"), nullptr) << "built in German";
    EXPECT_NE(h.findText("Deutsch"), nullptr);
    // And back to the system's language, by the keyboard alone.
    auto* settings = h.find<SettingPopup>();
    settings->focus().setFocus(settings->getOptionMenu()->getChildByTag(SettingPopup::kBtnLanguage));
    h.key(SDLK_RETURN);
    languages = h.find<LanguagePopup>();
    ASSERT_NE(languages, nullptr);
    languages->focus().setFocus(languages->button(""));
    h.key(SDLK_RETURN);
    h.step();
    EXPECT_EQ(GameLanguage::chosen(), "");
}

TEST_F(Settings, TheGhostSwitchesOnAndOffAndIsKept) {
    ASSERT_TRUE(ReplayStore::isGhostShown());
    SettingPopup* popup = open();
    auto ghost = [&] { return popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnGhost); };
    h.tap(h.state(ghost()).worldPosition);
    EXPECT_FALSE(ReplayStore::isGhostShown());
    // The keyboard alone: the focus stays on the switch as it changes.
    popup->focus().setFocus(ghost());
    h.key(SDLK_RETURN);
    EXPECT_TRUE(ReplayStore::isGhostShown());
    EXPECT_EQ(popup->focus().focused(), ghost());
    h.key(SDLK_RETURN);
    h.relaunch();
    EXPECT_FALSE(ReplayStore::isGhostShown());
}

TEST_F(Settings, TheVersionNameShows) {
    SettingPopup* popup = open();
    auto* version = popup->getChildByTag(SettingPopup::kTagVersion);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(h.state(version).text, "1.0.0");
}

TEST_F(Settings, TheKeyboardReachesEveryOption) {
    PlayerInfo::getInstance()->setControlPopup();
    SettingPopup* popup = open();
    using S = SettingPopup;
    std::vector<int> tags;
    for (lv::Node* t : popup->focus().targets()) tags.push_back(t->getTag());
    EXPECT_EQ(tags,
              (std::vector<int>{S::kBtnClose, S::kBtnSoundOn, S::kBtnRate, S::kBtnSocial, S::kBtnMusicDown,
                                S::kBtnMusicUp, S::kBtnEffectsDown, S::kBtnEffectsUp, S::kBtnFullscreen, S::kBtnGhost,
                                S::kBtnLanguage, S::kBtnKeys, S::kBtnHelp, S::kBtnDrag, S::kBtnPad}));
    h.key(SDLK_DOWN);  // the close button
    h.key(SDLK_TAB);   // sound, next in reading order
    h.key(SDLK_RETURN);
    EXPECT_FALSE(PlayerInfo::getInstance()->isSound());
    h.step();
    // The new sound item keeps the focus.
    EXPECT_EQ(popup->focus().focused()->getTag(), SettingPopup::kBtnSoundOff);
}

// However long the upper column, every row stays inside the panel and
// above the version name, and nothing overlaps.
TEST_F(Settings, EveryRowFitsThePanel) {
    struct Case {
        bool consent;
        std::set<int> unreachable;
        bool control;
    };
    const Case cases[] = {{false, {62, 116}, false}, {false, {}, true}, {true, {}, true}, {true, {62}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.consent << " " << c.unreachable.size() << " " << c.control);
        GdprManager::getInstance()->gdprApplies = c.consent;
        h.platform().unreachable = c.unreachable;
        if (c.control) PlayerInfo::getInstance()->setControlPopup();
        lv::RefPtr<SettingPopup> popup(open());
        std::vector<lv::Rect> boxes;
        for (lv::Node* t : popup->focus().targets())
            if (t->getTag() != SettingPopup::kBtnClose) boxes.push_back(FocusNavigator::boxOf(t));
        const lv::Rect inner{SettingPopup::kInnerLeft - 20, SettingPopup::kVersionY + 10, 404, 590};
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inner.containsPoint({boxes[i].minX(), boxes[i].minY()}) &&
                        inner.containsPoint({boxes[i].maxX(), boxes[i].maxY()}))
                << "button " << i;
            for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
        }
        h.back();
        PlayerInfo::resetForTests();
    }
    GdprManager::getInstance()->gdprApplies = false;
}

TEST_F(Settings, WhereConsentAppliesItsPopupTakesTheFirstBackKey) {
    GdprManager::getInstance()->gdprApplies = true;
    SettingPopup* popup = open();
    ASSERT_NE(popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnConsent), nullptr);
    // The row that holds the rate item when there is no consent button.
    h.tap({240, 480});
    ASSERT_NE(popup->getChildByTag(SettingPopup::kTagConsentPopup), nullptr);
    h.back();
    EXPECT_EQ(popup->getChildByTag(SettingPopup::kTagConsentPopup), nullptr);
    // The first back key closed the inner popup alone, and the settings popup is left for the
    // second.
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSettings), popup);
    h.back();
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSettings), nullptr);
    GdprManager::getInstance()->gdprApplies = false;
}

}  // namespace
