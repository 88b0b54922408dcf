// The settings popup of the main menu: sound on and off, rating the game,
// the social page and the consent popup where each applies, and below them
// what a desktop player sets: the loudness of the music and of the effects
// apart, fullscreen on and off, the ghost of the best run on and off, the
// language (LanguagePopup), the keys
// (KeyBindingsPopup), the how-to-play screen, and the touch control once the control question has
// been seen; the version name at the foot.
//
//   addChild(SettingPopup::create(), 100, MainLayer::kPopupSettings);
//
// The sound item and the fullscreen switch follow what they show on the
// next frame (a tap changes the setting, F11 the window). Its keys are
// served before the screen's, the newest popup first, like the kit's popups
// (PopupKeyPriority.h). When the upper column is long (consent, rating and
// the social page all there) it stands closer and smaller, so that the
// rows below still fit the panel.
#pragma once

#include <vector>

#include "engine/Label.h"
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
        kBtnMusicDown = 220,
        kBtnMusicUp = 221,
        kBtnEffectsDown = 222,
        kBtnEffectsUp = 223,
        kBtnFullscreen = 224,
        kBtnKeys = 225,
        kBtnHelp = 226,
        kBtnLanguage = 227,
        kBtnGhost = 228,
    };
    static constexpr int kTagConsentPopup = 214;
    static constexpr int kTagKeysPopup = 225;
    static constexpr int kTagLanguagePopup = 227;
    static constexpr int kTagOptionMenu = 2;
    static constexpr int kTagTick = 3;
    static constexpr int kTagVersion = 10;
    static constexpr const char* kPackageId = "com.quintar.lumivale";
    // The panel's inner edges, and where the version name stands.
    static constexpr float kInnerLeft = 58, kInnerRight = 422, kVersionY = 40;

    static SettingPopup* create();
    bool init() override;
    void update(float dt) override;
    void callback_optionMenuBtn(lv::MenuItem* sender);

    lv::Menu* getOptionMenu() const { return optionMenu_; }
    lv::Sprite* getTick() const { return tick_; }
    // The steps of a volume bar, lit up to the volume (music 0, effects 1).
    const std::vector<lv::Sprite*>& volumeSteps(int which) const { return steps_[which]; }

protected:
    SettingPopup() = default;

private:
    lv::MenuItem* optionItem(const char* file, int tag, lv::Vec2 at, float scale = 1);
    lv::MenuItem* pill(const std::string& text, int tag, lv::Vec2 at, const lv::Size& size, bool on = false);
    void rowLabel(const char* key, float y, float widest);
    void volumeRow(int which, const char* key, float y, int downTag, int upTag);
    void showVolume(int which);
    void showFullscreen();
    void showGhost();
    void onBack() override;

    lv::Menu* optionMenu_ = nullptr;
    lv::MenuItem* soundItem_ = nullptr;
    lv::MenuItem* consentItem_ = nullptr;
    lv::MenuItem* rateItem_ = nullptr;
    lv::MenuItem* socialItem_ = nullptr;
    lv::MenuItem* fullscreenItem_ = nullptr;
    lv::MenuItem* ghostItem_ = nullptr;
    bool fullscreenShown_ = false;
    float topScale_ = 1;
    float pillHeight_ = 34;
    lv::Vec2 soundAt_;
    lv::Sprite* tick_ = nullptr;
    lv::Vec2 dragTick_, padTick_;
    std::vector<lv::Sprite*> steps_[2];
};
