#include "engine/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace lv {

namespace {
// Every create() here returns through this, so the new action has had autorelease() called on it.
template <class T>
T* pooled(T* a) {
    a->autorelease();
    return a;
}

// Rounds to the nearest step: from 0 to 255 at t = 0.5 gives 127.5, stored as 128. There is no
// clamp, so t must stay within 0 and 1 for the result to be sure to fit.
uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}

// Clamps before narrowing: 300 becomes 255 and -20 becomes 0 instead of wrapping round.
uint8_t clamp8(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

// --- Move -------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return pooled(new MoveBy(duration, delta)); }
void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return create(duration_, -delta_); }

MoveTo* MoveTo::create(float duration, const Vec2& position) { return pooled(new MoveTo(duration, position)); }
void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    if (!target_) return;
    // The end is placed exactly, not by interpolation.
    target_->setPosition(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}
MoveTo* MoveTo::clone() const { return create(duration_, end_); }

// --- Rotate -----------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) { return pooled(new RotateTo(duration, degrees)); }
void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(t >= 1 ? end_ : start_ + delta_ * t);
}
RotateTo* RotateTo::clone() const { return create(duration_, end_); }

RotateBy* RotateBy::create(float duration, float degrees) { return pooled(new RotateBy(duration, degrees)); }
void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}
RotateBy* RotateBy::clone() const { return create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return create(duration_, -delta_); }

// --- Scale ------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return pooled(new ScaleTo(duration, sx, sy)); }
void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}
ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

ScaleBy* ScaleBy::create(float duration, float fx, float fy) { return pooled(new ScaleBy(duration, fx, fy)); }
void ScaleBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleBy::update(float t) {
    if (target_) target_->setScale(startX_ * (1 + (fx_ - 1) * t), startY_ * (1 + (fy_ - 1) * t));
}
ScaleBy* ScaleBy::clone() const { return create(duration_, fx_, fy_); }
ScaleBy* ScaleBy::reverse() const { return create(duration_, fx_ != 0 ? 1 / fx_ : 0, fy_ != 0 ? 1 / fy_ : 0); }

// --- Fade -------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return pooled(new FadeTo(duration, opacity)); }
void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(start_, end_, t));
}
FadeTo* FadeTo::clone() const { return create(duration_, end_); }

FadeIn* FadeIn::create(float duration) { return pooled(new FadeIn(duration)); }
FadeIn* FadeIn::clone() const { return create(duration_); }
// Reverses to a fade-out of the same length, whatever the opacity was before.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float duration) { return pooled(new FadeOut(duration)); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// --- Tint -------------------------------------------------------------------

TintTo* TintTo::create(float duration, const Color3B& color) { return pooled(new TintTo(duration, color)); }
void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor({lerp8(start_.r, end_.r, t), lerp8(start_.g, end_.g, t), lerp8(start_.b, end_.b, t)});
}
TintTo* TintTo::clone() const { return create(duration_, end_); }

TintBy* TintBy::create(float duration, int dr, int dg, int db) { return pooled(new TintBy(duration, dr, dg, db)); }
void TintBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getColor();
}
void TintBy::update(float t) {
    if (target_)
        target_->setColor({clamp8(start_.r + dr_ * t), clamp8(start_.g + dg_ * t), clamp8(start_.b + db_ * t)});
}
TintBy* TintBy::clone() const { return create(duration_, dr_, dg_, db_); }
TintBy* TintBy::reverse() const { return create(duration_, -dr_, -dg_, -db_); }

// --- Delay ------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return pooled(new DelayTime(duration)); }
DelayTime* DelayTime::clone() const { return create(duration_); }
// Waiting has no direction, so the reverse is the same delay.
DelayTime* DelayTime::reverse() const { return create(duration_); }

}  // namespace lv
