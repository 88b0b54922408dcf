// ControlTypeChoicePopup: asks once, over the first stage game beyond level
// 2, whether the player steers by dragging or with the on-screen pads, and
// stores the answer in the player record. The game stands still while it is
// open (the director is paused, except in a race).
//
//   scene->addChild(ControlTypeChoicePopup::create(), 100, GameScene::kTagControlPopup);
//
// The back key closes it without a choice; the arrows and Enter choose too.
#pragma once

#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "game/menus/MenuPopup.h"

class ControlTypeChoicePopup : public MenuPopup {
public:
    static constexpr int kTagDrag = 0;
    static constexpr int kTagPad = 1;

    static ControlTypeChoicePopup* create();
    ~ControlTypeChoicePopup() override;
    bool init() override;
    void callback_btn(lv::MenuItem* sender);

    lv::Sprite* getCheckMark() const { return check_; }

private:
    ControlTypeChoicePopup();

    lv::Sprite* check_ = nullptr;
};
