// The basic timed actions: move, rotate, scale, fade, tint and delay.
// "To" actions go to an absolute value from wherever the node is when the
// action starts; "By" actions add a change and can be reversed.
//
//   sprite->runAction(lv::MoveTo::create(0.1f, cellCentre));
//   pad->runAction(lv::FadeTo::create(0.1f, 102));
//   star->runAction(lv::ScaleTo::create(0.4f, 0.13f));
//   figure->runAction(lv::RotateTo::create(0.05f, 90));   // clockwise degrees
#pragma once

#include <cstdint>

#include "engine/Action.h"
#include "engine/Types.h"

namespace lv {

// Moves the node by a fixed offset. The constructor and fields are protected, where MoveTo keeps
// its own private, so a subclass can build on the same start and delta.
class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // The return type is narrowed to the concrete class, here and in the other actions, so a
    // caller that copies a MoveBy gets a MoveBy without a cast.
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    MoveBy(float duration, const Vec2& delta) : IntervalAction(duration), delta_(delta) {}
    // delta_ is known from construction; start_ depends on the target and means nothing until the
    // action has started. From (10, 20), a delta of (5, -5) ends at (15, 15).
    Vec2 delta_, start_;
};

// Only the destination is fixed at construction. The distance depends on where the node stands at
// the start, so the same duration can give different speeds.
class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
    // A destination does not tell where the node came from, so there is nothing to build a reverse
    // from. Code that reverses actions must be ready for nullptr from this and from the other
    // actions that return it.
    MoveTo* reverse() const override { return nullptr; }

private:
    MoveTo(float duration, const Vec2& end) : IntervalAction(duration), end_(end) {}
    Vec2 end_, start_;
};

// Clockwise degrees. RotateTo turns the short way round.
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }

private:
    RotateTo(float duration, float degrees) : IntervalAction(duration), end_(degrees) {}
    // The turn is kept apart from the target angle because the short way depends on the starting
    // angle: from 350 to 10 it is 20 degrees clockwise, not 340 back.
    float end_, start_ = 0, delta_ = 0;
};

// Holds an amount of turn instead of a final angle, which is why it has a reverse and RotateTo has
// none.
class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    RotateBy(float duration, float degrees) : IntervalAction(duration), delta_(degrees) {}
    float delta_, start_ = 0;
};

class ScaleTo : public IntervalAction {
public:
    // One scale serves both axes by way of the overload below.
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }

private:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), endX_(sx), endY_(sy) {}
    // The starting scales of 1 are initial values only; the real ones belong to the node the
    // action is started on.
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public IntervalAction {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float fx, float fy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

private:
    ScaleBy(float duration, float fx, float fy) : IntervalAction(duration), fx_(fx), fy_(fy) {}
    // The axes are independent: a node at scale 0.5 with factor 3 ends at 1.5, while a factor of 1
    // leaves its axis unchanged.
    float fx_, fy_, startX_ = 1, startY_ = 1;
};

// Also the base of FadeIn and FadeOut, which differ from it only in a fixed end opacity and in
// having a reverse.
class FadeTo : public IntervalAction {
public:
    // The opacity is one byte, so a larger number wraps before it gets here: 300 arrives as 44.
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }

protected:
    FadeTo(float duration, uint8_t opacity) : IntervalAction(duration), end_(opacity) {}
    uint8_t end_;
    uint8_t start_ = 255;
};

// To opacity 255; the reverse is a FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    // Returns the common base because a FadeOut is not a FadeIn; FadeTo is the narrowest type that
    // fits both.
    FadeTo* reverse() const override;

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// To opacity 0; the reverse is a FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public IntervalAction {
public:
    static TintTo* create(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }

private:
    TintTo(float duration, const Color3B& c) : IntervalAction(duration), end_(c) {}
    Color3B end_, start_;
};

// Adds (dr, dg, db) to the tint, each channel clamped to 0..255.
class TintBy : public IntervalAction {
public:
    static TintBy* create(float duration, int dr, int dg, int db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

private:
    TintBy(float duration, int dr, int dg, int db) : IntervalAction(duration), dr_(dr), dg_(dg), db_(db) {}
    int dr_, dg_, db_;
    Color3B start_;
};

// Waits; in a sequence it spaces the actions around it.
class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);
    // A wait changes nothing on the node; its whole effect is the duration held by the base class.
    void update(float t) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

private:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
};

}  // namespace lv
