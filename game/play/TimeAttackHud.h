// TimeAttackHud: the clock of a time-attack game on the play scene's header,
// minutes and seconds with the hundredths beside them, and the stored best
// time.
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

private:
    lv::Label* clock_ = nullptr;
    lv::Label* fraction_ = nullptr;
};
