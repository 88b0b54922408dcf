// Actions that act at once: call-backs, show, hide, place and remove. They
// take no time of their own, so in a sequence they run on the frame where the
// action before them ends.
//
//   lv::CallFunc::create([this] { callback_afterMove(); });
//   lv::CallFuncN::create([this](lv::Node* n) { callback_removeSelf(n); });
//   lv::RemoveSelf::create();          // removeFromParent with cleanup
#pragma once

#include <functional>

#include "engine/Action.h"
#include "engine/Types.h"

namespace lv {

class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }

protected:
    void execute() override;

private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// A call-back that receives the node running the action.
class CallFuncN : public InstantAction {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }

protected:
    void execute() override;

private:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

class Show : public InstantAction {
public:
    static Show* create();
    Show* clone() const override { return create(); }
    InstantAction* reverse() const override;

protected:
    void execute() override;
    Show() = default;
};

class Hide : public InstantAction {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    InstantAction* reverse() const override;

protected:
    void execute() override;
    Hide() = default;
};

class Place : public InstantAction {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override { return create(position_); }
    Place* reverse() const override { return nullptr; }

protected:
    void execute() override;

private:
    explicit Place(const Vec2& p) : position_(p) {}
    Vec2 position_;
};

// Removes the node from its parent (with cleanup unless told otherwise).
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override { return create(cleanup_); }
    RemoveSelf* reverse() const override { return nullptr; }

protected:
    void execute() override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
    bool cleanup_;
};

}  // namespace lv
