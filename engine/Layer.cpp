#include "engine/Layer.h"

#include "engine/Director.h"

namespace lv {

Layer* Layer::create() {
    auto* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    if (!Node::init()) return false;
    // Read once, here; a later change of the design size does not resize existing layers.
    setContentSize(Director::instance().getDesignSize());
    setCascadeOpacityEnabled(true);
    return true;
}

TouchListener* Layer::makeTouchListener(bool swallow) {
    auto* l = TouchListener::create();
    l->setSwallowTouches(swallow);
    // The lambdas hold a plain pointer to the layer and do not keep it alive, so the listener must
    // be removed before the layer is destroyed. The call is virtual and reaches the override of
    // the derived class.
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    return l;
}

AllTouchesListener* Layer::makeAllTouchesListener() {
    auto* l = AllTouchesListener::create();
    l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
    return l;
}

KeyboardListener* Layer::makeKeyboardListener() {
    auto* l = KeyboardListener::create();
    l->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    l->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    return l;
}

}  // namespace lv
