// The base of the game's modal popups built on Buttons (ButtonLayer.h says
// what they do). It swallows every touch (nothing below a popup can be
// touched) and hears keys ahead of every screen: each popup on stage takes a
// fixed priority below every other one held (PopupKeyPriority.h), so the
// back key reaches the newest popup first, and stops there.
//
//   auto* popup = ConsentPopup::create();
//   parent->addChild(popup, 100, kTagConsentPopup);
//   ... callback_btn(nullptr, TagBtn::Close) on the back key ...
//   removeFromParent();            // closing
#pragma once

#include "game/ui/ButtonLayer.h"
#include "game/ui/PopupKeyPriority.h"

class SBPopup : public ButtonLayer {
public:
    // The key priority of the newest popup on stage (0 when none), read
    // only: popups take and give back theirs through PopupKeyPriority.
    static const int& _popupGravity;

protected:
    SBPopup() : ButtonLayer(true) {}
};
