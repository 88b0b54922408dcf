// The settings popup of the main menu: sound on and off, the touch control
// (once the control question has been seen), rating the game, the social
// page, the consent popup where consent rules apply, and the version name.
//
//   addChild(SettingPopup::create(), 100, MainLayer::kPopupSettings);
//
// The sound item follows the stored setting on the next frame (a tap only
// changes the setting). Its keys are served before the screen's, the newest
// popup first, like the kit's popups (PopupKeyPriority.h).
#pragma once

#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "game/menus/MenuPopup.h"

class SettingPopup : public MenuPopup {
public:
    enum Btn : int {
        kBtnClose = 200,
        kBtnSoundOn = 201,
        kBtnSoundOff = 202,
        kBtnBackground = 207,
        kBtnDrag = 208,
        kBtnPad = 209,
        kBtnSocial = 210,
        kBtnRate = 211,
        kBtnConsent = 214,
    };
    static constexpr int kTagConsentPopup = 214;
    static constexpr int kTagOptionMenu = 2;
    static constexpr int kTagTick = 3;
    static constexpr int kTagVersion = 10;
    static constexpr const char* kPackageId = "com.quintar.lumivale";

    static SettingPopup* create();
    bool init() override;
    void update(float dt) override;
    void callback_optionMenuBtn(lv::MenuItem* sender);

    lv::Menu* getOptionMenu() const { return optionMenu_; }
    lv::Sprite* getTick() const { return tick_; }

protected:
    SettingPopup() = default;

private:
    lv::MenuItem* optionItem(const char* file, int tag, lv::Vec2 at);
    void onBack() override;

    lv::Menu* optionMenu_ = nullptr;
    lv::MenuItem* soundItem_ = nullptr;
    lv::MenuItem* consentItem_ = nullptr;
    lv::MenuItem* rateItem_ = nullptr;
    lv::MenuItem* socialItem_ = nullptr;
    lv::Sprite* tick_ = nullptr;
};
