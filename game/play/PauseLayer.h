// PauseLayer: the modal menu over a game in play, opened by the pause
// button, the back key or the application going to the background. It stops
// the director while it is up (not in a race, which goes on underneath), so
// the clock and the figure continue exactly where they stopped.
//
//   scene->addChild(PauseLayer::create(), 100, GameScene::kTagPauseLayer);
//
// Buttons by tag: 0 sound on, 1 sound off (one of the two is parked off
// screen), 2 main menu, 3 retry, 4 continue, 5 drag control, 6 pad control
// (5 and 6 once the control-type question has been asked). The key that
// paused closes it; the arrows and Enter work the buttons (ScreenKeys), and
// Enter before any arrow is continue.
#pragma once

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "game/ui/ScreenKeys.h"

class PauseLayer : public lv::Layer {
public:
    enum Button { SoundOn = 0, SoundOff = 1, Quit = 2, Retry = 3, Continue = 4, Drag = 5, Pad = 6 };

    static PauseLayer* create();
    ~PauseLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    void callback_menuBtn(lv::MenuItem* sender);

    lv::Menu* getMenu() const { return menu_; }
    lv::Sprite* getCheckMark() const { return check_; }

private:
    PauseLayer();
    void placeSoundButtons(bool soundOn);

    lv::MenuItem* soundOn_ = nullptr;
    lv::MenuItem* soundOff_ = nullptr;
    lv::Menu* menu_ = nullptr;
    lv::Sprite* check_ = nullptr;
    ScreenKeys keys_{this, ScreenKeys::Order::Modal};
};
