#include "game/ui/ScopedListener.h"

#include "engine/Director.h"

void ScopedListener::sceneGraph(lv::EventListener* listener, lv::Node* node) {
    reset();
    listener_ = listener;
    if (listener) lv::Director::instance().getEventDispatcher().addSceneGraphListener(listener, node);
}

void ScopedListener::fixed(lv::EventListener* listener, int priority, lv::Node* owner) {
    reset();
    listener_ = listener;
    if (listener) lv::Director::instance().getEventDispatcher().addFixedListener(listener, priority, owner);
}

void ScopedListener::reset() {
    if (!listener_) return;
    // The dispatcher drops a node's listeners itself when the node is
    // cleaned up; only one still registered needs removing.
    if (listener_->isRegistered()) lv::Director::instance().getEventDispatcher().removeListener(listener_.get());
    listener_.reset();
}
