// The sign-in side panel: signed-out and signed-in answers, the sign item
// following the platform's word, the slide out and its keys.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <algorithm>

#include "game/menus/GPlusPopup.h"
#include "game/platform/JNICodes.h"
#include "game/play/GameManager.h"
#include "tests/game/menus/MenuFixture.h"

namespace {

constexpr lv::Vec2 kSign{305, 150}, kLeader{305, 430}, kAchieve{305, 510}, kOutside{40, 400};
constexpr lv::Vec2 kRace{305, 350}, kHead{300, 685};

class SidePanel : public MenuTest {
protected:
    GPlusPopup* open() {
        menu = openMenu();
        h.tap({436, 30});
        h.stepSeconds(GPlusPopup::kSlideSeconds);
        auto* panel = menu->getChildByTag<GPlusPopup>(MainLayer::kPopupSignIn);
        EXPECT_NE(panel, nullptr);
        h.platform().clear();
        return panel;
    }
    MainLayer* menu = nullptr;
};

TEST_F(SidePanel, SignedOutEveryItemAsksForASignIn) {
    open();
    h.tap(kAchieve);
    h.tap(kLeader);
    h.tap(kSign);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{0, 0, 0}));
}

// The head shows the one name the platform says the player chose, and opens
// the platform's player page; the race item its race page. Neither needs a
// sign-in: the name and the races work offline too.
TEST_F(SidePanel, TheHeadShowsTheChosenNameAndOpensThePlayerPage) {
    GameManager::getInstance()->setMyName("");
    GPlusPopup* panel = open();
    EXPECT_EQ(panel->shownName(), "");
    h.receiveChar(142, "Mina");
    h.step();
    EXPECT_EQ(panel->shownName(), "Mina");
    h.tap(kHead);
    h.tap(kRace);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{140, 141}));
    GameManager::getInstance()->setMyName("");
}

TEST_F(SidePanel, SignedInTheItemsOpenTheListsAndTheSignItemSignsOut) {
    PlayerInfo::getInstance()->setGPlusLogInState(true);
    GPlusPopup* panel = open();
    EXPECT_EQ(panel->getSignItem()->getTag(), GPlusPopup::kBtnSignOut);
    h.tap(kAchieve);
    h.tap(kLeader);
    h.tap(kSign);
    EXPECT_EQ(h.platform().codes(), (std::vector<int>{67, 4, 67, 5, 1}));
    EXPECT_EQ(h.platform().requests()[0].texts, (std::vector<std::string>{"SIDEBAR", "SELECT", "SIDE_ACHIEVEMENTS"}));
}

TEST_F(SidePanel, TheSignItemFollowsTheSignInStateAndSendsAchievementsOnce) {
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setClearLevel(3);  // two achievements reached
    GPlusPopup* panel = open();
    ASSERT_EQ(panel->getSignItem()->getTag(), GPlusPopup::kBtnSignIn);
    h.receive(JNIReceive::SIGNED_IN);  // the platform layer: signed in
    h.step();
    EXPECT_EQ(panel->getSignItem()->getTag(), GPlusPopup::kBtnSignOut);
    h.step(5);
    // Once by the panel and once by the menu below it, which sees the same
    // sign-in (the platform has confirmed nothing yet); no more after that.
    EXPECT_EQ(h.platform().count(JNIType::ACHI_1STAGE), 2);
    EXPECT_EQ(h.platform().count(31), 2);
    h.receive(JNIReceive::SIGNED_OUT);  // signed out
    h.step();
    EXPECT_EQ(panel->getSignItem()->getTag(), GPlusPopup::kBtnSignIn);
}

TEST_F(SidePanel, OpenedSignedInItSendsThePendingAchievementsOnItsFirstFrame) {
    // The panel always starts on the sign-in item; its first frame finds the
    // player signed in and sends what the platform has not confirmed yet.
    PlayerInfo* player = PlayerInfo::getInstance();
    player->setClearLevel(3);
    player->setGPlusLogInState(true);
    menu = openMenu();
    h.step(2);
    h.platform().clear();
    h.tap({436, 30});
    h.step();
    auto* panel = menu->getChildByTag<GPlusPopup>(MainLayer::kPopupSignIn);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getSignItem()->getTag(), GPlusPopup::kBtnSignOut);
    EXPECT_EQ(h.platform().count(JNIType::ACHI_1STAGE), 1);
    EXPECT_EQ(h.platform().count(31), 1);
    h.step(5);
    EXPECT_EQ(h.platform().count(JNIType::ACHI_1STAGE), 1);
}

TEST_F(SidePanel, BackOrTheDimmedAreaSlideItOutOnceAndTheMenuHearsNothing) {
    for (bool byBack : {true, false}) {
        SCOPED_TRACE(byBack ? "back" : "dimmed area");
        GPlusPopup* panel = open();
        lv::RefPtr<GPlusPopup> keep(panel);
        if (byBack)
            h.back();
        else
            h.tap(kOutside);
        EXPECT_TRUE(panel->isSlidingOut());
        // A second back or tap while it leaves starts nothing new.
        if (byBack)
            h.back();
        else
            h.tap(kOutside);
        EXPECT_EQ(panel->getSlideMenu()->getNumberOfRunningActions(), 1u);
        h.stepSeconds(GPlusPopup::kSlideSeconds);
        EXPECT_EQ(panel->getParent(), nullptr);
        EXPECT_EQ(menu->getChildByTag(MainLayer::kPopupExit), nullptr);
        EXPECT_EQ(h.sceneName(), MainLayer::kSceneName);
    }
}

TEST_F(SidePanel, ThePicturesFollowTheLanguage) {
    struct Case {
        const char* device;
        const char* folder;
    };
    for (const Case& c : {Case{"ko_KR", "kr"}, Case{"ja_JP", "jp"}, Case{"de_DE", "de"}, Case{"nl_NL", "en"}}) {
        SCOPED_TRACE(c.device);
        GameManager::getInstance()->setLanguage(c.device);
        open();
        EXPECT_NE(h.findPicture(std::string("mainmenu/") + c.folder + "/slide_leader.png"), nullptr);
        EXPECT_NE(h.findPicture(std::string("mainmenu/") + c.folder + "/slide_achieve.png"), nullptr);
    }
    GameManager::getInstance()->setLanguage("en_US");
}

TEST_F(SidePanel, ItSlidesInFromTheRightEdge) {
    menu = openMenu();
    h.tap({436, 30});
    auto* panel = menu->getChildByTag<GPlusPopup>(MainLayer::kPopupSignIn);
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->getItemMenu()->getPositionX(), 240);
    h.stepSeconds(GPlusPopup::kSlideSeconds);
    EXPECT_EQ(panel->getItemMenu()->getPosition(), GPlusPopup::kIn);
    EXPECT_EQ(panel->getSlideMenu()->getPosition(), GPlusPopup::kIn);
    // Once in, the board and its closing border stay inside the screen and reach its edge.
    float right = 0;
    for (lv::Node* part : panel->getSlideMenu()->getChildren()) {
        const float x = h.state(part).worldPosition.x, half = part->getContentSize().width / 2;
        EXPECT_GE(x - half, 0);
        right = std::max(right, x + half);
    }
    EXPECT_EQ(right, 480);
}

}  // namespace
