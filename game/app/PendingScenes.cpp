#include "game/app/PendingScenes.h"

#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/ui/SBPopup.h"

namespace {

// A scene with the screen's name on a dark board, built like every screen of
// the game: one layer, scaled by the screen scale.
lv::Scene* placeholder(const char* name) {
    auto* scene = lv::Scene::create();
    scene->setName(name);
    auto* layer = lv::Layer::create();
    lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
    layer->setScale(s.x, s.y);
    scene->addChild(layer);

    auto* board = lv::Sprite::createSolid({480, 800}, {40, 48, 64});
    board->setPosition(240, 400);
    layer->addChild(board);

    auto* label = lv::Label::createWithSystemFont(name, "", 36);
    label->setPosition(240, 400);
    layer->addChild(label, 1);
    return scene;
}

// A modal popup with the popup's name that any tap or the back key closes;
// like the popup it stands for, it takes its key priority from the popups'
// shared counter.
class PlaceholderPopup : public SBPopup {
public:
    static PlaceholderPopup* create(const char* name) {
        auto* p = new PlaceholderPopup();
        p->init();
        p->autorelease();
        p->setName(name);
        auto* dim = lv::Sprite::createSolid({480, 800}, {0, 0, 0});
        dim->setOpacity(200);
        dim->setPosition(240, 400);
        p->addChild(dim);
        auto* label = lv::Label::createWithSystemFont(name, "", 36);
        label->setPosition(240, 400);
        p->addChild(label, 1);
        return p;
    }
    void onTouchEnded(lv::Touch* touch, lv::Event* event) override {
        SBPopup::onTouchEnded(touch, event);
        removeFromParent();
    }
    void callback_btn(Button*, TAG_BTN tag) override {
        if (tag == TagBtn::Close) removeFromParent();
    }
};

}  // namespace

namespace PendingScenes {

lv::Scene* consentScene() { return placeholder(kConsentScene); }
lv::Node* consentPopup() { return PlaceholderPopup::create(kConsentPopup); }
lv::Scene* moreScene() { return placeholder(kMoreScene); }

}  // namespace PendingScenes
