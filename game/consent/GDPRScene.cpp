#include "game/consent/GDPRScene.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/app/IntroScene.h"
#include "game/app/SafeareaManager.h"
#include "game/consent/GdprManager.h"
#include "game/platform/Adapter.h"

lv::Scene* GDPRScene::createScene() {
    auto* scene = lv::Scene::create();
    scene->setName(kSceneName);
    // If the layer cannot be built, the caller still gets a named scene, only without content.
    if (auto* layer = GDPRScene::create()) {
        lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

GDPRScene* GDPRScene::create() {
    auto* layer = new GDPRScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GDPRScene::init() {
    if (!SBLayer::init()) return false;
    Adapter::getInstance()->send(MESSAGE::NOTICE_POPUP);
    Adapter::getInstance()->send(MESSAGE::NOTICE_CHOICE_GONE);

    const lv::Size win = lv::Director::instance().getVisibleSize();
    const float w = win.width, h = win.height;
    auto* black = lv::Sprite::createSolid({w, h}, {0, 0, 0});
    black->setPosition(w / 2, h / 2);
    lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    black->setScale(bg.x, bg.y);
    black->setExtendsToWindow(true);
    addChild(black);

    const struct {
        const char* file;
        float x, y;
    } pictures[] = {{"res/gdpr/board.webp", 0.5f, 0.5f},
                    {"res/gdpr/title_gdpr.webp", 0.5f, 0.72f},
                    {"res/gdpr/content_gdpr.webp", 0.5f, 0.58f}};
    for (const auto& p : pictures) {
        auto* sprite = lv::Sprite::create(p.file);
        sprite->setPosition(w * p.x, h * p.y);
        addChild(sprite, 5);
    }

    auto* details = Button::create("res/gdpr/learnmore.webp", [this](Button* b) { callback_btn(b, kTagDetails); });
    auto* agree = Button::create("res/gdpr/bt_agree_a.webp", [this](Button* b) { callback_btn(b, kTagLeft); });
    for (auto [button, x, y] : {std::tuple{details, 0.81f, 0.46f}, std::tuple{agree, 0.5f, 0.34f}}) {
        if (!button) continue;
        button->setPosition(w * x, h * y);
        addChild(button, 10);
        addButton(button);
    }
    return true;
}

void GDPRScene::callback_btn(Button*, TAG_BTN tag) {
    switch (tag) {
    case kTagDetails: GdprManager::getInstance()->goDetailView(); break;
    case kTagLeft:
        GdprManager::getInstance()->setAgree();
        lv::Director::instance().replaceScene(IntroScene::createScene());
        break;
    case TagBtn::Close: lv::Director::instance().end(); break;
    default: break;
    }
}
