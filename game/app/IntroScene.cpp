#include "game/app/IntroScene.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/HelpScene.h"
#include "game/menus/MainLayer.h"
#include "game/platform/Adapter.h"
#include "game/platform/JNIManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"

lv::Scene* IntroScene::createScene() {
    auto* scene = lv::Scene::create();
    auto* layer = IntroScene::create();
    if (layer) {
        lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

IntroScene* IntroScene::create() {
    auto* layer = new IntroScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Not autoreleased yet, so the layer still belongs to this function and is deleted directly.
    // After autorelease() a delete would free it twice.
    delete layer;
    return nullptr;
}

bool IntroScene::init() {
    if (!lv::Layer::init()) return false;

    JNIManager::Instance()->cpp2java(JNIType::VERSION_NAME);
    PlayerInfo* player = PlayerInfo::getInstance();
    player->load();
    player->appStart();

    auto* white = lv::Sprite::createSolid({480, 800});
    white->setPosition(240, 400);
    lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    white->setScale(bg.x, bg.y);
    white->setExtendsToWindow(true);
    addChild(white, 0, kTagBackground);

    // A missing picture is an empty sprite: the white screen stays and the
    // scene still moves on.
    if (auto* logo = lv::Sprite::create(kLogoPicture)) {
        logo->setPosition(240, 400);
        addChild(logo, 5, kTagLogo);
    }

    scheduleOnce(&IntroScene::skipIntro, kShowSeconds);
    return true;
}

void IntroScene::skipIntro(float) {
    Adapter::getInstance()->send(MESSAGE::NOTICE_INTRO_END);
    lv::Scene* next = nullptr;
    // The comparison is strict and this start is already counted: a count of 4 still opens the
    // help screen, and 5 is the first to go past it.
    if (PlayerInfo::getInstance()->appStartCount() > kHelpStarts) {
        next = MoreManager::getInstance()->isMoreViewOk() ? MoreScene::createScene() : MainLayer::createScene();
    } else {
        next = HelpScene::scene();
    }
    lv::Director::instance().replaceScene(next);
}
