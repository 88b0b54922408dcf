// StageTimerHud: the stage clock on the play scene's header: a bar that
// drains over the time limit, the clock icon that beats once the alarm
// rings, and the three star marks that go dark as their time passes.
//
//   timer_ = std::make_unique<StageTimerHud>(scene, band);
//   timer_->startBar();            // the clock starts
//   timer_->loseMark(2);           // the rules' StarLost
//   timer_->ringAlarm();
//
// Its nodes are the scene's children; the scene owns this object.
#pragma once

#include <array>

#include "engine/Node.h"
#include "engine/ProgressBar.h"
#include "engine/Sprite.h"
#include "game/maze/LevelBand.h"

class StageTimerHud {
public:
    StageTimerHud(lv::Node* scene, const LevelBand& band);

    // From where the bar stands to empty over the time limit.
    void startBar();
    // A continued game: the bar full again, every mark lit; startBar follows.
    void refill();
    // The game is over: the bar stands still; at the limit the icon too.
    void stop();
    void stopAlarm();
    void loseMark(int index);
    void ringAlarm();

    lv::ProgressBar* getTimeBar() const { return timeBar_; }
    lv::Sprite* getClockIcon() const { return clockIcon_; }
    lv::Sprite* getStarMark(int i) const { return i >= 0 && i < 3 ? marks_[std::size_t(i)] : nullptr; }

    // The marks' centres moved apart as little as keeps `gap` between any
    // two neighbours; the mark at the bar's left end (index 0) stays.
    static constexpr float kMarkGap = 2;
    static std::array<float, 3> separateMarks(std::array<float, 3> x, const std::array<float, 3>& widths, float gap);

private:
    float limit_ = 80;
    lv::Sprite* clockIcon_ = nullptr;
    lv::ProgressBar* timeBar_ = nullptr;
    std::array<lv::Sprite*, 3> marks_{};
};
