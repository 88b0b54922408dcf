// StageClock: the clock of a stage game, which counts whole seconds against
// the level band's limit, and the grade of a clear.
//
//   StageClock clock;
//   clock.start();                       // counts from the next frame on
//   clock.add(dt);
//   while (clock.takeSecond()) ...second clock.seconds() has passed...
//   int g = StageClock::grade(band, clock.seconds(), true);   // 2, 1 or 0
//
// A second passes when the summed frame time reaches it (within a
// microsecond), and a long frame may hold several.
#pragma once

#include "game/maze/LevelBand.h"

class StageClock {
public:
    // The alarm rings at this share of the limit.
    static constexpr float kAlarmShare = 0.88f;

    // The grade of a stage game: stars minus one (2, 1, 0), -1 when lost. In
    // single precision, as the marks are placed: 0.22 x 96 = 21.12, so a
    // clear in second 21 still earns three stars.
    static int grade(const LevelBand& band, int elapsedSeconds, bool win);
    // The second at which the alarm rings, and those at which the third and
    // the second star are lost.
    static int alarmSecond(const LevelBand& band);
    static int threeStarSecond(const LevelBand& band);
    static int twoStarSecond(const LevelBand& band);

    void start();
    void add(float dt);
    // True, counting it, when a whole second is due.
    bool takeSecond();

    int seconds() const { return seconds_; }
    // The whole seconds and the time since the last of them.
    double exactSeconds() const { return double(seconds_) + pending_; }

private:
    int seconds_ = 0;
    double pending_ = 0.0;
};
