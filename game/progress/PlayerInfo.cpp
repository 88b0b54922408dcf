#include "game/progress/PlayerInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/app/GameRandom.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/progress/DataNotice.h"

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

// The pending improvements of the tables, kept in the store until their
// files hold them: "g12=3,d7=345,p7=1".
constexpr const char* kPendingKey = "pendingProgress";

enum class Read { Missing, Ok, Unreadable };

// Reads at most `limit` bytes of a progress file into `out`. A file that is
// there but cannot be read now (no permission, an I/O error, no regular file:
// a FIFO would hold the launch for ever, a device would give bytes no game
// wrote; a link out of the data folder) is Unreadable, and must not be
// overwritten from a table that never saw it. The path is opened as it
// stands, never looked up among the resource folders.
Read readProgressFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Read::Missing : Read::Unreadable;
    if (S_ISLNK(st.st_mode)) {
        const std::string real = lv::Files::realPath(path);
        std::string folder = lv::Files::realPath(lv::Files::instance().writableDir());
        if (real.empty() || folder.empty() || real.compare(0, folder.size() + 1, folder + "/") != 0)
            return Read::Unreadable;
    }
    auto bytes = lv::Files::readRegularFile(path, limit, nullptr, true);
    if (!bytes) return Read::Unreadable;
    out = std::move(*bytes);
    return Read::Ok;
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
    DataNotice::resetForTests();
    *getInstance() = PlayerInfo();
}

PlayerInfo::Batch::Batch(PlayerInfo* player) : player_(player) { ++player_->batchDepth_; }

PlayerInfo::Batch::~Batch() {
    if (--player_->batchDepth_ > 0 || !player_->saveWanted_) return;
    player_->saveWanted_ = false;
    player_->persist();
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

    // What an earlier run committed and could not finish (killed, a full
    // disk, a file it could not write) is finished now; then the clear levels
    // and achievements are made to agree with the tables.
    bool changed = applyPending(s.getString(kPendingKey));
    changed = repairClearLevels() || changed;
    if (changed) persist();

    const std::string folderProblem = lv::Files::instance().writableDirProblem();
    if (!folderProblem.empty()) DataNotice::post(DataNotice::Kind::NoDataFolder, folderProblem);
    if (s.notice() == lv::SqliteStore::Notice::Salvaged)
        DataNotice::post(DataNotice::Kind::Salvaged, "(the damaged copy: " + s.movedAsideTo() + ")");
    tellStoreProblem();
    if (levelDataLocked_ || darkDataLocked_)
        DataNotice::post(DataNotice::Kind::ReadOnly,
                         "(a progress file in " + lv::Files::instance().writableDir() + " cannot be read)");
}

void PlayerInfo::tellStoreProblem() {
    auto& s = lv::Settings::instance();
    switch (s.notice()) {
    case lv::SqliteStore::Notice::ReadOnly:
        DataNotice::post(DataNotice::Kind::ReadOnly, "(" + s.writeProblem() + ")");
        break;
    case lv::SqliteStore::Notice::DiskFull:
        DataNotice::post(DataNotice::Kind::DiskFull, "(" + s.writeProblem() + ")");
        break;
    case lv::SqliteStore::Notice::None:
    case lv::SqliteStore::Notice::Salvaged: break;
    }
}

void PlayerInfo::save() { persist(); }

void PlayerInfo::persist() {
    if (batchDepth_ > 0) {
        saveWanted_ = true;
        return;
    }
    auto& s = lv::Settings::instance();
    writeKeys();
    if (!pending_.empty()) {
        std::string entries;
        for (const auto& [at, value] : pending_)
            entries += (entries.empty() ? "" : ",") + std::string(1, at.first) + std::to_string(at.second) + "=" +
                       std::to_string(value);
        s.setString(kPendingKey, entries);
    }
    // The keys and what the files are about to hold, in one commit; the
    // files only after it, so that they never run ahead of the store.
    if (!s.flush()) {
        tellStoreProblem();
        return;
    }
    bool filesHold = true;
    if (levelDataDirty_) filesHold = saveLevelData() && filesHold;
    if (darkDataDirty_) filesHold = saveDarkmodeData() && filesHold;
    if (!filesHold || pending_.empty()) return;
    pending_.clear();
    s.remove(kPendingKey);
    s.flush();
}

void PlayerInfo::writeKeys() {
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
}

void PlayerInfo::addPending(char table, int index, int value) {
    int& v = pending_[{table, index}];
    if (value > v) v = value;
    if (table == 'g')
        levelDataDirty_ = true;
    else
        darkDataDirty_ = true;
}

// Applies pending entries the store kept; true when a table improved.
bool PlayerInfo::applyPending(const std::string& entries) {
    bool improved = false;
    size_t pos = 0;
    while (pos < entries.size()) {
        size_t end = entries.find(',', pos);
        if (end == std::string::npos) end = entries.size();
        const std::string entry = entries.substr(pos, end - pos);
        pos = end + 1;
        int index = 0, value = 0;
        char table = 0;
        int used = 0;
        if (std::sscanf(entry.c_str(), "%c%d=%d%n", &table, &index, &value, &used) != 3 ||
            used != static_cast<int>(entry.size()))
            continue;
        // Checked like the files: an entry no game could have made is none.
        if (table == 'g' && index >= 1 && index < kGradeTableSize && value >= 1 && value <= kMaxGrade) {
            if (clearGrade_[index] < value) clearGrade_[index] = static_cast<int8_t>(value), improved = true;
        } else if (table == 'd' && index >= 1 && index <= kDarkLevels && value > 0) {
            if (darkModePoint_[index - 1] < value) darkModePoint_[index - 1] = value, improved = true;
        } else if (table == 'p' && index >= 1 && index <= kDarkLevels && value == 1) {
            if (darkModePerfect_[index - 1] != 1) darkModePerfect_[index - 1] = 1, improved = true;
        } else {
            continue;
        }
        addPending(table, index, value);
    }
    return improved || !pending_.empty();
}

// A clear level below the highest level the tables have a clear of (a store
// replaced or restored from an older copy) is raised to it; nothing is ever
// lowered. True when anything changed.
bool PlayerInfo::repairClearLevels() {
    bool changed = false;
    int highest = clearGrade1000_ >= 1 ? kStageLevels : 0;
    for (int n = kGradeTableSize - 1; highest == 0 && n >= 1; --n)
        if (clearGrade_[n] >= 1) highest = n;
    if (highest > clearLevel_) clearLevel_ = highest, changed = true;
    int highestDark = 0;
    for (int k = kDarkLevels; highestDark == 0 && k >= 1; --k)
        if (darkModePoint_[k - 1] > 0 || darkModePerfect_[k - 1] == 1) highestDark = k;
    if (highestDark > clearLevelDarkMode_) clearLevelDarkMode_ = highestDark, changed = true;
    // The achievements the repaired levels and their tables reach, as the
    // clears themselves would have marked them.
    if (changed) {
        markAchievements(AchievementQuantity::ClearLevel, clearLevel_);
        markAchievements(AchievementQuantity::TotalStars, getTotalStar());
        if (clearLevelDarkMode_ >= 2) markAchievements(AchievementQuantity::ClearLevelDarkMode, clearLevelDarkMode_);
        markAchievements(AchievementQuantity::PerfectCount, getTotalPerfectCount());
    }
    return changed;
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
    GameRandom::reseed();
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
    int given = static_cast<int8_t>(stars);
    if (getClearGrade(level) >= given) return;
    if (given > kMaxGrade) given = kMaxGrade;
    if (level == kStageLevels) {
        clearGrade1000_ = static_cast<int8_t>(given);
    } else {
        clearGrade_[level] = static_cast<int8_t>(given);
        addPending('g', level, given);
    }
    markAchievements(AchievementQuantity::TotalStars, getTotalStar());
    save();
}

int PlayerInfo::getTotalStar() const {
    // Entries are 0..3 once read, so the sum is at most 3000; summed wide all
    // the same.
    long long total = clearGrade1000_;
    for (int8_t g : clearGrade_) total += g;
    return static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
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
    addPending('d', level, points);
    persist();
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
    addPending('p', level, 1);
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
// is left as it was; memory stays authoritative, the store keeps the pending
// entries, and the file catches up at the next write or start.

bool PlayerInfo::saveLevelData() {
    if (levelDataLocked_) return false;
    if (!lv::Files::writeAtomic(writablePath(kLevelDataFile), clearGrade_.data(), clearGrade_.size())) {
        DataNotice::post(errno == ENOSPC || errno == EDQUOT ? DataNotice::Kind::DiskFull : DataNotice::Kind::ReadOnly,
                         "(" + writablePath(kLevelDataFile) + ": " + std::strerror(errno) + ")");
        return false;
    }
    levelDataDirty_ = false;
    return true;
}

void PlayerInfo::loadLevelData() {
    std::vector<uint8_t> bytes;
    const Read r = readProgressFile(writablePath(kLevelDataFile), clearGrade_.size(), bytes);
    levelDataLocked_ = r == Read::Unreadable;
    if (r != Read::Ok) return;
    // A grade no game could have written is damage of that entry: it counts
    // as no stars, so the real clear can still be recorded over it.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto g = static_cast<int8_t>(bytes[i]);
        clearGrade_[i] = g >= 0 && g <= kMaxGrade ? g : 0;
    }
}

bool PlayerInfo::saveDarkmodeData() {
    if (darkDataLocked_) return false;
    std::array<uint8_t, kDarkLevels * 4> points{};
    for (int k = 0; k < kDarkLevels; ++k) {
        auto v = static_cast<uint32_t>(darkModePoint_[k]);
        for (int b = 0; b < 4; ++b) points[k * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    for (const auto& [name, data, size] :
         {std::tuple{kDarkDataFile, static_cast<const void*>(points.data()), points.size()},
          std::tuple{kDarkPerfectFile, static_cast<const void*>(darkModePerfect_.data()), darkModePerfect_.size()}}) {
        if (!lv::Files::writeAtomic(writablePath(name), data, size)) {
            DataNotice::post(
                errno == ENOSPC || errno == EDQUOT ? DataNotice::Kind::DiskFull : DataNotice::Kind::ReadOnly,
                "(" + writablePath(name) + ": " + std::strerror(errno) + ")");
            return false;
        }
    }
    darkDataDirty_ = false;
    return true;
}

void PlayerInfo::loadDarkmodeData() {
    std::vector<uint8_t> points;
    const Read r = readProgressFile(writablePath(kDarkDataFile), darkModePoint_.size() * 4, points);
    darkDataLocked_ = r == Read::Unreadable;
    if (r == Read::Unreadable) return;
    // Only whole 4-byte records; a trailing partial one is no entry.
    size_t records = points.size() / 4;
    for (size_t k = 0; k < records; ++k) {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(points[k * 4 + b]) << (8 * b);
        darkModePoint_[k] = std::max(static_cast<int32_t>(v), 0);
    }
    // Read also when the points file is missing: the perfect marks it holds
    // would otherwise be overwritten with zeros at the next write.
    std::vector<uint8_t> perfect;
    const Read rp = readProgressFile(writablePath(kDarkPerfectFile), darkModePerfect_.size(), perfect);
    if (rp == Read::Unreadable) darkDataLocked_ = true;
    if (rp != Read::Ok) return;
    for (size_t k = 0; k < perfect.size(); ++k) darkModePerfect_[k] = perfect[k] == 1 ? 1 : 0;
}

// Achievements.

bool PlayerInfo::isAchievementReached(int index) const {
    return index >= 0 && index < kAchievementCount && achievementReached_[index];
}

bool PlayerInfo::isAchievementReported(int index) const {
    return index >= 0 && index < kAchievementCount && achievementReported_[index];
}

bool PlayerInfo::markAchievements(AchievementQuantity quantity, int value) {
    bool changed = false;
    for (int i = 0; i < kAchievementCount; ++i) {
        if (kAchievements[i].quantity == quantity && kAchievements[i].threshold <= value && !achievementReached_[i]) {
            achievementReached_[i] = true;
            changed = true;
        }
    }
    return changed;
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
