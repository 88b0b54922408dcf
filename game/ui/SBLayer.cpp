/*
 * Connects a layer to the event dispatcher while it is on stage, passing touches to press_ and
 * keys to focus_. Listeners are created anew in onEnter and removed in onExit, so overrides of
 * either must call the base version.
 */
#include "game/ui/SBLayer.h"

#include "engine/Director.h"

bool SBLayer::init() { return lv::Layer::init(); }

void SBLayer::onEnter() {
    lv::Layer::onEnter();
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    touchListener_ = makeTouchListener(false);
    dispatcher.addSceneGraphListener(touchListener_.get(), this);
    keyListener_ = makeKeyboardListener();
    dispatcher.addSceneGraphListener(keyListener_.get(), this);
    focus_.attach();
}

void SBLayer::onExit() {
    focus_.detach();
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    if (touchListener_) dispatcher.removeListener(touchListener_.get());
    if (keyListener_) dispatcher.removeListener(keyListener_.get());
    touchListener_.reset();
    keyListener_.reset();
    lv::Layer::onExit();
}

void SBLayer::addButton(Button* button) { press_.add(button); }

void SBLayer::cancelTouch() { press_.cancel(); }

bool SBLayer::onTouchBegan(lv::Touch* touch, lv::Event*) {
    press_.began(touch->getLocation());
    // Claiming the touch even when no button was hit is what makes the later move and end events
    // arrive here.
    return true;
}

void SBLayer::onTouchMoved(lv::Touch* touch, lv::Event*) { press_.moved(touch->getLocation()); }

void SBLayer::onTouchEnded(lv::Touch* touch, lv::Event*) { press_.ended(touch->getLocation()); }

void SBLayer::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    if (focus_.keyPressed(key)) event->stopPropagation();
}

void SBLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    // Stopped before the focus handles the key, since firing a button may close this layer.
    event->stopPropagation();
    if (focus_.keyReleased(key)) return;
    // The back key has no button, so overrides must accept nullptr here.
    if (key == lv::KeyCode::Back) callback_btn(nullptr, TagBtn::Close);
}
