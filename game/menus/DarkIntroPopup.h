// What dark mode asks of a newcomer, told once before the first dark game:
// the move limit (the "0/11" counter ends the game at its limit), the
// torch and the flash, with the keys the player has bound. The dark stage
// selection opens it over itself when a stage is chosen for the first
// time; OK starts the game, the back key stays on the selection. After it
// has been read the help screen tells the same.
//
//   if (DarkIntroPopup::isDue()) addChild(DarkIntroPopup::create([=] { play(stage); }), 100, kTagDarkIntro);
#pragma once

#include <functional>

#include "engine/MenuItem.h"
#include "game/menus/MenuPopup.h"

class DarkIntroPopup : public MenuPopup {
public:
    static constexpr const char* kStoreKey = "darkIntroSeen";
    static constexpr int kBtnOk = 0;

    // Whether the player has yet to read it.
    static bool isDue();
    // `play` runs once OK has been pressed (the popup marks itself read
    // and closes first).
    static DarkIntroPopup* create(std::function<void()> play);
    bool init() override;

    lv::MenuItem* getOkButton() const { return ok_; }

protected:
    DarkIntroPopup() = default;

private:
    void callback_btn(lv::MenuItem* sender);

    std::function<void()> play_;
    lv::MenuItem* ok_ = nullptr;
};
