// The cross-promotion scene: twelve of the catalogue's applications on
// their frames, drawn in a random order, with a close button, a "more"
// button (the maker's page) and a pulsing start button that goes to the
// main menu. Tapping an icon opens that application's store page; an
// installed one is dimmed and badged and still opens.
//
//   if (MoreManager::getInstance()->isMoreViewOk())
//       lv::Director::instance().replaceScene(MoreScene::createScene());
#pragma once

#include <string>

#include "engine/Scene.h"
#include "game/ui/SBLayer.h"

class MoreScene : public SBLayer {
public:
    static constexpr const char* kSceneName = "MoreScene";
    static constexpr TAG_BTN kTagClose = 1;
    static constexpr TAG_BTN kTagMore = 18;
    static constexpr TAG_BTN kTagStart = 56;
    // Node tags of the parts.
    static constexpr int kTagBackground = 2;
    static constexpr int kTagFrame = 100;  // frames 100..111, icons 200..211
    static constexpr int kTagIcon = 200;
    static constexpr int kTagInstalled = 75;
    static constexpr int kTagBadge = 999;

    static lv::Scene* createScene();
    static MoreScene* create();
    bool init() override;
    void onEnter() override;
    void callback_btn(Button* button, TAG_BTN tag) override;
    void gotoPackage(const std::string& package);

protected:
    MoreScene() = default;
};
