/*
 * Keeps the achievement table and answers questions about it by scanning it from the start.
 * achievementByCode goes through achievementIndexByCode, so the two cannot disagree about which
 * row a code names. The win-progress threshold is also read from its row, which leaves the table
 * as the single place to change a number.
 */
#include "game/progress/Achievements.h"

namespace {
using Q = AchievementQuantity;
}

// Codes run from 30 to 51 and resume at 109, so an index cannot be had by subtracting 30: code 51
// is at index 21, code 109 at 22. Too many rows fail to compile, but too few leave default rows
// with code 0 at the end, so kAchievementCount must change together with the rows.
const std::array<Achievement, kAchievementCount> kAchievements = {{
    {"achi_1stage", "achi_1stage_complete", 30, Q::ClearLevel, 1, "Clear stage 1"},
    {"achi_3stage", "achi_3stage_complete", 31, Q::ClearLevel, 3, "Clear stage 3"},
    {"achi_5stage", "achi_5stage_complete", 32, Q::ClearLevel, 5, "Clear stage 5"},
    {"achi_10stage", "achi_10stage_complete", 33, Q::ClearLevel, 10, "Clear stage 10"},
    {"achi_30stage", "achi_30stage_complete", 34, Q::ClearLevel, 30, "Clear stage 30"},
    {"achi_50stage", "achi_50stage_complete", 35, Q::ClearLevel, 50, "Clear stage 50"},
    {"achi_100stage", "achi_100stage_complete", 36, Q::ClearLevel, 100, "Clear stage 100"},
    {"achi_300stage", "achi_300stage_complete", 37, Q::ClearLevel, 300, "Clear stage 300"},
    {"achi_500stage", "achi_500stage_complete", 38, Q::ClearLevel, 500, "Clear stage 500"},
    {"achi_1000stage", "achi_1000stage_complete", 39, Q::ClearLevel, 1000, "Clear stage 1000"},
    {"achi_10star", "achi_10star_complete", 40, Q::TotalStars, 10, "Collect 10 stars"},
    {"achi_100star", "achi_100star_complete", 41, Q::TotalStars, 100, "Collect 100 stars"},
    {"achi_300star", "achi_300star_complete", 42, Q::TotalStars, 300, "Collect 300 stars"},
    {"achi_500star", "achi_500star_complete", 43, Q::TotalStars, 500, "Collect 500 stars"},
    {"achi_1000star", "achi_1000star_complete", 44, Q::TotalStars, 1000, "Collect 1000 stars"},
    {"achi_2000star", "achi_2000star_complete", 45, Q::TotalStars, 2000, "Collect 2000 stars"},
    {"achi_3000star", "achi_3000star_complete", 46, Q::TotalStars, 3000, "Collect 3000 stars"},
    {"achi_1win", "achi_1win_complete", 47, Q::Wins, 1, "Win a race"},
    {"achi_3win", "achi_3win_complete", 48, Q::Wins, 3, "Win 3 races"},
    {"achi_10win", "achi_10win_complete", 49, Q::Wins, 10, "Win 10 races"},
    {"achi_100win", "achi_100win_complete", 50, Q::Wins, 100, "Win 100 races"},
    {"achi_1000win", "achi_1000win_complete", 51, Q::WinProgress, 1000, "Win 1000 races"},
    {"achi_dark_2stage", "achi_dark_2stage_complete", 109, Q::ClearLevelDarkMode, 2, "Clear dark stage 2"},
    {"achi_dark_100stage", "achi_dark_100stage_complete", 110, Q::ClearLevelDarkMode, 100, "Clear dark stage 100"},
    {"achi_dark_300stage", "achi_dark_300stage_complete", 111, Q::ClearLevelDarkMode, 300, "Clear dark stage 300"},
    {"achi_dark_perfect1", "achi_dark_perfect1_complete", 112, Q::PerfectCount, 1, "A perfect dark stage"},
    {"achi_dark_perfect100", "achi_dark_perfect100_complete", 113, Q::PerfectCount, 100, "100 perfect dark stages"},
    {"achi_dark_perfect300", "achi_dark_perfect300_complete", 114, Q::PerfectCount, 300, "300 perfect dark stages"},
}};

// Gives 1000 from the single WinProgress row. Without such a row the result would be 0, a
// threshold any count reaches.
int winProgressThreshold() {
    for (const Achievement& a : kAchievements) {
        if (a.quantity == AchievementQuantity::WinProgress) return a.threshold;
    }
    return 0;
}

// The first match wins, so codes must stay unique. Code 47, for example, gives index 17.
int achievementIndexByCode(int code) {
    for (int i = 0; i < kAchievementCount; ++i) {
        if (kAchievements[i].code == code) return i;
    }
    return -1;
}

const Achievement* achievementByCode(int code) {
    int i = achievementIndexByCode(code);
    // The pointer leads into the constant table: it stays valid while the program runs and is not
    // the caller's to delete.
    return i < 0 ? nullptr : &kAchievements[i];
}
