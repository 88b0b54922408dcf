// Numbers on the result screens, one picture per character: the white
// digits "ingame/num%c.png" and the best-value digits "ingame/bnum%c.png".
//
//   ResultDigits::addRow(layer, "196", ResultDigits::kWhite, {265, 285}, 25, 3);
//   ResultClock c = ResultDigits::splitTime(65.37f);     // 1, 5, 37
//
// The layout rules (where each character of a clear time goes) are plain
// functions so that they are checked without a screen.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"

struct ResultClock {
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

namespace ResultDigits {

// The two digit sets.
enum DigitSet { kWhite, kBest };
// At most this many characters of a number are drawn.
constexpr std::size_t kMaxCharacters = 10;

// Minutes, seconds and hundredths of a time in float seconds: the whole
// seconds truncated, the hundredths the fraction (in double precision) x 100
// truncated. Zero, negative and non-finite times read as 0:00.00; times
// beyond 9999 minutes stop there.
ResultClock splitTime(float seconds);

// The picture of one character in a digit set.
std::string picture(DigitSet digitSet, char c);

// One sprite per character of `text` (at most kMaxCharacters), the first at
// `start` and each next one `step` further right, added to `parent` at `z`.
std::vector<lv::Sprite*> addRow(lv::Node* parent, const std::string& text, DigitSet digitSet, lv::Vec2 start,
                                float step, int z);

// The same, right-aligned: the last character at `last`, each earlier one
// `step` further left.
std::vector<lv::Sprite*> addRowRightAligned(lv::Node* parent, const std::string& text, DigitSet digitSet, lv::Vec2 last,
                                            float step, int z);

// The minutes and seconds texts of a stage clear time in whole seconds:
// 99:59 from 6000 s on.
std::pair<std::string, std::string> stageClockTexts(int seconds);

}  // namespace ResultDigits
