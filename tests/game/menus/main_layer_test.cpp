// The main menu: locks, the modes, the games service, sharing, the video
// and social turn, the back key and the invitation.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include "engine/Menu.h"

#include "game/menus/GPlusPopup.h"
#include "game/menus/SettingPopup.h"
#include "game/menus/StageScene_dark.h"
#include "game/menus/StageScene_myscroll.h"
#include "game/platform/JNICodes.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/promo/MoreManager.h"
#include "game/ui/GameText.h"
#include "game/ui/Toast.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

// Tap points on the menu's buttons, fixed by its layout: if a button moves, its point must move
// too. kTurn serves both the video and the social button, which take the same place in turn.
constexpr lv::Vec2 kStage{130, 445}, kTime{350, 445}, kDark{240, 280};
constexpr lv::Vec2 kAchievements{95, 150}, kLeaderboards{385, 150}, kMore{240, 150};
constexpr lv::Vec2 kSettings{444, 690}, kShare{180, 30}, kTurn{310, 30}, kSignIn{436, 30};

// Gives null when the menu has no button with this tag, which is how the test of the turns tells
// which of the two is there.
lv::MenuItem* item(MainLayer* menu, int tag) { return menu->getMenu()->getChildByTag<lv::MenuItem>(tag); }
// A lock is a child laid on the button. The button itself must exist, as the result of item() is
// used unchecked.
bool locked(MainLayer* menu, int tag) { return item(menu, tag)->getChildByTag(MainLayer::kTagLock) != nullptr; }

using MainMenu = MenuTest;

TEST_F(MainMenu, TimeAttackAndDarkModeUnlockWithClearedStages) {
    struct Case {
        int cleared;
        bool timeLocked, darkLocked;
    };
    // Values on both sides of each limit: time attack opens between 0 and 1 cleared stages, dark
    // mode between 19 and 20. The level is set before the menu is opened, and each row opens a new
    // one.
    for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{19, false, true}, Case{20, false, false}}) {
        SCOPED_TRACE(c.cleared);
        PlayerInfo::getInstance()->setClearLevel(c.cleared);
        MainLayer* menu = openMenu();
        EXPECT_EQ(locked(menu, MainLayer::kBtnTimeAttack), c.timeLocked);
        EXPECT_EQ(locked(menu, MainLayer::kBtnDark), c.darkLocked);
        EXPECT_FALSE(locked(menu, MainLayer::kBtnStage));
    }
}

TEST_F(MainMenu, LockedButtonsPointElsewhereAndKeepTheMenuOn) {
    MainLayer* menu = openMenu();
    h.tap(kTime);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
    EXPECT_EQ(Toast::showing(), GameText::format("LOCKED_TIME_ATTACK", {{"n", "1"}}));
    EXPECT_GT(menu->getStageButton()->getNumberOfRunningActions(), 0u);
    h.stepSeconds(0.3f);
    h.tap(kTime);  // again: one pulse at a time, from the start
    EXPECT_EQ(menu->getStageButton()->getNumberOfRunningActions(), 1u);
    h.stepSeconds(1.6f);  // four pulses of 0.4 s
    EXPECT_EQ(menu->getStageButton()->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(menu->getStageButton()->getScale(), 1.0f);

    h.tap(kDark);
    EXPECT_NE(menu->getChildByTag(MainLayer::kPopupDarkLocked), nullptr);
    EXPECT_TRUE(menu->getMenu()->isEnabled());
    h.back();
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupDarkLocked), nullptr);
    EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
}

TEST_F(MainMenu, ALockedButtonSwallowsNoClickAfterIt) {
    for (bool keys : {false, true}) {
        SCOPED_TRACE(keys ? "keys" : "mouse");
        MainLayer* menu = openMenu();
        if (keys) {
            menu->focus().setFocus(item(menu, MainLayer::kBtnTimeAttack));
            h.key(SDLK_RETURN);
        } else {
            h.tap(kTime);
        }
        EXPECT_NE(Toast::showing(), "");
        h.tap(kStage);  // while the stage button still pulses
        EXPECT_NE(h.find<StageScene_myscroll>(), nullptr);
    }
}

TEST_F(MainMenu, TheModesStartWhereTheyBelong) {
    GameManager* gm = GameManager::getInstance();
    // 20 cleared stages are just enough for both locked modes, so every tap below gets through.
    PlayerInfo::getInstance()->setClearLevel(20);
    struct Case {
        const char* what;
        lv::Vec2 at;
        std::function<bool()> arrived;
        GameMode::Type mode;
    };
    const Case cases[] = {
        {"stage", kStage, [&] { return h.find<StageScene_myscroll>() != nullptr; }, GameMode::Stage},
        {"time attack", kTime, [&] { return h.find<GameScene>() != nullptr; }, GameMode::TimeAttack},
        {"dark", kDark, [&] { return h.find<StageScene_dark>() != nullptr; }, GameMode::Dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left on as if by an earlier network match, so that the check below proves the tap itself
        // turns it off.
        gm->setNetWork(true);
        gm->setStartFinishPosition();
        openMenu();
        h.tap(c.at);
        EXPECT_TRUE(c.arrived());
        EXPECT_EQ(gm->getGameMode(), c.mode);
        EXPECT_FALSE(gm->isNetWork());
        EXPECT_FALSE(gm->getStartFinishPosition());
        if (c.mode == GameMode::TimeAttack) {
            // Time attack picks its level from a range, so only the two ends are checked.
            EXPECT_GE(gm->getCurrentLevel(), 501);
            EXPECT_LE(gm->getCurrentLevel(), 1000);
        }
    }
}

TEST_F(MainMenu, TheGamesServiceAsksForASignInFirst) {
    struct Case {
        lv::Vec2 at;
        bool signedIn;
        std::vector<int> codes;
        const char* event;
    };
    // Signed out, achievements and leaderboards send just 0, the request to sign in, without an
    // event. Signed in, the event (67) goes out before the list is opened. Sharing needs no
    // sign-in.
    const Case cases[] = {
        {kAchievements, false, {0}, nullptr},
        {kLeaderboards, false, {0}, nullptr},
        {kAchievements, true, {67, 4}, "MAIN_ACHIEVEMENTS"},
        {kLeaderboards, true, {67, 5}, "MAIN_LEADERBOARDS"},
        {kShare, false, {67, 75}, "SHARED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.back());
        PlayerInfo::getInstance()->setGPlusLogInState(c.signedIn);
        openMenu();
        h.step();
        // Whatever the menu sent while opening is dropped, because the codes are compared as a
        // whole list.
        h.platform().clear();
        h.tap(c.at);
        EXPECT_EQ(h.platform().codes(), c.codes);
        // The event's name is its third text. Rows without an event send no 67, so there is none
        // to look up.
        if (c.event) EXPECT_EQ(h.platform().last(67).texts[2], c.event);
    }
}

TEST_F(MainMenu, VideoAndSocialPagesTakeTurns) {
    MainLayer* first = openMenu();
    const bool firstHasVideo = item(first, MainLayer::kBtnVideo) != nullptr;
    EXPECT_NE(firstHasVideo, item(first, MainLayer::kBtnSocial) != nullptr);
    MainLayer* second = openMenu();
    EXPECT_NE(item(second, MainLayer::kBtnVideo) != nullptr, firstHasVideo);
    EXPECT_NE(item(second, MainLayer::kBtnSocial) != nullptr, !firstHasVideo);

    h.platform().clear();
    h.tap(kTurn);
    MainLayer* third = openMenu();
    h.tap(kTurn);
    // One of the two taps was the video page (117), the other the social page (67, 116).
    EXPECT_EQ(h.platform().count(JNIType::VIDEO_CHANNEL), 1);
    EXPECT_EQ(h.platform().count(JNIType::SOCIAL_PAGE), 1);
    EXPECT_NE(third, nullptr);
}

// Where each button of the menu's lower rows stands, by tag (the video and
// the social page, which take turns, as kPage); missing when not shown.
constexpr int kPage = -1;
std::map<int, float> lowerRows(MainLayer* menu) {
    std::map<int, float> x;
    for (int tag : {MainLayer::kBtnAchievements, MainLayer::kBtnMore, MainLayer::kBtnLeaderboards,
                    MainLayer::kBtnMoreImage, MainLayer::kBtnShare, MainLayer::kBtnVideo, MainLayer::kBtnSocial}) {
        lv::MenuItem* i = item(menu, tag);
        if (!i || !i->isVisible()) continue;
        const bool page = tag == MainLayer::kBtnVideo || tag == MainLayer::kBtnSocial;
        EXPECT_FALSE(page && x.count(kPage)) << "one page button at a time";
        x[page ? kPage : tag] = FocusNavigator::boxOf(i).midX();
    }
    return x;
}

TEST_F(MainMenu, ButtonsThatLeadNowhereAreLeftOutAndTheRowsCloseUp) {
    using M = MainLayer;
    struct Case {
        const char* what;
        std::set<int> unreachable;
        bool catalogue;
        std::map<int, float> shown;
        int page;  // the page button every build shows, 0 when they take turns
    };
    const Case cases[] = {
        {"everything",
         {},
         false,
         {{M::kBtnAchievements, 95},
          {M::kBtnMore, 240},
          {M::kBtnLeaderboards, 385},
          {M::kBtnMoreImage, 75},
          {M::kBtnShare, 180},
          {kPage, 310}},
         0},
        {"nothing outside",
         {82, 116, 117},
         false,
         {{M::kBtnAchievements, 167.5f}, {M::kBtnLeaderboards, 312.5f}, {M::kBtnShare, 75}},
         0},
        {"the catalogue only",
         {82, 116, 117},
         true,
         {{M::kBtnAchievements, 95},
          {M::kBtnMore, 240},
          {M::kBtnLeaderboards, 385},
          {M::kBtnMoreImage, 75},
          {M::kBtnShare, 180}},
         0},
        {"the social page stands in for the video",
         {82, 117},
         false,
         {{M::kBtnAchievements, 167.5f}, {M::kBtnLeaderboards, 312.5f}, {M::kBtnShare, 75}, {kPage, 180}},
         M::kBtnSocial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.platform().unreachable = c.unreachable;
        MoreManager::getInstance()->catalogueReady = c.catalogue;
        for (int turn = 0; turn < 2; ++turn) {
            MainLayer* menu = openMenu();
            EXPECT_EQ(lowerRows(menu), c.shown) << "turn " << turn;
            if (c.page) EXPECT_NE(item(menu, c.page), nullptr) << "turn " << turn;
        }
    }
    MoreManager::getInstance()->catalogueReady = false;
}

TEST_F(MainMenu, TheMoreGamesButtonsComeWhenTheCatalogueIsReady) {
    h.platform().unreachable = {82};
    MoreManager::getInstance()->catalogueReady = false;
    MainLayer* menu = openMenu();
    EXPECT_EQ(lowerRows(menu).count(MainLayer::kBtnMore), 0u);
    MoreManager::getInstance()->catalogueReady = true;
    h.step();
    std::map<int, float> shown = lowerRows(menu);
    EXPECT_EQ(shown[MainLayer::kBtnMore], 240);
    EXPECT_EQ(shown[MainLayer::kBtnAchievements], 95);
    EXPECT_EQ(shown[MainLayer::kBtnMoreImage], 75);
    MoreManager::getInstance()->catalogueReady = false;
}

TEST_F(MainMenu, TheBackKeyAsksToQuitOnlyWithNoPopupOpen) {
    MainLayer* menu = openMenu();
    h.tap(kSettings);
    ASSERT_NE(menu->getChildByTag(MainLayer::kPopupSettings), nullptr);
    h.back();  // closes the settings
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSettings), nullptr);
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
    h.back();
    ASSERT_NE(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
    h.back();  // the confirmation goes, the game stays
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
    EXPECT_TRUE(h.app().isRunning());
}

TEST_F(MainMenu, ASignInWhileTheMenuShowsSendsThePendingAchievementsOnce) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setClearLevel(1);  // reaches the first achievement
    openMenu();
    h.step(3);
    EXPECT_FALSE(h.platform().sent(JNIType::ACHI_1STAGE));
    player->setGPlusLogInState(true);
    h.step(3);
    EXPECT_EQ(h.platform().count(JNIType::ACHI_1STAGE), 1);
}

TEST_F(MainMenu, AnInvitationOpensOverEverythingOnce) {
    MainLayer* menu = openMenu();
    GameManager::getInstance()->setInvited(true);
    h.step();
    // The menu takes the invitation by clearing the flag, which keeps the following frames from
    // opening a second one.
    EXPECT_FALSE(GameManager::getInstance()->isInvited());
    int over = 0;
    // Each comparison adds 0 or 1, so this counts the children at height 200, where the invitation
    // is placed.
    for (lv::Node* child : menu->getChildren()) over += child->getLocalZOrder() == 200;
    EXPECT_EQ(over, 1);
    h.step(3);
    over = 0;
    for (lv::Node* child : menu->getChildren()) over += child->getLocalZOrder() == 200;
    EXPECT_EQ(over, 1);
}

TEST_F(MainMenu, TheKeyboardAloneStartsTheStageSelection) {
    openMenu();
    h.key(SDLK_DOWN);  // shows the focus on the first button, the exit
    h.key(SDLK_DOWN);  // the stage button below it
    h.key(SDLK_RETURN);
    EXPECT_NE(h.find<StageScene_myscroll>(), nullptr);
}

TEST_F(MainMenu, TheSidePanelAndSettingsOpenAsTheirPopups) {
    MainLayer* menu = openMenu();
    h.platform().clear();
    h.tap(kSignIn);
    ASSERT_NE(menu->getChildByTag<GPlusPopup>(MainLayer::kPopupSignIn), nullptr);
    EXPECT_EQ(h.platform().last(67).texts[2], "GOOGLEGAME");
    EXPECT_FALSE(menu->focus().isFront());
    h.back();
    h.stepSeconds(0.4f);
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSignIn), nullptr);
    h.tap(kSettings);
    EXPECT_NE(menu->getChildByTag<SettingPopup>(MainLayer::kPopupSettings), nullptr);
    h.tap(kMore);  // on the settings' panel: nothing below hears it
    EXPECT_NE(menu->getChildByTag(MainLayer::kPopupSettings), nullptr);
    h.tap({240, 760});  // the dimmed area closes the settings
    EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupSettings), nullptr);
    EXPECT_FALSE(h.platform().sent(JNIType::MAKER_APPS));
    h.tap(kMore);
    EXPECT_TRUE(h.platform().sent(JNIType::MAKER_APPS));
}

TEST_F(MainMenu, AMatchThePlatformStartsOpensThePlaySceneOnTheNextFrame) {
    openMenu();
    h.receive(JNIReceive::MATCH_START);
    EXPECT_NE(h.find<MainLayer>(), nullptr);
    h.step(2);
    EXPECT_NE(h.find<GameScene>(), nullptr);
    EXPECT_TRUE(GameManager::getInstance()->isNetWork());
}

}  // namespace
