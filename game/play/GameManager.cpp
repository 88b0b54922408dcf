#include "game/play/GameManager.h"

#include <cstdlib>
#include <cstring>

#include "game/app/GameRandom.h"
#include "game/maze/DarkStages.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/StringUtil.h"

namespace {

// Copies src into a field of `room` bytes plus its NUL. A cut falls before
// the UTF-8 character that would not fit whole.
void copyCut(char* dst, size_t room, const char* src) {
    // Null empties the field. The fields are one byte longer than their room, which leaves a place
    // for the NUL.
    if (!src) src = "";
    size_t n = StringUtil::utf8_cutLength(src, std::strlen(src), room);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

const char* languageCodeFor(const char* tag) {
    struct Prefix {
        const char* prefix;
        const char* code;
    };
    static constexpr Prefix plain[] = {
        {"ko", "ko"}, {"ja", "ja"}, {"de", "de"}, {"es", "es"}, {"fr", "fr"}, {"hi", "hi"}, {"id", "in"},
        {"in", "in"}, {"it", "it"}, {"pt", "pt"}, {"ru", "ru"}, {"th", "th"}, {"tr", "tr"}, {"vi", "vi"},
    };
    for (const Prefix& p : plain)
        if (startsWith(tag, p.prefix)) return p.code;
    if (startsWith(tag, "zh")) {
        if (startsWith(tag, "zh_CN") || startsWith(tag, "zh-hans")) return "zhs";
        return "zht";
    }
    return "en";
}

}  // namespace

const std::array<int, 600> darkModeLevelTable = kDarkStageLevels;

GameManager* GameManager::getInstance() {
    static GameManager* instance = new GameManager();
    return instance;
}

// In stage mode the grades -1 .. 2 are recorded as 0 .. 3, so a lost game is stored as 0. Dark
// points go unchanged under the dark stage number, and time attack records no grade.
void GameManager::setClearGrade(int grade) {
    clearGrade_ = grade;
    if (gameMode_ == GameMode::Stage)
        PlayerInfo::getInstance()->setClearGrade(currentLevel_, static_cast<char>(grade + 1));
    else if (gameMode_ == GameMode::Dark)
        PlayerInfo::getInstance()->setDarkModePoint(currentLevelDarkMode_, grade);
}

void GameManager::setTimeAttackClearTime(float seconds) {
    timeAttackClearTime_ = seconds;
    PlayerInfo::getInstance()->setBestTimeAttackTime(seconds);
}

void GameManager::setEnemyPosition(int x, int y, int v) {
    enemyX_ = x;
    enemyY_ = y;
    enemyV_ = v;
}

void GameManager::setEnemyName(const char* name) { copyCut(enemyName_, kEnemyNameRoom, name); }

void GameManager::setMyName(const char* name) { copyCut(myName_, kEnemyNameRoom, name); }

void GameManager::setMyCountry(const char* country) { copyCut(myCountry_, kCountryRoom, country); }

void GameManager::setEnemyCountry(const char* country) { copyCut(enemyCountry_, kCountryRoom, country); }

void GameManager::setVersionName(const char* version) { copyCut(versionName_, kVersionNameRoom, version); }

// Mode, level numbers and the network flag survive, so they can be set before the play scene is
// built.
void GameManager::resetGame() {
    win_ = false;
    playing_ = true;
    enemyX_ = 0;
    enemyY_ = 0;
    clearGrade_ = 0;
    torchItemCount_ = 0;
    flashItem_ = true;
    pause_ = false;
    finishGame_ = false;
    PlayerInfo::getInstance()->setNewRecord(false);
    PlayerInfo::getInstance()->setPerfect(false);
}

// Leaves win_ alone; a won game needs setWin as well.
void GameManager::setFinishGame() {
    playing_ = false;
    finishGame_ = true;
}

void GameManager::setWin() { win_ = true; }

// The opponent's leaving wins only a game still running; an outcome already reached stays as it
// is.
void GameManager::enemyLeftGame() {
    if (playing_) {
        finishGame_ = true;
        win_ = true;
        playing_ = false;
    }
    enemyLeft_ = true;
}

void GameManager::networkDisconnect() {
    enemyLeft_ = true;
    finishGame_ = true;
    playing_ = false;
}

void GameManager::pause_app() {
    // Leaving a running race forfeits it.
    if (playing_ && network_) {
        finishGame_ = true;
        win_ = false;
        playing_ = false;
    }
    pause_ = true;
}

void GameManager::resume_app() { pause_ = false; }

// Sending a ping does not reset the latency count, so it keeps growing until an answer arrives.
void GameManager::receivePing() {
    receivedPing_ = true;
    latencyTime_ = 0;
}

void GameManager::sendPing() { receivedPing_ = false; }

void GameManager::makeRandomMapLevel() {
    GameRandom::reseed();
    currentLevel_ = static_cast<int>(lrand48() % 200 + 51);
}

void GameManager::nextLevel() {
    if (currentLevel_ < 1000) ++currentLevel_;
    if (currentLevelDarkMode_ < 600) ++currentLevelDarkMode_;
    if (gameMode_ == GameMode::Dark) {
        // A dark stage set outside 1 .. 600 reads the table at the nearest end.
        int stage = currentLevelDarkMode_ < 1 ? 1 : currentLevelDarkMode_ > 600 ? 600 : currentLevelDarkMode_;
        currentLevel_ = darkModeLevelTable[stage - 1];
    }
    if (currentLevel_ > 1000) currentLevel_ = 1000;
    if (currentLevel_ < 1) currentLevel_ = 1;
    if (currentLevelDarkMode_ > 600) currentLevelDarkMode_ = 600;
    if (currentLevelDarkMode_ < 1) currentLevelDarkMode_ = 1;
}

void GameManager::setLanguage(const char* deviceLanguage) {
    copyCut(language_, kLanguageRoom, languageCodeFor(deviceLanguage ? deviceLanguage : ""));
    StringUtil::Instance()->loadTxt(language_);
}

bool GameManager::isKorLan() const { return std::strcmp(language_, "ko") == 0; }
