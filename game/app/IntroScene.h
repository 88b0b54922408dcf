// The logo screen that every start passes through: a white screen with the
// maker's logo for three seconds. Building it asks the platform layer for the
// version name and counts the start in the player record; leaving it opens
// the help screen during the first four starts, afterwards the
// cross-promotion catalogue when it is ready, else the main menu.
//
//   lv::Director::instance().runWithScene(IntroScene::createScene());
#pragma once

#include "engine/Layer.h"
#include "engine/Scene.h"

class IntroScene : public lv::Layer {
public:
    static constexpr const char* kLogoPicture = "more/CI_quintar480x800.png";
    static constexpr float kShowSeconds = 3.0f;
    // Starts up to this count show the help screen next.
    static constexpr int kHelpStarts = 4;
    // Child tags, for finding the two pictures.
    static constexpr int kTagBackground = 1;
    static constexpr int kTagLogo = 2;

    // A new scene holding one IntroScene, scaled by the screen scale.
    static lv::Scene* createScene();
    static IntroScene* create();
    bool init() override;
    // Leaves the logo screen (scheduled once, kShowSeconds after init).
    void skipIntro(float dt);

protected:
    IntroScene() = default;
};
