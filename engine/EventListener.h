// Listeners: call-backs registered with the event dispatcher
// (EventDispatcher.h) for touches or keys.
//
//   auto* touch = lv::TouchListener::create();       // one touch at a time
//   touch->setSwallowTouches(true);
//   touch->onTouchBegan = [this](lv::Touch* t, lv::Event*) { return hit(t); };
//   touch->onTouchEnded = [this](lv::Touch* t, lv::Event*) { release(t); };
//   dispatcher.addSceneGraphListener(touch, this);
//
// TouchListener: onTouchBegan decides whether the listener claims the touch;
// only a claiming listener receives that touch's moved, ended and cancelled
// calls, and a swallowing claimer hides the touch from every listener after
// it. AllTouchesListener receives every touch not swallowed, as a vector.
// A disabled listener receives nothing. WheelListener hears the mouse wheel,
// in the same order as keys.
#pragma once

#include <functional>
#include <vector>

#include "engine/Event.h"
#include "engine/KeyCode.h"
#include "engine/Ref.h"

namespace lv {

class Node;

class EventListener : public Ref {
public:
    enum class Kind { Touch, AllTouches, Keyboard, Wheel };
    Kind getKind() const { return kind_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The node of a scene-graph listener, or the owner given with a fixed
    // priority (nullptr when none).
    Node* getNode() const { return node_; }
    bool isSceneGraph() const { return sceneGraph_; }
    int getFixedPriority() const { return priority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    bool sceneGraph_ = false;
    Node* node_ = nullptr;
    int priority_ = 0;
    unsigned long order_ = 0;
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool on) { swallow_ = on; }
    bool isSwallowTouches() const { return swallow_; }
    // Touches this listener has claimed and not yet seen end.
    const std::vector<int>& getClaimedTouches() const { return claimed_; }

private:
    friend class EventDispatcher;
    TouchListener() : EventListener(Kind::Touch) {}
    bool swallow_ = false;
    std::vector<int> claimed_;
};

class AllTouchesListener : public EventListener {
public:
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    static AllTouchesListener* create();
    Callback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

private:
    AllTouchesListener() : EventListener(Kind::AllTouches) {}
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    KeyboardListener() : EventListener(Kind::Keyboard) {}
};

class WheelListener : public EventListener {
public:
    static WheelListener* create();
    std::function<void(WheelEvent*)> onWheel;

private:
    WheelListener() : EventListener(Kind::Wheel) {}
};

}  // namespace lv
