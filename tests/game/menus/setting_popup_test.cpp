// The settings popup: the sound item, the control choice, rating, the
// social page, closing, and its place in the back key's order.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/Menu.h"
#include "game/consent/GdprManager.h"
#include "game/menus/SettingPopup.h"
#include "game/ui/SBPopup.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

// Without consent the rate and social items take the consent button's row and the next.
constexpr lv::Vec2 kSound{240, 570}, kRate{240, 480}, kSocial{240, 390};
constexpr lv::Vec2 kDrag{165, 155}, kPad{315, 155}, kClose{447, 647}, kOutside{240, 760};

class Settings : public MenuTest {
protected:
    SettingPopup* open() {
        menu = openMenu();
        h.tap({444, 690});
        auto* popup = menu->getChildByTag<SettingPopup>(MainLayer::kPopupSettings);
        EXPECT_NE(popup, nullptr);
        return popup;
    }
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
    h.step();   // the tap lands in this frame's input; the item changes in the next update
    EXPECT_TRUE(player->isSound());
    h.step();
    EXPECT_EQ(soundItem(popup)->getTag(), SettingPopup::kBtnSoundOn);
    h.tap(kSound);
    h.step();
    EXPECT_FALSE(player->isSound());
    EXPECT_EQ(soundItem(popup)->getTag(), SettingPopup::kBtnSoundOff);
    EXPECT_EQ(popup->getOptionMenu()->getChildrenCount(), 3u);   // sound, rate, social
}

TEST_F(Settings, TheControlChoiceAppearsOnceTheQuestionWasSeen) {
    PlayerInfo* player = PlayerInfo::getInstance();
    SettingPopup* popup = open();
    EXPECT_EQ(popup->getTick(), nullptr);
    h.tap(kPad);
    EXPECT_EQ(player->getControlType(), 4);
    h.back();

    player->setControlPopup();
    player->setControlType(5);
    popup = open();
    ASSERT_NE(popup->getTick(), nullptr);
    EXPECT_EQ(popup->getTick()->getPosition(), (lv::Vec2{282, 210}));
    h.tap(kDrag);
    EXPECT_EQ(player->getControlType(), 4);
    EXPECT_EQ(popup->getTick()->getPosition(), (lv::Vec2{131, 210}));
    h.tap(kPad);
    EXPECT_EQ(player->getControlType(), 5);
    EXPECT_EQ(popup->getTick()->getPosition(), (lv::Vec2{282, 210}));
}

TEST_F(Settings, RatingAndTheSocialPageGoToThePlatform) {
    open();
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
        const float rate = items->getChildByTag(SettingPopup::kBtnRate)->getPosition().y;
        const float social = items->getChildByTag(SettingPopup::kBtnSocial)->getPosition().y;
        EXPECT_EQ(soundItem(popup.get())->getPosition().y - rate, consent ? 180 : 90);
        EXPECT_EQ(rate - social, 90);
        if (consent) EXPECT_EQ(items->getChildByTag(SettingPopup::kBtnConsent)->getPosition().y, rate + 90);
        h.back();
    }
    GdprManager::getInstance()->gdprApplies = false;
}

TEST_F(Settings, RatingAndTheSocialPageShowOnlyWhereTheyLead) {
    struct Case {
        std::set<int> unreachable;
        std::vector<int> column;   // the tags from the top, 90 apart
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
        lv::RefPtr<SettingPopup> popup(open());
        EXPECT_EQ(SBPopup::_popupGravity, -1);
        if (how == 0) h.tap(kClose);
        if (how == 1) h.tap(kOutside);
        if (how == 2) h.back();
        EXPECT_EQ(popup->getParent(), nullptr);
        EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
        EXPECT_EQ(SBPopup::_popupGravity, 0);
    }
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
    std::vector<int> tags;
    for (lv::Node* t : popup->focus().targets()) tags.push_back(t->getTag());
    EXPECT_EQ(tags, (std::vector<int>{SettingPopup::kBtnClose, SettingPopup::kBtnSoundOn, SettingPopup::kBtnRate,
                                      SettingPopup::kBtnSocial, SettingPopup::kBtnDrag, SettingPopup::kBtnPad}));
    h.key(SDLK_DOWN);   // the close button
    h.key(SDLK_DOWN);   // sound
    h.key(SDLK_RETURN);
    EXPECT_FALSE(PlayerInfo::getInstance()->isSound());
    h.step();
    // The new sound item keeps the focus.
    EXPECT_EQ(popup->focus().focused()->getTag(), SettingPopup::kBtnSoundOff);
}

TEST_F(Settings, WhereConsentAppliesItsPopupTakesTheFirstBackKey) {
    GdprManager::getInstance()->gdprApplies = true;
    SettingPopup* popup = open();
    ASSERT_NE(popup->getOptionMenu()->getChildByTag(SettingPopup::kBtnConsent), nullptr);
    h.tap({240, 480});
    ASSERT_NE(popup->getChildByTag(SettingPopup::kTagConsentPopup), nullptr);
    h.back();
    EXPECT_EQ(popup->getChildByTag(SettingPopup::kTagConsentPopup), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSettings), popup);
    h.back();
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSettings), nullptr);
    GdprManager::getInstance()->gdprApplies = false;
}

}  // namespace
