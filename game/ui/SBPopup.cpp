/*
 * Ties a modal popup's input to its time on stage: onEnter registers a touch and a key listener
 * and onExit takes both away. Touches feed press_, keys feed focus_, and a released back key that
 * focus_ does not use becomes callback_btn with TagBtn::Close.
 */
#include "game/ui/SBPopup.h"

#include "engine/Director.h"

int SBPopup::_popupGravity = 0;

bool SBPopup::init() { return lv::Layer::init(); }

void SBPopup::onEnter() {
    lv::Layer::onEnter();
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    touchListener_ = makeTouchListener(true);
    dispatcher.addSceneGraphListener(touchListener_.get(), this);
    keyListener_ = makeKeyboardListener();
    dispatcher.addFixedListener(keyListener_.get(), --_popupGravity, this);
    focus_.attach();
}

void SBPopup::onExit() {
    focus_.detach();
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    if (touchListener_) dispatcher.removeListener(touchListener_.get());
    touchListener_.reset();
    if (keyListener_) {
        dispatcher.removeListener(keyListener_.get());
        keyListener_.reset();
        // Stepped back only when a key listener was held, so an onExit without its onEnter leaves
        // the shared counter alone.
        ++_popupGravity;
    }
    lv::Layer::onExit();
}

void SBPopup::addButton(Button* button) { press_.add(button); }

void SBPopup::cancelTouch() { press_.cancel(); }

bool SBPopup::onTouchBegan(lv::Touch* touch, lv::Event*) {
    press_.began(touch->getLocation());
    return true;
}

void SBPopup::onTouchMoved(lv::Touch* touch, lv::Event*) { press_.moved(touch->getLocation()); }

void SBPopup::onTouchEnded(lv::Touch* touch, lv::Event*) { press_.ended(touch->getLocation()); }

void SBPopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    if (focus_.keyPressed(key)) event->stopPropagation();
}

void SBPopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    // A release stops here whether or not it is used; a press stops only when focus_ takes it.
    event->stopPropagation();
    if (focus_.keyReleased(key)) return;
    if (key == lv::KeyCode::Back) callback_btn(nullptr, TagBtn::Close);
}
