#include "game/menus/HelpScene.h"

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Menu.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/promo/MoreScene.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/Destinations.h"
#include "game/menus/MainLayer.h"
#include "game/platform/JNIManager.h"
#include "game/promo/MoreManager.h"

lv::Scene* HelpScene::scene() {
    auto* scene = lv::Scene::create();
    scene->setName(kSceneName);
    if (auto* layer = HelpScene::create()) {
        const lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

HelpScene* HelpScene::create() {
    auto* layer = new HelpScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool HelpScene::init() {
    if (!lv::Layer::init()) return false;
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    auto* board = lv::Sprite::create("more/board_v.png");
    board->setPosition(240, 400);
    board->setScale(bg.x, bg.y);
    board->setExtendsToWindow(true);
    addChild(board, 0);

    auto* top = lv::NineSlice::create("more/top.png", {}, {0, 0, 100, 90});
    top->setContentSize({480, 90});
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(240, 800);
    addChild(top, 1);
    auto* bottom = lv::NineSlice::create("more/bottom.png", {}, {0, 0, 100, 90});
    bottom->setContentSize({480, 90});
    bottom->setAnchorPoint({0.5f, 0});
    bottom->setPosition(240, 0);
    addChild(bottom, 1);

    auto* howto = lv::Sprite::create("popup/howtoplay.png");
    howto->setPosition(240, 400);
    addChild(howto, 1);

    auto cb = [this](lv::MenuItem* i) { callback_btn(i); };
    // The maker's list of games only where it can be reached; without it
    // the start button takes the middle of the bar.
    const bool maker = Destinations::hasMakerPage();
    if (maker) {
        auto* more = lv::MenuItem::create("more/button_more_v00.png", "more/button_more_v01.png", cb);
        more->setTag(kBtnMore);
        more->setPosition(60, 45);
        auto* moreMenu = lv::Menu::create({more});
        moreMenu->setPosition(0, 0);
        addChild(moreMenu, 2);
    }

    auto* startItem = lv::MenuItem::create("more/button_start_v_e00.png", "more/button_start_v_e01.png", cb);
    startItem->setTag(kBtnStart);
    const lv::Vec2 start = maker ? lv::Vec2{290, 45} : lv::Vec2{240, 45};
    startItem->setPosition(start);
    auto* startMenu = lv::Menu::create({startItem});
    startMenu->setPosition(0, 0);
    addChild(startMenu, 2);
    keys_.setOffered(startItem);
    auto* wide = lv::ScaleBy::create(0.4f, 1.03f, 1);
    auto* tall = lv::ScaleBy::create(0.4f, 1, 1.05f);
    startItem->runAction(lv::RepeatForever::create(lv::Sequence::create(wide, wide->reverse(), tall, tall->reverse())));

    auto* hand = lv::Sprite::create("more/button000.png");
    hand->setPosition(start.x - 120, start.y + 15);
    auto* frames = lv::Animation::create(0.1f);
    for (const char* f : {"more/button000.png", "more/button001.png", "more/button002.png", "more/button001.png"})
        frames->addFrame(f, {0, 0, 66, 96});
    hand->runAction(lv::RepeatForever::create(lv::Animate::create(frames)));
    addChild(hand, 2, kTagHand);
    return true;
}

void HelpScene::onEnter() {
    lv::Layer::onEnter();
    keys_.attach();
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
}

void HelpScene::onExit() {
    keys_.detach();
    lv::Layer::onExit();
}

void HelpScene::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    keys_.keyPressed(key);
}

void HelpScene::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (keys_.keyReleased(key)) return;
    if (key == lv::KeyCode::Back) start();
}

void HelpScene::start() {
    lv::Director::instance().replaceScene(MoreManager::getInstance()->isMoreViewOk() ? MoreScene::createScene()
                                                                        : MainLayer::createScene());
}

void HelpScene::callback_btn(lv::MenuItem* sender) {
    switch (sender->getTag()) {
    case kBtnStart: start(); break;
    case kBtnMore: JNIManager::Instance()->cpp2java(JNIType::MAKER_APPS); break;
    default: break;
    }
}
