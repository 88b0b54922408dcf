// The base of the game's full-screen layers built on Buttons (ButtonLayer.h
// says what they do). It claims every touch but does not swallow it, so
// nodes below still see touches, and hears keys in the scene graph's order.
//
//   class ConsentScene : public SBLayer {
//       bool init() override {
//           if (!SBLayer::init()) return false;
//           auto* ok = Button::create("res/gdpr/bt_yes.webp",
//               [this](Button* b) { callback_btn(b, kTagYes); });
//           addChild(ok, 1);
//           addButton(ok);
//           return true;
//       }
//       void callback_btn(Button* b, TAG_BTN tag) override { ... tag 1: back ... }
//   };
#pragma once

#include "game/ui/ButtonLayer.h"

class SBLayer : public ButtonLayer {
protected:
    SBLayer() : ButtonLayer(false) {}
};
