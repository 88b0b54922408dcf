#include "engine/SplineActions.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace lv {

Vec2 cardinalSplinePoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    float t2 = t * t, t3 = t2 * t;
    float s = (1 - tension) / 2;
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

CardinalSplineTo* CardinalSplineTo::create(float duration, std::vector<Vec2> points, float tension, bool closed) {
    if (points.empty()) return nullptr;
    auto* a = new CardinalSplineTo(duration, std::move(points), tension, closed);
    a->autorelease();
    return a;
}

CardinalSplineTo::CardinalSplineTo(float duration, std::vector<Vec2> points, float tension, bool closed)
    : IntervalAction(duration), points_(std::move(points)), tension_(tension), closed_(closed) {}

void CardinalSplineTo::startWithTarget(Node* target) { IntervalAction::startWithTarget(target); }

Vec2 CardinalSplineTo::pointAt(float t) const {
    const int n = static_cast<int>(points_.size());
    if (n == 1) return points_[0];
    const int segments = closed_ ? n : n - 1;
    int seg;
    float lt;
    if (t >= 1) {
        seg = segments - 1;
        lt = 1;
    } else {
        // With five open points there are 4 segments: t = 0.6 gives pos 2.4, hence seg 2 and lt
        // 0.4, between points 2 and 3.
        float pos = std::max(0.0f, t) * segments;
        seg = std::min(segments - 1, static_cast<int>(pos));
        lt = pos - seg;
    }
    auto at = [&](int i) {
        // Adding n keeps the index from going negative: with n = 4, -1 becomes 3.
        if (closed_) return points_[((i % n) + n) % n];
        return points_[std::clamp(i, 0, n - 1)];
    };
    return cardinalSplinePoint(at(seg - 1), at(seg), at(seg + 1), at(seg + 2), tension_, lt);
}

void CardinalSplineTo::place(const Vec2& p) { target_->setPosition(p); }

void CardinalSplineTo::update(float t) {
    if (target_) place(pointAt(t));
}

CardinalSplineTo* CardinalSplineTo::clone() const { return create(duration_, points_, tension_, closed_); }

CardinalSplineTo* CardinalSplineTo::reverse() const {
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    // A closed loop walked backwards still starts at the same point.
    if (closed_) std::rotate(r.begin(), r.end() - 1, r.end());
    return create(duration_, std::move(r), tension_, closed_);
}

CardinalSplineBy* CardinalSplineBy::create(float duration, std::vector<Vec2> points, float tension, bool closed) {
    if (points.empty()) return nullptr;
    auto* a = new CardinalSplineBy(duration, std::move(points), tension, closed);
    a->autorelease();
    return a;
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    start_ = target->getPosition();
}

void CardinalSplineBy::place(const Vec2& p) { target_->setPosition(start_ + p); }

CardinalSplineBy* CardinalSplineBy::clone() const { return create(duration_, points_, tension_, closed_); }

CardinalSplineBy* CardinalSplineBy::reverse() const {
    // Walk back from where the path ended: offsets relative to the last point
    // of an open path; a closed one ends at its first point.
    std::vector<Vec2> r(points_.rbegin(), points_.rend());
    if (closed_) std::rotate(r.begin(), r.end() - 1, r.end());
    Vec2 end = closed_ ? points_.front() : points_.back();
    // Open offsets 0, 10, 30 become 0, -20, -30, so the way back begins where the node stands.
    for (auto& p : r) p = p - end;
    return create(duration_, std::move(r), tension_, closed_);
}

}  // namespace lv
