// The how-to-play screen shown after the logo during the first starts: one
// instruction picture between two bars, a pulsing start button with a
// pointing hand, and a button for the maker's list of applications.
// Start, or the back key, goes on to the cross-promotion catalogue when it
// can be shown, else to the main menu.
//
//   lv::Director::instance().replaceScene(HelpScene::scene());
#pragma once

#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "game/ui/ScreenKeys.h"

class HelpScene : public lv::Layer {
public:
    static constexpr const char* kSceneName = "HelpScene";
    static constexpr int kBtnMore = 0;
    static constexpr int kBtnStart = 1;
    static constexpr int kTagHand = 20;

    static lv::Scene* scene();
    static HelpScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    void callback_btn(lv::MenuItem* sender);

    FocusNavigator& focus() { return keys_.focus(); }

protected:
    HelpScene() = default;

private:
    void start();

    ScreenKeys keys_{this, ScreenKeys::Order::Screen};
};
