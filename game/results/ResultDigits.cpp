#include "game/results/ResultDigits.h"

#include <cmath>
#include <cstdio>

namespace ResultDigits {

ResultClock splitTime(float t) {
    ResultClock c;
    // A best time comes back from the settings store, so it may be anything.
    if (!std::isfinite(t) || t <= 0) return c;
    // The cap also keeps the conversion to int below in range, which a huge float would overflow.
    constexpr double kLongest = 9999.0 * 60 + 59.99;
    double time = t > kLongest ? kLongest : static_cast<double>(t);
    int whole = static_cast<int>(time);
    c.minutes = whole / 60;
    c.seconds = whole % 60;
    c.hundredths = static_cast<int>((time - whole) * 100);
    return c;
}

std::string picture(DigitSet digitSet, char c) {
    char name[32];
    if (digitSet == kBest)
        std::snprintf(name, sizeof name, "ingame/bnum%c.png", c);
    else
        std::snprintf(name, sizeof name, "ingame/num%c.png", c);
    return name;
}

std::vector<lv::Sprite*> addRow(lv::Node* parent, const std::string& text, DigitSet digitSet, lv::Vec2 start,
                                float step, int z) {
    std::vector<lv::Sprite*> row;
    for (std::size_t i = 0; i < text.size() && i < kMaxCharacters; ++i) {
        auto* digit = lv::Sprite::create(picture(digitSet, text[i]));
        digit->setPosition(start.x + step * static_cast<float>(i), start.y);
        parent->addChild(digit, z);
        row.push_back(digit);
    }
    return row;
}

std::vector<lv::Sprite*> addRowRightAligned(lv::Node* parent, const std::string& text, DigitSet digitSet, lv::Vec2 last,
                                            float step, int z) {
    std::size_t n = text.size() < kMaxCharacters ? text.size() : kMaxCharacters;
    std::string shown = text.substr(text.size() - n);
    lv::Vec2 start{last.x - step * static_cast<float>(n ? n - 1 : 0), last.y};
    return addRow(parent, shown, digitSet, start, step, z);
}

std::pair<std::string, std::string> stageClockTexts(int t) {
    if (t < 0) t = 0;
    // 5999 still splits normally into "99" and "59"; 65 gives "1" and "05".
    if (t >= 6000) return {"99", "59"};
    char minutes[16], seconds[16];
    std::snprintf(minutes, sizeof minutes, "%d", t / 60);
    std::snprintf(seconds, sizeof seconds, "%02d", t % 60);
    return {minutes, seconds};
}

}  // namespace ResultDigits
