#include "game/menus/ControlTypeChoicePopup.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/NineSlice.h"
#include "game/app/SafeareaManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"

namespace {

const lv::Vec2 kDragCheck{131, 325};
const lv::Vec2 kPadCheck{282, 325};

}  // namespace

ControlTypeChoicePopup* ControlTypeChoicePopup::create() {
    auto* p = new ControlTypeChoicePopup();
    if (p->init()) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

ControlTypeChoicePopup::ControlTypeChoicePopup() {
    if (!GameManager::getInstance()->isNetWork()) lv::Director::instance().pause();
}

ControlTypeChoicePopup::~ControlTypeChoicePopup() {
    if (!GameManager::getInstance()->isNetWork()) {
        lv::Director::instance().resume();
        GameManager::getInstance()->resume_app();
    }
}

bool ControlTypeChoicePopup::init() {
    if (!lv::Layer::init()) return false;
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    auto* dimPicture = lv::Sprite::create("white.png");
    const lv::Size unit = dimPicture->getContentSize();
    if (unit.width > 0 && unit.height > 0)
        dimPicture->setScale(480 * bg.x / unit.width, 800 * bg.y / unit.height);
    dimPicture->setExtendsToWindow(true);
    auto* dim = lv::MenuItem::create(dimPicture, nullptr, lv::MenuItem::Callback());
    // A menu item passes its tint and opacity on to its look.
    dim->setColor({0, 0, 0});
    dim->setOpacity(200);
    dim->setPosition(240, 400);
    auto* panelPicture = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panelPicture->setContentSize({400, 370});
    auto* panel = lv::MenuItem::create(panelPicture, nullptr, lv::MenuItem::Callback());
    panel->setPosition(240, 300);
    auto* backdrop = lv::Menu::create({dim, panel});
    backdrop->setPosition(0, 0);
    addChild(backdrop, 0);

    auto* title = lv::Sprite::create("popup/text_select.png");
    title->setPosition(240, 400);
    addChild(title, 5);

    auto press = [this](lv::MenuItem* item) { callback_btn(item); };
    auto* drag = lv::MenuItem::createTinted("popup/button_drag.png", press);
    drag->setTag(kTagDrag);
    drag->setPosition(165, 270);
    auto* pad = lv::MenuItem::createTinted("popup/button_pad.png", press);
    pad->setTag(kTagPad);
    pad->setPosition(315, 270);
    auto* buttons = lv::Menu::create({drag, pad});
    buttons->setPosition(0, 0);
    addChild(buttons, 1);

    check_ = lv::Sprite::create("popup/check.png");
    const int type = PlayerInfo::getInstance()->getControlType();
    check_->setPosition(type == 4 ? kDragCheck : type == 5 ? kPadCheck : lv::Vec2{0, 0});
    addChild(check_, 5);
    return true;
}

void ControlTypeChoicePopup::onEnter() {
    lv::Layer::onEnter();
    keys_ = makeKeyboardListener();
    lv::Director::instance().getEventDispatcher().addFixedListener(keys_.get(), -1, this);
    focus_.attach();
}

void ControlTypeChoicePopup::onExit() {
    focus_.detach();
    if (keys_) lv::Director::instance().getEventDispatcher().removeListener(keys_.get());
    keys_.reset();
    lv::Layer::onExit();
}

void ControlTypeChoicePopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    focus_.keyPressed(key);
}

void ControlTypeChoicePopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (key == lv::KeyCode::Back) {
        removeFromParent();
        return;
    }
    focus_.keyReleased(key);
}

void ControlTypeChoicePopup::callback_btn(lv::MenuItem* sender) {
    if (sender && sender->getTag() == kTagPad) {
        PlayerInfo::getInstance()->setControlType(5);
        check_->setPosition(kPadCheck);
    } else {
        PlayerInfo::getInstance()->setControlType(4);
        check_->setPosition(kDragCheck);
    }
    removeFromParent();
}
