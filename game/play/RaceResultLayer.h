// RaceResultLayer: the end of a race on the play scene: the outcome goes
// into the player record (a win or a loss, which also moves the opponent's
// counts), the win banner with its four sparkles or the pulsing lose banner,
// and two buttons: retry asks the opponent for a rematch on a new random
// maze (request 22; not offered once the opponent has left), menu leaves the
// match (request 10) and goes to the main menu.
//
// Temporary: stands in for the race branch of the result layer
// (GameoverLayer, in game/results/) until it lands; its drawWin and drawLose
// pieces are the ones that layer shows. The scene adds it at z 100 with the
// result layer's tag.
#pragma once

#include "engine/Label.h"
#include "game/ui/SBLayer.h"

class RaceResultLayer : public SBLayer {
public:
    static constexpr int kTagRetry = 2;
    static constexpr int kTagMenu = 3;
    // Sparkles of the win banner: positions, in the order of drawTwinkle1..4.
    static constexpr float kTwinkleX[4] = {130, 220, 260, 350};
    static constexpr float kTwinkleY[4] = {435, 425, 410, 380};

    static RaceResultLayer* create();
    bool init() override;
    void callback_btn(Button* button, TAG_BTN tag) override;

    // The win banner on `layer`, with its sparkles started by one-shot
    // timers of `layer`; the lose banner.
    static void drawWin(lv::Node* layer);
    static void drawLose(lv::Node* layer);
    static void drawTwinkle(lv::Node* layer, int index);

    bool isWaitingForRematch() const { return waiting_ != nullptr; }

private:
    RaceResultLayer() = default;

    lv::Label* waiting_ = nullptr;
    bool leaving_ = false;
};
