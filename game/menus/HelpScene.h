// The how-to-play screen, shown after the logo during the first starts and
// opened from the settings later: between its two bars a panel teaches the
// controls of the device the player used last (keyboard, mouse or game
// controller; three tabs show the others, and the page follows the device
// in the player's hands until one is picked), with the keys the player has
// bound, then the goal of a game and the rules of dark mode, all in the
// player's language. A pulsing start button with a pointing hand, and the
// maker's list of applications where it can be reached.
//
//   lv::Director::instance().replaceScene(HelpScene::scene());
//   lv::Director::instance().replaceScene(HelpScene::scene(HelpScene::Next::MainMenu));
//
// After the logo, start or the back key goes on to the cross-promotion
// catalogue when it can be shown, else to the main menu; opened from the
// menu, back to the main menu.
#pragma once

#include <array>

#include "engine/InputDevice.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "game/ui/ScreenKeys.h"

class HelpScene : public lv::Layer {
public:
    static constexpr const char* kSceneName = "HelpScene";
    static constexpr int kBtnMore = 0;
    static constexpr int kBtnStart = 1;
    static constexpr int kBtnKeyboard = 2;
    static constexpr int kBtnMouse = 3;
    static constexpr int kBtnController = 4;
    static constexpr int kTagHand = 20;
    static constexpr int kTagControls = 21;

    enum class Next { AfterIntro, MainMenu };

    static lv::Scene* scene(Next next = Next::AfterIntro);
    static HelpScene* create(Next next = Next::AfterIntro);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    void callback_btn(lv::MenuItem* sender);

    FocusNavigator& focus() { return keys_.focus(); }
    // The device whose controls the panel teaches now.
    lv::InputDevice shownDevice() const { return shown_; }

protected:
    HelpScene() = default;

private:
    void start();
    void show(lv::InputDevice device);
    void addRules();

    Next next_ = Next::AfterIntro;
    lv::InputDevice shown_ = lv::InputDevice::Keyboard;
    // Once the player picks a tab, the page stays on it.
    bool picked_ = false;
    std::array<lv::MenuItem*, 3> tabs_{};
    lv::Menu* tabMenu_ = nullptr;
    ScreenKeys keys_{this, ScreenKeys::Order::Screen};
};
