// Temporary: the end of a game until the result layer (GameoverLayer, the
// results engineer's, in game/results/) lands and GameScene::setGameoverPopup
// adds that instead. It says whether the game was won and how long it took,
// and any tap, Enter, Space or the back key goes to the main menu.
#pragma once

#include "engine/EventListener.h"
#include "engine/Layer.h"

class TemporaryResultLayer : public lv::Layer {
public:
    static TemporaryResultLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    bool onTouchBegan(lv::Touch* touch, lv::Event* event) override { return true; }
    void onTouchEnded(lv::Touch* touch, lv::Event* event) override { leave(); }

private:
    TemporaryResultLayer() = default;
    void leave();

    lv::RefPtr<lv::KeyboardListener> keys_;
    lv::RefPtr<lv::TouchListener> touches_;
    bool leaving_ = false;
};
