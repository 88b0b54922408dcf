// A full-screen node (design size, origin at the bottom-left) that screens
// and popups derive from. It carries the touch and key hooks as virtual
// members, and helpers that make listeners calling them, so a layer wires
// its input in onEnter and drops it in onExit:
//
//   void PauseLayer::onEnter() {
//       lv::Layer::onEnter();
//       keys_ = makeKeyboardListener();
//       lv::Director::instance().getEventDispatcher().addFixedListener(keys_, -1, this);
//   }
//
// Nothing is registered by default: a layer hears only what it asks for.
#pragma once

#include <vector>

#include "engine/EventListener.h"
#include "engine/Node.h"

namespace lv {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    // One-by-one touch hooks; began returns whether the layer claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
    // All-at-once touch hooks.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onKeyPressed(KeyCode key, Event* event) {}
    virtual void onKeyReleased(KeyCode key, Event* event) {}

    // New listeners (not yet registered) that call the hooks above.
    TouchListener* makeTouchListener(bool swallow);
    AllTouchesListener* makeAllTouchesListener();
    KeyboardListener* makeKeyboardListener();

protected:
    Layer() = default;
};

}  // namespace lv
