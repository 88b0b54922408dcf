// What listeners receive: touches (one finger each, in design units, y up)
// and key presses. Any listener may stop an event so that no listener after
// it sees it ("handled"):
//
//   keys->onKeyReleased = [this](lv::KeyCode k, lv::Event* e) {
//       e->stopPropagation();
//       if (k == lv::KeyCode::Back) close();
//   };
#pragma once

#include <vector>

#include "engine/KeyCode.h"
#include "engine/Types.h"

namespace lv {

class Node;

// One finger on the screen, from the touch's beginning to its end. The
// mouse is finger 0.
class Touch {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // Used by the director as the finger moves.
    Touch(int id, Vec2 at) : id_(id), location_(at), previous_(at), start_(at) {}
    void moveTo(Vec2 at) {
        previous_ = location_;
        location_ = at;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { Touch, Keyboard, Wheel };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // No listener after this one receives the event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being served (nullptr for fixed priorities).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class TouchEvent : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    TouchEvent(Phase phase, std::vector<Touch*> touches)
        : Event(Type::Touch), phase_(phase), touches_(std::move(touches)) {}
    Phase getPhase() const { return phase_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    Phase phase_;
    std::vector<Touch*> touches_;
};

class KeyEvent : public Event {
public:
    KeyEvent(KeyCode key, bool pressed) : Event(Type::Keyboard), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

// The mouse wheel turned while the pointer was at a design point; notches
// are positive rolled away from the player (towards what lies above).
class WheelEvent : public Event {
public:
    WheelEvent(Vec2 at, float notches) : Event(Type::Wheel), location_(at), notches_(notches) {}
    Vec2 getLocation() const { return location_; }
    float getNotches() const { return notches_; }

private:
    Vec2 location_;
    float notches_;
};

}  // namespace lv
