// Delivers touches and keys to listeners in priority order:
//
//   1. fixed priorities below zero, lowest first (popups use -1, -2, ... so
//      the newest popup is served first);
//   2. scene-graph listeners, front-most node first (the reverse of the draw
//      order), only for nodes in the running scene;
//   3. fixed priorities above zero, lowest first.
//
// Equal priorities (or the same node) go in the order of registration. An
// event stopped by a listener goes no further. Listeners may be added or
// removed while an event is being delivered: removed ones are not called
// again, added ones first hear the next event. A listener's node is kept
// alive while its callback runs, so a popup may close (and free) itself from
// its own hook and still finish that hook.
//
//   auto& d = lv::Director::instance().getEventDispatcher();
//   d.addFixedListener(keys, -1);
//   d.addSceneGraphListener(touch, this);
//   d.removeListener(keys);            // in onExit
//
// The dispatcher retains its listeners. A node's listeners (scene-graph
// ones, and fixed ones it owns) are removed when the node is cleaned up or
// destroyed. Registering a registered listener again moves it.
#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/EventListener.h"

namespace lv {

class EventDispatcher {
public:
    ~EventDispatcher();
    void addSceneGraphListener(EventListener* listener, Node* node);
    // priority must not be 0 (that place belongs to the scene graph; 0 is
    // served as 1). With an owner, the listener hears nothing while the owner
    // is not in the running scene and goes when the owner is cleaned up or
    // destroyed, so a popup's key listener cannot outlive the popup.
    void addFixedListener(EventListener* listener, int priority, Node* owner = nullptr);
    void removeListener(EventListener* listener);
    void removeListenersForNode(const Node* node);
    void removeAllListeners();
    bool hasListener(const EventListener* listener) const;
    std::size_t listenerCount() const { return listeners_.size(); }

    // Delivers the event; for touches, began claims and swallowing as
    // described in EventListener.h.
    void dispatch(TouchEvent& event);
    void dispatch(KeyEvent& event);
    void dispatch(WheelEvent& event);

    // The listeners of a kind in the order they would be served now.
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind) const;

private:
    void add(EventListener* listener);
    void deliver(TouchEvent& event);
    void forgetClaims(const std::vector<Touch*>& touches);
    static bool active(const EventListener* listener);
    std::vector<EventListener*> listeners_;  // retained, in registration order
    unsigned long nextOrder_ = 0;
};

}  // namespace lv
