// The one persistent record of the player: progress, personal records,
// consumables, settings, one-time flags and the 28 achievements.
//
//   PlayerInfo* p = PlayerInfo::getInstance();
//   p->load();                     // at launch (a second call is harmless)
//   p->setClearLevel(7);           // improves, saves, marks achievements
//   if (p->getClearGrade(7) < 3) ...
//
// Scalars and flags live in the settings store (lv::Settings); the per-level
// tables live in three fixed-layout files in the writable directory:
// "leveldata.dat" (1000 signed bytes, entry n = stars of stage level n),
// "darkmodedata.dat" (600 little-endian signed 32-bit best points, dark levels
// 1..600) and "darkmodeperfect.dat" (600 bytes, 1 = cleared perfectly).
//
// Persistence is write-through: every setter writes all stored keys and
// flushes before it returns, and each improving operation rewrites its file(s)
// atomically, so a process killed right after any call loses nothing.
// Records only improve. An improvement of a table is first committed to the
// store as a pending entry ("pendingProgress") with the keys, then its file
// is replaced, then the entry is dropped: a crash or a file that cannot be
// written at any point leaves the state before or after it, and the next
// load finishes what is pending. A Batch makes the operations of one game's
// end one such step:
//
//   { PlayerInfo::Batch end(p); p->setClearLevel(7); p->setClearGrade(7, 3); }
//
// What is read is checked: grades outside 0..3, negative points and perfect
// marks other than 0 and 1 count as 0 (and are mended by the next write);
// a clear level below the highest level with a grade or points is raised to
// it. A progress file that exists but cannot be read (no permission, not a
// regular file, a link out of the data folder) is never written in that
// run. What the player should know about it is told in the game
// (DataNotice). The grade of stage level 1000 does not fit the
// 1000-byte file (it covers levels 0..999) and is kept under its own key,
// "clearGrade1000". Level numbers outside the tables are ignored by setters
// and read as 0 by getters.
//
// Requests to the platform layer go through JNIManager: 115 (dark points
// total), 104 (best time in ms), 51 (win count), 56 (wins, losses) and the
// unlock codes of the achievements (see Achievements.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "game/progress/Achievements.h"

class PlayerInfo {
public:
    static constexpr int kStageLevels = 1000;     // stage levels 1..1000
    static constexpr int kGradeTableSize = 1000;  // entries 0..999, as in the file
    static constexpr int kDarkLevels = 600;       // dark levels 1..600

    static PlayerInfo* getInstance();

    // While one lives, the record's writes wait; the last one to end writes
    // everything in one step.
    class Batch {
    public:
        explicit Batch(PlayerInfo* player);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PlayerInfo* player_;
    };

    // Fills the record from storage (keys, then the three files); the items
    // that are not stored keep their current values.
    void load();
    // Writes every stored key and flushes the store; never writes the files.
    void save();

    // Terms, sound and one-time flags.
    bool isUseAgree() const { return useAgree_; }
    void setUseAgree();
    bool isSound() const { return sound_; }
    void setSound(bool on);
    bool isShowedReviewPopup() const { return showedReviewPopup_; }
    void setShowedReviewPopup();
    // Whether a coming two-player match may be played in the dark: needs 50
    // wins and the stored wish, then a draw of 632 in 1000 (reseeds lrand48
    // from the clock at every call).
    bool isUseDarkMode();
    void setUseDarkMode(bool use);
    bool isShowReviewPopup() const { return reviewPopup_; }
    void setReviewPopup();
    int getControlType() const { return controlType_; }
    void setControlType(int type);
    bool isShowControlPopup() const { return controlPopup_; }
    void setControlPopup();

    // Not stored: start false at every run.
    bool isNewRecord() const { return newRecord_; }
    void setNewRecord(bool on) { newRecord_ = on; }
    bool isPerfect() const { return perfect_; }
    void setPerfect(bool on) { perfect_ = on; }
    bool isLoginGPlus() const { return loginGPlus_; }
    void setGPlusLogInState(bool on) { loginGPlus_ = on; }
    bool isLoginFacebook() const { return loginFacebook_; }
    void setFacebookLoginState(bool on) { loginFacebook_ = on; }

    // Consumables and counters.
    int getSearchItem() const { return searchItem_; }
    // Adds `delta` (may be negative; no bounds).
    void setSearchItem(int delta);
    int getFreeContinueCount() const { return continueFree_; }
    void setContinueFreeCount(int count);
    int getLastAttendanceDay() const { return attendance_; }
    // Records the day and gives one search item.
    void attendance(int day);
    int appStartCount() const { return appStartCounter_; }
    void appStart();

    // Stage mode.
    int getClearLevel() const { return clearLevel_; }
    void setClearLevel(int level);
    int getClearGrade(int level) const;
    void setClearGrade(int level, char stars);
    int getTotalStar() const;

    // Dark mode.
    int getClearLevelDarkMode() const { return clearLevelDarkMode_; }
    void setClearLevelDarkMode(int level);
    int getDarkModeBestPoint(int level) const;
    void setDarkModePoint(int level, int points);
    int getTotalDarkModePoint() const;
    int getDarkModePerfectClear(int level) const;
    void setDarkModePerfectClear(int level);
    int getTotalPerfectCount() const;

    // Time attack (seconds; 0.0 = no time yet).
    float getBestTimeAttackTime() const { return bestTimeAttackTime_; }
    void setBestTimeAttackTime(float seconds);

    // Two-player record.
    int getWinCount() const { return winCount_; }
    int getLoseCount() const { return loseCount_; }
    void win();
    void lose();
    // Counts kept elsewhere: each stored count becomes the larger one.
    void loadCloud(int wins, int losses);

    // The progress files; the writes say whether the file now holds the table.
    bool saveLevelData();
    void loadLevelData();
    bool saveDarkmodeData();
    void loadDarkmodeData();

    // Achievements: reached by the game, reported once the platform layer
    // confirms the unlock. `index` follows kAchievements.
    bool isAchievementReached(int index) const;
    bool isAchievementReported(int index) const;
    // Requests every reached, unreported achievement and sends the totals.
    void sendAllAchievement();
    // The platform layer confirmed the unlock of `code`; unknown codes only save.
    void achievementComplete(int code);

    // For tests only: closes the settings store and puts the record back to
    // its first-run defaults (as a new instance would be), so a test can
    // point the writable directory at a fresh folder and start over.
    static void resetForTests();

private:
    PlayerInfo() = default;
    bool markAchievements(AchievementQuantity quantity, int value);
    // Writes the keys, the pending entries and the changed files in the
    // order that survives a crash at any point (see above).
    void persist();
    void writeKeys();
    void addPending(char table, int index, int value);
    bool applyPending(const std::string& entries);
    bool repairClearLevels();
    void tellStoreProblem();

    int batchDepth_ = 0;
    bool saveWanted_ = false;
    bool levelDataDirty_ = false;
    bool darkDataDirty_ = false;
    // Files that exist but could not be read: never written in this run.
    bool levelDataLocked_ = false;
    bool darkDataLocked_ = false;
    // Table entries improved and not yet in their file: 'g' grade, 'd' dark
    // points, 'p' dark perfect; (table, index) -> value.
    std::map<std::pair<char, int>, int> pending_;

    bool useAgree_ = false;
    bool sound_ = true;
    bool showedReviewPopup_ = false;
    bool useDarkMode_ = false;
    int clearLevel_ = 0;
    int clearLevelDarkMode_ = 0;
    std::array<int8_t, kGradeTableSize> clearGrade_{};
    int8_t clearGrade1000_ = 0;
    std::array<int32_t, kDarkLevels> darkModePoint_{};
    std::array<uint8_t, kDarkLevels> darkModePerfect_{};
    float bestTimeAttackTime_ = 0.0f;
    bool newRecord_ = false;
    bool perfect_ = false;
    int winCount_ = 0;
    int loseCount_ = 0;
    bool loginGPlus_ = false;
    bool loginFacebook_ = false;
    std::array<bool, kAchievementCount> achievementReached_{};
    std::array<bool, kAchievementCount> achievementReported_{};
    int searchItem_ = 3;
    int continueFree_ = 1;
    int attendance_ = -1;
    int appStartCounter_ = 0;
    bool reviewPopup_ = false;
    int controlType_ = 4;
    bool controlPopup_ = false;
};
