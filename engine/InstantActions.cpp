#include "engine/InstantActions.h"

#include "engine/Node.h"

namespace lv {

namespace {
// Returns the same pointer after autorelease(), so each create() is a single expression.
template <class T>
T* pooled(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> fn) { return pooled(new CallFunc(std::move(fn))); }
CallFunc* CallFunc::clone() const { return create(fn_); }
// An empty function is skipped; calling it would throw std::bad_function_call.
void CallFunc::execute() {
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return pooled(new CallFuncN(std::move(fn))); }
CallFuncN* CallFuncN::clone() const { return create(fn_); }
void CallFuncN::execute() {
    if (fn_) fn_(target_);
}

Show* Show::create() { return pooled(new Show()); }
// Show and Hide are each other's reverse.
InstantAction* Show::reverse() const { return Hide::create(); }
void Show::execute() { target_->setVisible(true); }

Hide* Hide::create() { return pooled(new Hide()); }
InstantAction* Hide::reverse() const { return Show::create(); }
void Hide::execute() { target_->setVisible(false); }

Place* Place::create(const Vec2& position) { return pooled(new Place(position)); }
void Place::execute() { target_->setPosition(position_); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return pooled(new RemoveSelf(cleanup)); }
void RemoveSelf::execute() { target_->removeFromParent(cleanup_); }

}  // namespace lv
