// The home screen: stage mode, time attack and dark mode (the latter two
// locked until enough stages are cleared), achievements, leaderboards,
// sharing, settings, the sign-in side panel, the maker's other games, a
// social or video page in turn, and the exit confirmation. Coming on
// screen it hands out the daily attendance reward; while it shows it sends
// the pending achievements once the player is signed in and opens the
// invitation when one arrives.
//
//   lv::Director::instance().replaceScene(MainLayer::createScene());
//
// Popups of this screen are its children at z 100 with these tags (the
// invitation at z 200); the back key opens the exit confirmation only while
// none of them is open.
#pragma once

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "game/ui/ScreenKeys.h"

class MainLayer : public lv::Layer {
public:
    static constexpr const char* kSceneName = "MainLayer";

    // Menu item tags.
    enum Btn : int {
        kBtnStage = 0,
        kBtnTimeAttack = 1,
        kBtnDark = 2,
        kBtnSettings = 5,
        kBtnExit = 6,
        kBtnSignedIn = 7,
        kBtnSignedOut = 8,
        kBtnMoreImage = 9,
        kBtnShare = 12,
        kBtnLeaderboards = 14,
        kBtnAchievements = 15,
        kBtnMore = 17,
        kBtnSocial = 19,
        kBtnVideo = 20,
    };
    // Child tags of the popups.
    enum Popup : int {
        kPopupExit = 0,
        kPopupSettings = 1,
        kPopupSignIn = 2,
        kPopupAttendance = 6,
        kPopupDarkLocked = 7,
    };
    static constexpr int kTagMenu = 1000;
    static constexpr int kTagLock = 1001;
    // Action tag of the stage button's pulse.
    static constexpr int kTagPulse = 1002;
    // Cleared stages that unlock time attack and dark mode.
    static constexpr int kTimeAttackUnlock = 1;
    static constexpr int kDarkUnlock = 20;
    // The round buttons' spacing, and the centres of the small buttons'
    // places at the bottom, from the left.
    static constexpr float kRoundStep = 145;
    static constexpr float kStripSlots[3] = {75, 180, 310};

    // What the new menu opens at once: the settings come back up after the
    // language they chose rebuilt the menu.
    enum class Open { Nothing, Settings };
    static lv::Scene* createScene(Open open = Open::Nothing);
    static MainLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;

    void callback_menuBtn(lv::MenuItem* sender);
    void callback_exitgame(lv::MenuItem* sender);
    void callback_gplus(lv::MenuItem* sender);
    void callback_moregames(lv::MenuItem* sender);
    // An online match starts (scheduled by the platform bridge).
    static void callback_startMulti(float dt);
    void changeBanner();

    lv::Menu* getMenu() const { return menu_; }
    lv::MenuItem* getStageButton() const { return stageBtn_; }
    // True while one of this screen's popups (tags 0..7) is open.
    bool isPopupOpen() const;
    FocusNavigator& focus() { return keys_.focus(); }

protected:
    MainLayer() = default;

private:
    lv::MenuItem* addButton(lv::MenuItem* item, int tag, lv::Vec2 at, lv::Vec2 anchor = {0.5f, 0.5f});
    void lock(lv::MenuItem* item);
    void openMore();
    // Shows the more-games buttons while the catalogue is ready or the
    // maker's page can be reached, and closes up both rows around them.
    void layOutMoreGames();

    lv::Menu* menu_ = nullptr;
    lv::MenuItem* stageBtn_ = nullptr;
    lv::MenuItem* leaderBtn_ = nullptr;
    lv::MenuItem* achieveBtn_ = nullptr;
    lv::MenuItem* moreBtn_ = nullptr;
    lv::MenuItem* socialBtn_ = nullptr;
    lv::MenuItem* moreImageBtn_ = nullptr;
    lv::MenuItem* shareBtn_ = nullptr;
    // The video or the social button, whichever this build shows (or none).
    lv::MenuItem* pageBtn_ = nullptr;
    bool makerPage_ = false;
    bool moreGames_ = false;
    bool signedIn_ = false;
    ScreenKeys keys_{this, ScreenKeys::Order::Screen};
};
