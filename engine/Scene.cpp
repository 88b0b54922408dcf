/*
 * Builds autoreleased scenes sized to the director's design size, with opacity cascading to
 * children; create() returns null if init() fails.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace lv {

Scene* Scene::create() {
    auto* s = new Scene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::instance().getDesignSize());
    setCascadeOpacityEnabled(true);
    return true;
}

}  // namespace lv
