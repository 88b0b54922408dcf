#include "game/play/TimeAttack.h"

#include <cmath>
#include <cstdio>

namespace TimeAttack {

namespace {

// A clock that is no finite, non-negative number reads as zero.
float shown(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

}  // namespace

std::string minutesSeconds(float seconds) {
    const long s = long(shown(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
    return text;
}

std::string hundredths(float seconds) {
    const int h = int(std::floor(std::fmod(shown(seconds), 1.0f) * 100.0f));
    char text[8];
    std::snprintf(text, sizeof text, ".%02d", h < 0 ? 0 : h > 99 ? 99 : h);
    return text;
}

}  // namespace TimeAttack
