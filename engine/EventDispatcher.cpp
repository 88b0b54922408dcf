#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace lv {

EventDispatcher::~EventDispatcher() { removeAllListeners(); }

void EventDispatcher::add(EventListener* listener) {
    listener->registered_ = true;
    // A fresh number on every registration puts a re-added listener behind its equals.
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void EventDispatcher::addSceneGraphListener(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    // When the listener is already registered, removeListener() gives up the dispatcher's retain,
    // possibly the last one; this reference keeps the object alive until it is retained again.
    RefPtr<EventListener> keep(listener);
    removeListener(listener);
    listener->retain();
    listener->sceneGraph_ = true;
    listener->node_ = node;
    listener->priority_ = 0;
    add(listener);
}

void EventDispatcher::addFixedListener(EventListener* listener, int priority, Node* owner) {
    if (!listener) return;
    RefPtr<EventListener> keep(listener);
    removeListener(listener);
    listener->retain();
    listener->sceneGraph_ = false;
    listener->node_ = owner;
    listener->priority_ = priority == 0 ? 1 : priority;
    add(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    // Snapshots of a delivery under way still contain the listener; clearing the flag makes
    // active() skip it there.
    listener->registered_ = false;
    // Without this, a listener registered again during a touch would go on receiving a touch it
    // claimed in its earlier registration.
    if (auto* t = dynamic_cast<TouchListener*>(listener)) t->claimed_.clear();
    // Comes last because it may destroy the listener.
    listener->release();
}

void EventDispatcher::removeListenersForNode(const Node* node) {
    if (!node) return;
    // Collected first, since removeListener() erases from the list being walked. The node is only
    // compared, never dereferenced.
    std::vector<EventListener*> gone;
    for (auto* l : listeners_)
        if (l->node_ == node) gone.push_back(l);
    for (auto* l : gone) removeListener(l);
}

void EventDispatcher::removeAllListeners() {
    while (!listeners_.empty()) removeListener(listeners_.back());
}

bool EventDispatcher::hasListener(const EventListener* listener) const {
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

// Evaluated at the listener's turn, so an earlier callback that disables it, removes it or pauses
// its node takes effect within the same event. A fixed listener without an owner depends on its
// own flags alone.
bool EventDispatcher::active(const EventListener* l) {
    if (!l->registered_ || !l->enabled_) return false;
    if (!l->node_) return true;
    return l->node_->isRunning() && !l->node_->isPaused();
}

std::vector<EventListener*> EventDispatcher::orderedListeners(EventListener::Kind kind) const {
    std::vector<EventListener*> negative, graph, positive;
    for (auto* l : listeners_) {
        if (l->kind_ != kind) continue;
        if (l->sceneGraph_)
            graph.push_back(l);
        else
            (l->priority_ < 0 ? negative : positive).push_back(l);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->priority_ != b->priority_ ? a->priority_ < b->priority_ : a->order_ < b->order_;
    };
    std::sort(negative.begin(), negative.end(), byPriority);
    std::sort(positive.begin(), positive.end(), byPriority);

    if (!graph.empty()) {
        // Rank the listeners' nodes by where they are drawn in the running
        // scene; nodes outside it are left out (they hear nothing anyway).
        std::unordered_set<const Node*> wanted;
        for (auto* l : graph) wanted.insert(l->node_);
        std::unordered_map<const Node*, std::size_t> rank;
        std::size_t counter = 0;
        auto visit = [&](auto&& self, const Node* n) -> void {
            const auto& kids = n->getChildren();
            std::size_t i = 0;
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) self(self, kids[i]);
            if (wanted.count(n)) rank[n] = counter;
            ++counter;
            for (; i < kids.size(); ++i) self(self, kids[i]);
        };
        if (const Scene* scene = Director::instance().getRunningScene()) visit(visit, scene);
        graph.erase(
            std::remove_if(graph.begin(), graph.end(), [&](const EventListener* l) { return !rank.count(l->node_); }),
            graph.end());
        // Front-most first: the reverse of the draw order.
        std::sort(graph.begin(), graph.end(), [&](const EventListener* a, const EventListener* b) {
            std::size_t ra = rank[a->node_], rb = rank[b->node_];
            return ra != rb ? ra > rb : a->order_ < b->order_;
        });
    }
    std::vector<EventListener*> out;
    out.reserve(negative.size() + graph.size() + positive.size());
    out.insert(out.end(), negative.begin(), negative.end());
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), positive.begin(), positive.end());
    return out;
}

void EventDispatcher::forgetClaims(const std::vector<Touch*>& touches) {
    for (auto* l : listeners_) {
        if (l->kind_ != EventListener::Kind::Touch) continue;
        auto& claimed = static_cast<TouchListener*>(l)->claimed_;
        for (const Touch* t : touches)
            claimed.erase(std::remove(claimed.begin(), claimed.end(), t->getId()), claimed.end());
    }
}

void EventDispatcher::dispatch(TouchEvent& event) {
    using Phase = TouchEvent::Phase;
    const Phase phase = event.getPhase();
    // A claim lasts exactly as long as its touch, even when a listener stops
    // the touch's end before every claimer has heard it.
    if (phase == Phase::Began) forgetClaims(event.getTouches());
    deliver(event);
    // deliver() passes over inactive listeners without touching their claims, so those are cleared
    // here too.
    if (phase == Phase::Ended || phase == Phase::Cancelled) forgetClaims(event.getTouches());
}

void EventDispatcher::deliver(TouchEvent& event) {
    using Phase = TouchEvent::Phase;
    const Phase phase = event.getPhase();
    // Holding references keeps listeners removed during delivery alive
    // until it is over.
    auto hold = [](std::vector<EventListener*> v) { return std::vector<RefPtr<EventListener>>(v.begin(), v.end()); };
    const auto single = hold(orderedListeners(EventListener::Kind::Touch));
    const auto all = hold(orderedListeners(EventListener::Kind::AllTouches));

    std::vector<Touch*> unswallowed;
    for (Touch* touch : event.getTouches()) {
        const int id = touch->getId();
        bool swallowed = false;
        for (const auto& ref : single) {
            auto* l = static_cast<TouchListener*>(ref.get());
            auto claim = std::find(l->claimed_.begin(), l->claimed_.end(), id);
            const bool claimed = claim != l->claimed_.end();
            if (!active(l)) continue;
            event.setCurrentTarget(l->sceneGraph_ ? l->node_ : nullptr);
            RefPtr<Node> keepNode(l->node_);
            bool served = false;
            if (phase == Phase::Began) {
                if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                    if (!claimed) l->claimed_.push_back(id);
                    served = true;
                }
            } else if (claimed) {
                served = true;
                if (phase == Phase::Ended || phase == Phase::Cancelled) l->claimed_.erase(claim);
                if (phase == Phase::Moved && l->onTouchMoved) l->onTouchMoved(touch, &event);
                if (phase == Phase::Ended && l->onTouchEnded) l->onTouchEnded(touch, &event);
                if (phase == Phase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(touch, &event);
            }
            if (event.isStopped()) return;
            if (served && l->swallow_) {
                swallowed = true;
                break;
            }
        }
        if (!swallowed) unswallowed.push_back(touch);
    }
    if (unswallowed.empty()) return;
    for (const auto& ref : all) {
        auto* l = static_cast<AllTouchesListener*>(ref.get());
        if (!active(l)) continue;
        event.setCurrentTarget(l->sceneGraph_ ? l->node_ : nullptr);
        RefPtr<Node> keepNode(l->node_);
        const AllTouchesListener::Callback* cb = nullptr;
        switch (phase) {
        case Phase::Began: cb = &l->onTouchesBegan; break;
        case Phase::Moved: cb = &l->onTouchesMoved; break;
        case Phase::Ended: cb = &l->onTouchesEnded; break;
        case Phase::Cancelled: cb = &l->onTouchesCancelled; break;
        }
        if (*cb) (*cb)(unswallowed, &event);
        if (event.isStopped()) return;
    }
}

void EventDispatcher::dispatch(KeyEvent& event) {
    const auto ordered = orderedListeners(EventListener::Kind::Keyboard);
    const std::vector<RefPtr<EventListener>> held(ordered.begin(), ordered.end());
    for (const auto& ref : held) {
        auto* l = static_cast<KeyboardListener*>(ref.get());
        if (!active(l)) continue;
        event.setCurrentTarget(l->sceneGraph_ ? l->node_ : nullptr);
        RefPtr<Node> keepNode(l->node_);
        // Binds to the listener's own callback without copying it; the held reference keeps it
        // valid during the call.
        const auto& cb = event.isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (cb) cb(event.getKeyCode(), &event);
        if (event.isStopped()) return;
    }
}

// Nothing here compares the pointer's position with a node, so a callback that cares must check
// the event's location itself.
void EventDispatcher::dispatch(WheelEvent& event) {
    const auto ordered = orderedListeners(EventListener::Kind::Wheel);
    const std::vector<RefPtr<EventListener>> held(ordered.begin(), ordered.end());
    for (const auto& ref : held) {
        auto* l = static_cast<WheelListener*>(ref.get());
        if (!active(l)) continue;
        event.setCurrentTarget(l->sceneGraph_ ? l->node_ : nullptr);
        RefPtr<Node> keepNode(l->node_);
        if (l->onWheel) l->onWheel(&event);
        if (event.isStopped()) return;
    }
}

}  // namespace lv
