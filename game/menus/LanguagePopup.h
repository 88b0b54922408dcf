// The language of the game, chosen by the player in the settings: the
// system's language or one of the sixteen, each under its own name, the one
// in use green. A choice is stored and used at once (GameLanguage::choose);
// the main menu is then built anew in it, with the settings open again.
//
//   settings->addChild(LanguagePopup::create(), 100, SettingPopup::kTagLanguagePopup);
#pragma once

#include <string>
#include <vector>

#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"

class LanguagePopup : public MenuPopup {
public:
    static constexpr int kTagSystem = 400;
    static constexpr int kTagFirstLanguage = 401;  // + the index in GameLanguage::all()
    static constexpr int kTagClose = 450;

    static LanguagePopup* create();
    bool init() override;

    // The button of a language code ("" for the system's language).
    lv::MenuItem* button(const std::string& code) const;

protected:
    LanguagePopup() = default;

private:
    void callback_btn(lv::MenuItem* sender);

    std::vector<lv::MenuItem*> buttons_;  // the system's first, then all()
};
