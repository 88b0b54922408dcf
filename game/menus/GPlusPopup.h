// The sign-in side panel of the main menu: slides in from the right edge
// and offers achievements, leaderboards and signing in or out of the games
// service. The sign item follows the sign-in state the platform layer
// reports, on the next frame; signing in while it is open sends the earned
// achievements once. On the desktop its head shows the name the player
// chose (GameManager::getMyName, kept up to date every frame) and opens the
// platform's player page to change it (request 140); the race item opens
// the platform's race page (request 141).
//
//   addChild(GPlusPopup::create(), 100, MainLayer::kPopupSignIn);
//
// The dimmed area or the back key slide it out and remove it; while it is
// sliding out, further taps and back keys change nothing.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "game/ui/ScreenKeys.h"

class GPlusPopup : public lv::Layer {
public:
    enum Btn : int {
        kBtnAchievements = 202,
        kBtnLeaderboards = 203,
        kBtnRace = 204,
        kBtnSignIn = 206,
        kBtnSignOut = 207,
        kBtnBackground = 208,
        kBtnName = 209,
    };
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr lv::Vec2 kOut{590, 400};
    static constexpr lv::Vec2 kIn{240, 400};

    static GPlusPopup* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;

    void callback_GPlusPopupBtn(lv::MenuItem* sender);
    void callback_GPlusPopupClose();
    void gplusLoginPopup();
    void gplus_touchAble(float dt);
    // Both menus move out, then the panel goes; once only.
    void slideOut();
    bool isSlidingOut() const { return slidingOut_; }

    lv::Menu* getSlideMenu() const { return slideMenu_; }
    lv::Menu* getItemMenu() const { return itemMenu_; }
    lv::MenuItem* getSignItem() const { return signItem_; }
    lv::MenuItem* getNameItem() const { return nameItem_; }
    const std::string& shownName() const { return shownName_; }
    FocusNavigator& focus() { return keys_.focus(); }

protected:
    GPlusPopup() = default;

private:
    lv::MenuItem* item(const std::string& file, int tag, lv::Vec2 at);
    // The head's look: the name and the pencil.
    lv::Node* nameLook(bool pressed) const;
    void showName();

    lv::Menu* slideMenu_ = nullptr;
    lv::Menu* itemMenu_ = nullptr;
    lv::MenuItem* achieveItem_ = nullptr;
    lv::MenuItem* leaderItem_ = nullptr;
    lv::MenuItem* signItem_ = nullptr;
    lv::MenuItem* raceItem_ = nullptr;
    lv::MenuItem* nameItem_ = nullptr;
    std::string shownName_;
    bool slidingOut_ = false;
    ScreenKeys keys_{this, ScreenKeys::Order::Modal};
};
