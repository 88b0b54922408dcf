// The consent scene: the first scene for a player of a consent country who
// has not agreed yet. It offers "agree" and a details page, nothing else;
// the back key ends the application (the player stays undecided and is
// asked again at the next start).
//
//   lv::Director::instance().runWithScene(GDPRScene::createScene());
#pragma once

#include "engine/Scene.h"
#include "game/ui/SBLayer.h"

class GDPRScene : public SBLayer {
public:
    static constexpr const char* kSceneName = "GDPRScene";
    static constexpr TAG_BTN kTagDetails = 0;
    static constexpr TAG_BTN kTagLeft = 30;
    static constexpr TAG_BTN kTagRight = 31;

    static lv::Scene* createScene();
    static GDPRScene* create();
    bool init() override;
    void callback_btn(Button* button, TAG_BTN tag) override;

protected:
    GDPRScene() = default;
};
