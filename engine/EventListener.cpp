/*
 * Creates each kind of listener already autoreleased, so a caller must register or retain it to
 * keep it beyond the pool's next drain.
 */
#include "engine/EventListener.h"

namespace lv {

namespace {
template <class T>
T* pooled(T* l) {
    l->autorelease();
    return l;
}
}  // namespace

TouchListener* TouchListener::create() { return pooled(new TouchListener()); }
AllTouchesListener* AllTouchesListener::create() { return pooled(new AllTouchesListener()); }
KeyboardListener* KeyboardListener::create() { return pooled(new KeyboardListener()); }
WheelListener* WheelListener::create() { return pooled(new WheelListener()); }

}  // namespace lv
