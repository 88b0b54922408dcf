#include "game/menus/MenuPopup.h"

void MenuPopup::onEnter() {
    lv::Layer::onEnter();
    keys_.attach();
}

void MenuPopup::onExit() {
    keys_.detach();
    lv::Layer::onExit();
}

void MenuPopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (!answered_) keys_.keyPressed(key);
}

void MenuPopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (answered_ || keys_.keyReleased(key)) return;
    if (key == lv::KeyCode::Back)
        onBack();
    else
        onOtherKey(key);
}

void MenuPopup::close() {
    answered_ = true;
    removeFromParent();
}
