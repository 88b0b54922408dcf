#include "game/ui/ButtonLayer.h"

ButtonLayer::ButtonLayer(bool modal)
    : modal_(modal),
      press_(this, modal ? ButtonPress::Kind::Popup : ButtonPress::Kind::Layer),
      keys_(this, modal ? ScreenKeys::Order::Modal : ScreenKeys::Order::Screen) {}

void ButtonLayer::onEnter() {
    lv::Layer::onEnter();
    touches_.sceneGraph(makeTouchListener(modal_), this);
    keys_.attach();
}

void ButtonLayer::onExit() {
    keys_.detach();
    touches_.reset();
    lv::Layer::onExit();
}

bool ButtonLayer::onTouchBegan(lv::Touch* touch, lv::Event*) {
    press_.began(touch->getLocation());
    return true;
}

void ButtonLayer::onTouchMoved(lv::Touch* touch, lv::Event*) { press_.moved(touch->getLocation()); }

void ButtonLayer::onTouchEnded(lv::Touch* touch, lv::Event*) { press_.ended(touch->getLocation()); }

void ButtonLayer::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    if (keys_.keyPressed(key)) event->stopPropagation();
}

void ButtonLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (keys_.keyReleased(key)) return;
    if (key == lv::KeyCode::Back) callback_btn(nullptr, TagBtn::Close);
}
