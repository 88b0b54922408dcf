// The 28 achievements of the games service: their store keys, the request
// code that unlocks them (and confirms them coming back), what reaches them
// and the title the service shows. The one table of them: the game marks and
// requests them from it, and the desktop platform layer unlocks and lists
// them from it.
//
//   for (const Achievement& a : kAchievements) { ... a.key, a.code ... }
//   const Achievement* a = achievementByCode(109);   // nullptr when unknown
//
// The order of kAchievements is the order of the flags in the player record
// and of the unlock requests; the reported flag of each lives under its key
// followed by "_complete".
#pragma once

#include <array>

// What an achievement counts.
enum class AchievementQuantity {
    ClearLevel,          // highest cleared stage level
    TotalStars,          // sum of all stage grades
    Wins,                // two-player wins
    WinProgress,         // wins counted by the platform layer; never set by the game
    ClearLevelDarkMode,  // highest cleared dark level
    PerfectCount,        // dark levels cleared perfectly
};

struct Achievement {
    const char* key = "";
    const char* completeKey = "";  // key + "_complete"
    int code = 0;
    AchievementQuantity quantity = AchievementQuantity::ClearLevel;
    int threshold = 0;  // reached when the quantity is at least this
    const char* title = "";
};

constexpr int kAchievementCount = 28;

extern const std::array<Achievement, kAchievementCount> kAchievements;

// The achievement unlocked by request code `code`, or nullptr.
const Achievement* achievementByCode(int code);
// The index of the achievement in kAchievements, or -1.
int achievementIndexByCode(int code);
// The count of wins at which the win-progress achievement unlocks.
int winProgressThreshold();
