// DarkStages: which maze level each of the 600 dark stages is played on.
// The game starts a dark stage on its level; the level check makes sure
// every one of those mazes can be cleared within its move limit.
//
//   int level = darkStageLevel(5);   // the maze of dark stage 5
#pragma once

#include <array>

constexpr int kDarkStages = 600;

// Entry k - 1 is the maze level of dark stage k.
constexpr std::array<int, kDarkStages> makeDarkStageLevels() {
    std::array<int, kDarkStages> t{};
    constexpr int first20[20] = {12, 14, 16, 18, 20, 32, 34, 36, 38, 40, 52, 54, 56, 58, 60, 72, 74, 76, 78, 80};
    for (int k = 1; k <= 20; ++k) t[k - 1] = first20[k - 1];
    for (int k = 21; k <= 50; ++k) t[k - 1] = 100 + 2 * (k - 20);
    for (int k = 51; k <= 100; ++k) t[k - 1] = 200 + 2 * (k - 50);
    for (int k = 101; k <= 300; ++k) t[k - 1] = 500 + 2 * (k - 100);
    for (int k = 301; k <= 500; ++k) t[k - 1] = 499 + 2 * (k - 300);
    // Stages 501 .. 600 in blocks of ten: the even levels of the block's ten,
    // then the odd ones.
    for (int m = 0; m < 10; ++m) {
        int b = 901 + 10 * m;
        for (int i = 0; i < 5; ++i) {
            t[500 + 10 * m + i] = b + 2 * i;
            t[500 + 10 * m + 5 + i] = b + 1 + 2 * i;
        }
    }
    // The shipped table repeats stage 580's level at stage 590; players'
    // dark-mode records are keyed by stage, so the repeat stays.
    t[589] = 980;
    return t;
}

inline constexpr std::array<int, kDarkStages> kDarkStageLevels = makeDarkStageLevels();
