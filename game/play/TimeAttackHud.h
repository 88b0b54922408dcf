// TimeAttackHud: the clock of a time-attack game on the play scene's header,
// minutes and seconds with the hundredths beside them, and the stored best
// time, each kept inside its pill (centred in the room beside the pill's
// picture or word, smaller if a long time would not fit).
//
//   clock_ = std::make_unique<TimeAttackHud>(scene);
//   clock_->show(rules.timeAttackClock());   // every frame the clock runs
//
// Its nodes are the scene's children; the scene owns this object.
#pragma once

#include "engine/Label.h"
#include "engine/Node.h"

class TimeAttackHud {
public:
    explicit TimeAttackHud(lv::Node* scene);
    void show(float seconds);

    lv::Label* getClockLabel() const { return clock_; }
    lv::Label* getClockFractionLabel() const { return fraction_; }

    // What of a pill the digits leave free: its picture (the clock) or its
    // word (BEST) at the left, its rounded end at the right.
    static constexpr float kClockPictureRoom = 52;
    static constexpr float kBestWordRoom = 64;
    static constexpr float kEndRoom = 12;

private:
    lv::Label* clock_ = nullptr;
    lv::Label* fraction_ = nullptr;
    float clockLeft_ = 0, clockRight_ = 0, clockY_ = 0;
};
