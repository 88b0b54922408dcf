// The consent popup of the settings: a player who agreed can read the
// details again, keep consent, or withdraw it on a second, notice page;
// withdrawing ends the application 0.3 s later and the next start asks
// again.
//
//   parent->addChild(GDPRPopup::create(), 100, kTagGdprPopup);
#pragma once

#include "game/ui/SBPopup.h"

namespace lv {
class Sprite;
}

class GDPRPopup : public SBPopup {
public:
    static constexpr TAG_BTN kTagDetails = 0;
    static constexpr TAG_BTN kTagLeft = 30;
    static constexpr TAG_BTN kTagRight = 31;
    static constexpr float kQuitDelay = 0.3f;

    static GDPRPopup* create();
    bool init() override;
    void callback_btn(Button* button, TAG_BTN tag) override;
    void quitApp(float dt);

    bool noticeShown = false;
    lv::Sprite* title() const { return title_; }
    lv::Sprite* text() const { return text_; }
    Button* leftButton() const { return left_; }
    Button* rightButton() const { return right_; }

protected:
    GDPRPopup() = default;

private:
    void close();
    lv::Sprite* title_ = nullptr;
    lv::Sprite* text_ = nullptr;
    Button* left_ = nullptr;
    Button* right_ = nullptr;
    bool leaving_ = false;
};
