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
// again, added ones first hear the next event.
//
//   auto& d = lv::Director::instance().getEventDispatcher();
//   d.addFixedListener(keys, -1);
//   d.addSceneGraphListener(touch, this);
//   d.removeListener(keys);            // in onExit
//
// The dispatcher retains its listeners. A node's scene-graph listeners are
// removed when the node is cleaned up or destroyed.
#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/EventListener.h"

namespace lv {

class EventDispatcher {
public:
    ~EventDispatcher();
    void addSceneGraphListener(EventListener* listener, Node* node);
    // priority must not be 0 (that place belongs to the scene graph).
    void addFixedListener(EventListener* listener, int priority);
    void removeListener(EventListener* listener);
    void removeListenersForNode(const Node* node);
    void removeAllListeners();
    bool hasListener(const EventListener* listener) const;
    std::size_t listenerCount() const { return listeners_.size(); }

    // Delivers the event; for touches, began claims and swallowing as
    // described in EventListener.h.
    void dispatch(TouchEvent& event);
    void dispatch(KeyEvent& event);

    // The listeners of a kind in the order they would be served now.
    std::vector<EventListener*> orderedListeners(EventListener::Kind kind) const;

private:
    void add(EventListener* listener);
    std::vector<EventListener*> listeners_;   // retained, in registration order
    unsigned long nextOrder_ = 0;
};

}  // namespace lv
