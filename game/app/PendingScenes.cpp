#include "app/PendingScenes.h"

#include "app/SafeareaManager.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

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

}  // namespace

namespace PendingScenes {

lv::Scene* consentScene() { return placeholder(kConsentScene); }
lv::Scene* helpScene() { return placeholder(kHelpScene); }
lv::Scene* moreScene() { return placeholder(kMoreScene); }
lv::Scene* mainMenuScene() { return placeholder(kMainScene); }

}  // namespace PendingScenes
