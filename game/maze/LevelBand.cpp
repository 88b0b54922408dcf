#include "game/maze/LevelBand.h"

#include <array>

namespace {

// Rows must rise without gaps, since the search never looks at firstLevel. Level 150 passes over
// the rows ending at 10, 30, 50, 70 and 100 and stops at index 5.
const std::array<LevelBand, kLevelBandCount> kBands = {{
    {1, 10, 10, 13, 47, 5, 8, 1.7f, 0.1f, 80, 0.24f, 0.5f},
    {11, 30, 13, 17, 36, 6, 6, 1.7f, 0.1f, 80, 0.21f, 0.5f},
    {31, 50, 14, 19, 33, 10, 6, 1.7f, 0.1f, 80, 0.25f, 0.5f},
    {51, 70, 15, 20, 32, 0, 6, 1.7f, 0.1f, 96, 0.22f, 0.5f},
    {71, 100, 18, 24, 26, 5, 4, 1.7f, 0.08f, 104, 0.24f, 0.5f},
    {101, 200, 22, 29, 22, 0, 2, 1.7f, 0.08f, 120, 0.3f, 0.6f},
    {201, 500, 30, 40, 16, 0, 2, 1.65f, 0.07f, 150, 0.48f, 0.6f},
    {501, 0, 37, 49, 13, 0, 2, 1.65f, 0.05f, 180, 0.78f, 0.88f},
}};

}  // namespace

std::string LevelBand::name() const {
    int last = lastLevel > 0 ? lastLevel : kShippedLevels;
    return std::to_string(firstLevel) + "-" + std::to_string(last);
}

const LevelBand& levelBandAt(int index) {
    if (index < 0) index = 0;
    if (index >= kLevelBandCount) index = kLevelBandCount - 1;
    return kBands[index];
}

int levelBandIndex(int level) {
    for (int i = 0; i < kLevelBandCount - 1; ++i) {
        if (level <= kBands[i].lastLevel) {
            return i;
        }
    }
    return kLevelBandCount - 1;
}

const LevelBand& levelBand(int level) { return kBands[levelBandIndex(level)]; }
