// One listener registered with the director's event dispatcher for as long
// as this object holds it: reset() or the destructor removes it, so a
// screen cannot leave a listener behind when it leaves the stage.
//
//   ScopedListener keys_;                          // a member of the layer
//   void onEnter() { ...; keys_.sceneGraph(makeKeyboardListener(), this); }
//   void onExit()  { keys_.reset(); ... }
//
// Registering again replaces what it held. It holds a reference to the
// listener, so the listener lives at least as long as its registration.
#pragma once

#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class ScopedListener {
public:
    ScopedListener() = default;
    ~ScopedListener() { reset(); }
    ScopedListener(const ScopedListener&) = delete;
    ScopedListener& operator=(const ScopedListener&) = delete;

    // Served in the scene graph's order, front-most node first.
    void sceneGraph(lv::EventListener* listener, lv::Node* node);
    // Served at a fixed priority (below zero: ahead of the scene graph);
    // with an owner, only while the owner is in the running scene.
    void fixed(lv::EventListener* listener, int priority, lv::Node* owner = nullptr);
    // Removes the listener from the dispatcher (nothing when none is held).
    void reset();

    lv::EventListener* get() const { return listener_.get(); }
    explicit operator bool() const { return static_cast<bool>(listener_); }

private:
    lv::RefPtr<lv::EventListener> listener_;
};
