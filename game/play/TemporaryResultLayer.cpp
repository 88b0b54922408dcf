/*
 * Shows the outcome over a dimmed background and waits for one input to leave. The picture is
 * built once in init from GameManager's result, while the listeners exist only between onEnter and
 * onExit. Keys and taps both end in leave, which acts on the first call alone.
 */
#include "game/play/TemporaryResultLayer.h"

#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/app/PendingScenes.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"

TemporaryResultLayer* TemporaryResultLayer::create() {
    auto* l = new TemporaryResultLayer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool TemporaryResultLayer::init() {
    if (!lv::Layer::init()) return false;
    auto* dim = lv::Sprite::createSolid({480, 800}, {0, 0, 0});
    dim->setOpacity(160);
    dim->setPosition(240, 400);
    addChild(dim);
    GameManager* gm = GameManager::getInstance();
    auto* title = lv::Label::createWithSystemFont(gm->isWin() ? "CLEAR" : "GAME OVER", "", 48);
    title->setPosition(240, 440);
    addChild(title, 1);
    const std::string time = std::to_string(gm->getClearTime()) + " s";
    auto* detail = lv::Label::createWithSystemFont(time, "", 28);
    detail->setPosition(240, 380);
    addChild(detail, 1);
    return true;
}

void TemporaryResultLayer::onEnter() {
    lv::Layer::onEnter();
    auto& d = lv::Director::instance().getEventDispatcher();
    keys_ = makeKeyboardListener();
    d.addFixedListener(keys_.get(), -1, this);
    touches_ = makeTouchListener(true);
    d.addSceneGraphListener(touches_.get(), this);
}

// Removal needs the listener pointers, so it comes before the reset. A later onEnter makes fresh
// ones.
void TemporaryResultLayer::onExit() {
    auto& d = lv::Director::instance().getEventDispatcher();
    if (keys_) d.removeListener(keys_.get());
    if (touches_) d.removeListener(touches_.get());
    keys_.reset();
    touches_.reset();
    lv::Layer::onExit();
}

void TemporaryResultLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    // Stops every key, including those that do not leave, so that listeners further down do not
    // act on them.
    event->stopPropagation();
    if (key == lv::KeyCode::Back || key == lv::KeyCode::Enter || key == lv::KeyCode::Space) leave();
}

void TemporaryResultLayer::leave() {
    // The layer stays up for 0.4 s after the first call; this keeps a further tap or key from
    // sending the notice twice.
    if (leaving_) return;
    leaving_ = true;
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
    scheduleOnce([](float) { lv::Director::instance().replaceScene(PendingScenes::mainMenuScene()); }, 0.4f,
                 "result:leave");
}
