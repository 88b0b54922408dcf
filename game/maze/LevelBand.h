// LevelBand: the values that a maze level number selects: the grid size and
// how it is drawn, the run speed, the dark-mode move-limit factor, and the
// stage clock with its star ratios. The play scene and the level tool both
// read them from levelBand(level).
#pragma once

#include <string>

struct LevelBand {
    int firstLevel = 1;
    int lastLevel = 10;  // 0 for the open top band
    int cellsAcross = 10;
    int cellsUp = 13;
    int cellSize = 47;
    int mazeOrigin = 5;  // x = y, bottom-left corner in design units
    int wallThickness = 8;
    float moveLimitFactor = 1.7f;
    float secondsPerCell = 0.1f;
    int stageTimeLimit = 80;
    float threeStarRatio = 0.24f;
    float twoStarRatio = 0.5f;

    int cellCount() const { return cellsAcross * cellsUp; }
    // Seconds below which a clear earns three stars, in single precision as
    // the stage grade computes it.
    float threeStarSeconds() const { return threeStarRatio * float(stageTimeLimit); }
    // "1-10", ..., "501-1000" (the top band shown up to the last shipped level).
    std::string name() const;
};

// Number of bands and the band of each index, lowest levels first.
constexpr int kLevelBandCount = 8;
const LevelBand& levelBandAt(int index);
// The band of a maze level; levels below 1 fall in the first band.
const LevelBand& levelBand(int level);
int levelBandIndex(int level);

// Shipped stage levels run from 1 to this.
constexpr int kShippedLevels = 1000;
