#include "game/rules/StageClock.h"

#include <algorithm>

#include "game/rules/StepTimeline.h"

int StageClock::grade(const LevelBand& band, int elapsedSeconds, bool win) {
    if (!win) return -1;
    const float t = float(elapsedSeconds);
    const float limit = float(band.stageTimeLimit);
    if (band.threeStarRatio * limit > t) return 2;
    if (band.twoStarRatio * limit > t) return 1;
    return 0;
}

int StageClock::alarmSecond(const LevelBand& band) { return int(float(band.stageTimeLimit) * kAlarmShare); }
int StageClock::threeStarSecond(const LevelBand& band) { return int(band.threeStarRatio * float(band.stageTimeLimit)); }
int StageClock::twoStarSecond(const LevelBand& band) { return int(band.twoStarRatio * float(band.stageTimeLimit)); }

void StageClock::start() {
    seconds_ = 0;
    pending_ = 0.0;
}

void StageClock::add(float dt) { pending_ += dt; }

bool StageClock::takeSecond() {
    if (pending_ + StepTimeline::kTimeEpsilon < 1.0) return false;
    pending_ = std::max(0.0, pending_ - 1.0);
    ++seconds_;
    return true;
}
