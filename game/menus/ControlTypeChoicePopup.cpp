#include "game/menus/ControlTypeChoicePopup.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "game/menus/MenuKit.h"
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
    // Deleting runs the destructor, so a failed init also undoes the pause made in the
    // constructor.
    delete p;
    return nullptr;
}

ControlTypeChoicePopup::ControlTypeChoicePopup() {
    if (!GameManager::getInstance()->isNetWork()) lv::Director::instance().pause();
}

ControlTypeChoicePopup::~ControlTypeChoicePopup() {
    // The flag is read a second time here. It has to hold the same value as in the constructor, or
    // the pause and the resume no longer pair up.
    if (!GameManager::getInstance()->isNetWork()) {
        lv::Director::instance().resume();
        GameManager::getInstance()->resume_app();
    }
}

bool ControlTypeChoicePopup::init() {
    if (!lv::Layer::init()) return false;
    auto* panel = MenuKit::panel({400, 370});
    panel->setPosition(0, -100);
    addChild(lv::Menu::create({MenuKit::backdrop(nullptr), panel}), 0);

    auto* title = lv::Sprite::create("popup/text_select.png");
    title->setPosition(240, 400);
    addChild(title, 5);

    auto press = [this](lv::MenuItem* item) { callback_btn(item); };
    auto* drag = MenuKit::grayItem("popup/button_drag.png", press);
    drag->setTag(kTagDrag);
    drag->setPosition(165, 270);
    auto* pad = MenuKit::grayItem("popup/button_pad.png", press);
    pad->setTag(kTagPad);
    pad->setPosition(315, 270);
    auto* buttons = lv::Menu::create({drag, pad});
    buttons->setPosition(0, 0);
    addChild(buttons, 1);

    check_ = lv::Sprite::create("popup/check.png");
    const int type = PlayerInfo::getInstance()->getControlType();
    check_->setPosition(type == 4 ? kDragCheck : type == 5 ? kPadCheck : lv::Vec2{0, 0});
    addChild(check_, 5);
    // Enter takes the ticked answer; with none ticked yet, dragging, the
    // control a new player starts with.
    keys_.setOffered(type == 5 ? pad : drag);
    return true;
}

void ControlTypeChoicePopup::callback_btn(lv::MenuItem* sender) {
    if (sender && sender->getTag() == kTagPad) {
        PlayerInfo::getInstance()->setControlType(5);
        check_->setPosition(kPadCheck);
    } else {
        PlayerInfo::getInstance()->setControlType(4);
        check_->setPosition(kDragCheck);
    }
    close();
}
