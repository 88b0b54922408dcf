#include "game/progress/PlayerInfo.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"

namespace {

constexpr const char* kLevelDataFile = "leveldata.dat";
constexpr const char* kDarkDataFile = "darkmodedata.dat";
constexpr const char* kDarkPerfectFile = "darkmodeperfect.dat";
// The grade of stage level 1000, which the 1000-byte grade file (levels
// 0..999) has no room for.
constexpr const char* kGrade1000Key = "clearGrade1000";

// The stage achievements are loaded before "isUserAgree", the rest after it.
constexpr int kStageAchievements = 10;

std::string writablePath(const char* name) { return lv::Files::instance().writableDir() + name; }

// Reads at most `limit` bytes of a progress file into `out`; false when the
// file cannot be opened or is no regular file (a FIFO would hold the launch
// for ever, a device would give bytes no game wrote). The path is opened as
// it stands: a relative data folder is relative to the working directory, as
// it is for writing, and is never looked up among the resource folders.
bool readProgressFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    auto bytes = lv::Files::readRegularFile(path, limit, nullptr, true);
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}

// What the store holds may have been written by another program or a
// damaged run: values no game could have set read as the nearest sound one.
float storedBestTime(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }
int storedControlType(int type) { return type == 4 || type == 5 ? type : 4; }
int clampedTo(int value, int low, int high) { return value < low ? low : value > high ? high : value; }
constexpr int kMaxGrade = 3;

// The best time as the whole milliseconds the leaderboard takes.
int toMilliseconds(float seconds) {
    double ms = static_cast<double>(seconds) * 1000.0;
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

// Counts come from the store and the cloud as well as from play: at the ends
// of the int range they stop instead of wrapping around.
int addClamped(int count, int delta) {
    int sum = 0;
    if (!__builtin_add_overflow(count, delta, &sum)) return sum;
    return delta > 0 ? INT_MAX : INT_MIN;
}

void send(JNIType::Type code) { JNIManager::Instance()->cpp2java(code); }
void send(JNIType::Type code, int value) { JNIManager::Instance()->cpp2javaInteger(code, value); }

}  // namespace

PlayerInfo* PlayerInfo::getInstance() {
    static PlayerInfo* instance = new PlayerInfo();
    return instance;
}

void PlayerInfo::resetForTests() {
    lv::Settings::instance().close();
    *getInstance() = PlayerInfo();
}

void PlayerInfo::load() {
    // What an interrupted write left behind would otherwise pile up.
    lv::Files::removeStaleTemporaries(lv::Files::instance().writableDir());
    auto& s = lv::Settings::instance();
    bestTimeAttackTime_ = storedBestTime(s.getFloat("bestTimeAttackTime"));

    clearLevel_ = clampedTo(s.getInt("clearLevel", 0), 0, kStageLevels);
    clearLevelDarkMode_ = clampedTo(s.getInt("clearLeveldarkmode", 0), 0, kDarkLevels);
    winCount_ = s.getInt("winCount", 0);
    loseCount_ = s.getInt("loseCount", 0);
    searchItem_ = s.getInt("searchItem", 3);
    continueFree_ = s.getInt("continueFree", 1);
    attendance_ = s.getInt("attendance", -1);
    appStartCounter_ = s.getInt("appStartCounter", 0);
    controlType_ = storedControlType(s.getInt("controlType", 4));

    showedReviewPopup_ = s.getBool("showReviewPopup", false);
    sound_ = s.getBool("sound", true);
    useDarkMode_ = s.getBool("useDarkMode", false);
    reviewPopup_ = s.getBool("reviewPopup", false);
    controlPopup_ = s.getBool("controlPopup", false);
    for (int i = 0; i < kStageAchievements; ++i) {
        achievementReached_[i] = s.getBool(kAchievements[i].key, false);
    }
    useAgree_ = s.getBool("isUserAgree", false);
    for (int i = kStageAchievements; i < kAchievementCount; ++i) {
        achievementReached_[i] = s.getBool(kAchievements[i].key, false);
    }
    for (int i = 0; i < kAchievementCount; ++i) {
        achievementReported_[i] = s.getBool(kAchievements[i].completeKey, false);
    }
    clearGrade1000_ = static_cast<int8_t>(clampedTo(s.getInt(kGrade1000Key, 0), 0, kMaxGrade));

    loadLevelData();
    loadDarkmodeData();
}

void PlayerInfo::save() {
    auto& s = lv::Settings::instance();
    s.setFloat("bestTimeAttackTime", bestTimeAttackTime_);

    s.setInt("clearLevel", clearLevel_);
    s.setInt("clearLeveldarkmode", clearLevelDarkMode_);
    s.setInt("winCount", winCount_);
    s.setInt("loseCount", loseCount_);
    s.setInt("searchItem", searchItem_);
    s.setInt("continueFree", continueFree_);
    s.setInt("attendance", attendance_);
    s.setInt("appStartCounter", appStartCounter_);
    s.setInt("controlType", controlType_);
    s.setInt(kGrade1000Key, clearGrade1000_);

    s.setBool("showReviewPopup", showedReviewPopup_);
    s.setBool("sound", sound_);
    s.setBool("useDarkMode", useDarkMode_);
    s.setBool("reviewPopup", reviewPopup_);
    s.setBool("controlPopup", controlPopup_);
    s.setBool("isUserAgree", useAgree_);
    for (int i = 0; i < kAchievementCount; ++i) {
        s.setBool(kAchievements[i].key, achievementReached_[i]);
        s.setBool(kAchievements[i].completeKey, achievementReported_[i]);
    }
    s.flush();
}

void PlayerInfo::setUseAgree() {
    useAgree_ = true;
    save();
}

void PlayerInfo::setSound(bool on) {
    sound_ = on;
    save();
}

void PlayerInfo::setShowedReviewPopup() {
    showedReviewPopup_ = true;
    save();
}

bool PlayerInfo::isUseDarkMode() {
    if (winCount_ < 50) return false;
    srand48(static_cast<long>(std::time(nullptr)));
    long draw = lrand48() % 1000;
    return draw < 632 && useDarkMode_;
}

void PlayerInfo::setUseDarkMode(bool use) {
    useDarkMode_ = use;
    save();
}

void PlayerInfo::setReviewPopup() {
    reviewPopup_ = true;
    save();
}

void PlayerInfo::setControlType(int type) {
    controlType_ = type;
    save();
}

void PlayerInfo::setControlPopup() {
    controlPopup_ = true;
    save();
}

void PlayerInfo::setSearchItem(int delta) {
    searchItem_ = addClamped(searchItem_, delta);
    save();
}

void PlayerInfo::setContinueFreeCount(int count) {
    continueFree_ = count;
    save();
}

void PlayerInfo::attendance(int day) {
    attendance_ = day;
    setSearchItem(1);
}

void PlayerInfo::appStart() {
    appStartCounter_ = addClamped(appStartCounter_, 1);
    save();
}

// Stage mode.

void PlayerInfo::setClearLevel(int level) {
    if (level < 1 || level > kStageLevels) return;
    if (clearLevel_ >= level) return;
    clearLevel_ = level;
    markAchievements(AchievementQuantity::ClearLevel, clearLevel_);
    save();
}

int PlayerInfo::getClearGrade(int level) const {
    if (level < 0 || level > kStageLevels) return 0;
    if (level == kStageLevels) return clearGrade1000_;
    return clearGrade_[level];
}

void PlayerInfo::setClearGrade(int level, char stars) {
    if (level < 1 || level > kStageLevels) return;
    int given = static_cast<signed char>(stars);
    if (getClearGrade(level) >= given) return;
    if (level == kStageLevels) {
        clearGrade1000_ = static_cast<int8_t>(given);
    } else {
        clearGrade_[level] = static_cast<int8_t>(given);
    }
    // Also for level 1000, whose grade the store keeps: the file catches up
    // with any grade whose write failed before.
    saveLevelData();
    markAchievements(AchievementQuantity::TotalStars, getTotalStar());
    save();
}

int PlayerInfo::getTotalStar() const {
    int total = clearGrade1000_;
    for (int8_t g : clearGrade_) total += g;
    return total;
}

// Dark mode.

void PlayerInfo::setClearLevelDarkMode(int level) {
    if (level < 1 || level > kDarkLevels) return;
    if (clearLevelDarkMode_ >= level) return;
    clearLevelDarkMode_ = level;
    if (level >= 2) markAchievements(AchievementQuantity::ClearLevelDarkMode, level);
    save();
}

int PlayerInfo::getDarkModeBestPoint(int level) const {
    if (level < 1 || level > kDarkLevels) return 0;
    return darkModePoint_[level - 1];
}

void PlayerInfo::setDarkModePoint(int level, int points) {
    if (level < 1 || level > kDarkLevels) return;
    if (points < 0) points = 0;
    if (darkModePoint_[level - 1] >= points) return;
    darkModePoint_[level - 1] = points;
    newRecord_ = true;
    saveDarkmodeData();
    send(JNIType::DARK_POINTS, getTotalDarkModePoint());
}

int PlayerInfo::getTotalDarkModePoint() const {
    // Summed wide: a tampered file could otherwise overflow the total.
    long long total = 0;
    for (int32_t p : darkModePoint_) total += p;
    if (total > INT_MAX) return INT_MAX;
    if (total < INT_MIN) return INT_MIN;
    return static_cast<int>(total);
}

int PlayerInfo::getDarkModePerfectClear(int level) const {
    if (level < 1 || level > kDarkLevels) return 0;
    return darkModePerfect_[level - 1];
}

void PlayerInfo::setDarkModePerfectClear(int level) {
    if (level < 1 || level > kDarkLevels) return;
    darkModePerfect_[level - 1] = 1;
    saveDarkmodeData();
    markAchievements(AchievementQuantity::PerfectCount, getTotalPerfectCount());
    save();
}

int PlayerInfo::getTotalPerfectCount() const {
    int count = 0;
    for (uint8_t p : darkModePerfect_) count += p != 0;
    return count;
}

// Time attack.

void PlayerInfo::setBestTimeAttackTime(float seconds) {
    // A time that is not a finite, non-negative number would stay the best
    // for ever; it is no clear time.
    bool isTime = std::isfinite(seconds) && seconds >= 0.0f;
    if (isTime && (bestTimeAttackTime_ > seconds || bestTimeAttackTime_ == 0.0f)) {
        bestTimeAttackTime_ = seconds;
        newRecord_ = true;
        save();
    }
    if (bestTimeAttackTime_ > 0.0f) send(JNIType::BEST_TIME, toMilliseconds(bestTimeAttackTime_));
}

// Two-player record.

void PlayerInfo::win() {
    winCount_ = addClamped(winCount_, 1);
    GameManager::getInstance()->enemyLose();
    if (!achievementReported_[achievementIndexByCode(JNIType::ACHI_1000WIN)]) {
        send(JNIType::ACHI_1000WIN, winCount_);
    }
    markAchievements(AchievementQuantity::Wins, winCount_);
    save();
    JNIManager::Instance()->cpp2javaInteger2(JNIType::CLOUD_RECORD, winCount_, loseCount_);
}

void PlayerInfo::lose() {
    GameManager::getInstance()->enemyWin();
    loseCount_ = addClamped(loseCount_, 1);
    save();
    JNIManager::Instance()->cpp2javaInteger2(JNIType::CLOUD_RECORD, winCount_, loseCount_);
}

void PlayerInfo::loadCloud(int wins, int losses) {
    if (wins > winCount_) winCount_ = wins;
    if (losses > loseCount_) loseCount_ = losses;
    save();
}

// The progress files. Each is replaced whole and atomically, so a crash
// mid-write leaves the old file or the new one. A file that cannot be written
// is left as it was; memory stays authoritative and the file catches up at
// the next improvement.

void PlayerInfo::saveLevelData() {
    lv::Files::writeAtomic(writablePath(kLevelDataFile), clearGrade_.data(), clearGrade_.size());
}

void PlayerInfo::loadLevelData() {
    std::vector<uint8_t> bytes;
    if (!readProgressFile(writablePath(kLevelDataFile), clearGrade_.size(), bytes)) return;
    for (size_t i = 0; i < bytes.size(); ++i) clearGrade_[i] = static_cast<int8_t>(bytes[i]);
}

void PlayerInfo::saveDarkmodeData() {
    std::array<uint8_t, kDarkLevels * 4> points{};
    for (int k = 0; k < kDarkLevels; ++k) {
        auto v = static_cast<uint32_t>(darkModePoint_[k]);
        for (int b = 0; b < 4; ++b) points[k * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    if (!lv::Files::writeAtomic(writablePath(kDarkDataFile), points.data(), points.size())) return;
    lv::Files::writeAtomic(writablePath(kDarkPerfectFile), darkModePerfect_.data(), darkModePerfect_.size());
}

void PlayerInfo::loadDarkmodeData() {
    std::vector<uint8_t> points;
    if (!readProgressFile(writablePath(kDarkDataFile), darkModePoint_.size() * 4, points)) return;
    // Only whole 4-byte records; a trailing partial one is no entry.
    size_t records = points.size() / 4;
    for (size_t k = 0; k < records; ++k) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(points[k * 4 + b]) << (8 * b);
        darkModePoint_[k] = static_cast<int32_t>(v);
    }
    std::vector<uint8_t> perfect;
    if (!readProgressFile(writablePath(kDarkPerfectFile), darkModePerfect_.size(), perfect)) return;
    for (size_t k = 0; k < perfect.size(); ++k) darkModePerfect_[k] = perfect[k];
}

// Achievements.

bool PlayerInfo::isAchievementReached(int index) const {
    return index >= 0 && index < kAchievementCount && achievementReached_[index];
}

bool PlayerInfo::isAchievementReported(int index) const {
    return index >= 0 && index < kAchievementCount && achievementReported_[index];
}

void PlayerInfo::markAchievements(AchievementQuantity quantity, int value) {
    for (int i = 0; i < kAchievementCount; ++i) {
        if (kAchievements[i].quantity == quantity && kAchievements[i].threshold <= value) {
            achievementReached_[i] = true;
        }
    }
}

void PlayerInfo::sendAllAchievement() {
    for (int i = 0; i < kAchievementCount; ++i) {
        int code = kAchievements[i].code;
        // 51 is a progress report, sent below with the count.
        if (code == JNIType::ACHI_1000WIN) continue;
        if (achievementReached_[i] && !achievementReported_[i]) send(static_cast<JNIType::Type>(code));
    }
    if (int total = getTotalDarkModePoint(); total > 0) send(JNIType::DARK_POINTS, total);
    if (bestTimeAttackTime_ > 0.0f) send(JNIType::BEST_TIME, toMilliseconds(bestTimeAttackTime_));
    if (winCount_ > 0) send(JNIType::ACHI_1000WIN, winCount_);
}

void PlayerInfo::achievementComplete(int code) {
    int i = achievementIndexByCode(code);
    if (i >= 0) achievementReported_[i] = true;
    save();
}
