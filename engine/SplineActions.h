// Moves along a cardinal spline through a list of points. tension 0 gives a
// Catmull-Rom curve; 1 gives straight segments. An open path runs from the
// first point to the last; a closed path also runs from the last point back to
// the first, with tangents that wrap round, so it loops smoothly.
//
//   std::vector<lv::Vec2> circle = ...;   // points of a small circle
//   button->runAction(lv::Repeat::create(
//       lv::CardinalSplineBy::create(0.9f, circle, 0, true), 11));
//
// CardinalSplineTo visits the points as given (design units of the parent);
// CardinalSplineBy takes them relative to where the node is when it starts.
// Every segment between two points gets an equal share of the duration.
#pragma once

#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace lv {

// The point on the cardinal spline segment from p1 to p2 at t in [0, 1].
Vec2 cardinalSplinePoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

class CardinalSplineTo : public IntervalAction {
public:
    static CardinalSplineTo* create(float duration, std::vector<Vec2> points, float tension, bool closed = false);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CardinalSplineTo* clone() const override;
    // The same path walked from the end to the start.
    CardinalSplineTo* reverse() const override;
    const std::vector<Vec2>& getPoints() const { return points_; }
    bool isClosed() const { return closed_; }

protected:
    CardinalSplineTo(float duration, std::vector<Vec2> points, float tension, bool closed);
    // Where the node goes at progress t, before any offset.
    Vec2 pointAt(float t) const;
    virtual void place(const Vec2& p);
    std::vector<Vec2> points_;
    float tension_;
    bool closed_;
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, std::vector<Vec2> points, float tension, bool closed = false);
    void startWithTarget(Node* target) override;
    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;

protected:
    void place(const Vec2& p) override;

private:
    using CardinalSplineTo::CardinalSplineTo;
    Vec2 start_;
};

}  // namespace lv
