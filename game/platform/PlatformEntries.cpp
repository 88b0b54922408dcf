#include "game/platform/PlatformEntries.h"

#include "game/platform/MatchStart.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"

extern "C" {

void Java_com_quintar_utils_JNIManager_receive(void*, void*, int code) {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (achievementByCode(code)) {
        player->achievementComplete(code);
        return;
    }
    switch (code) {
    case 1:
    case 3: player->setGPlusLogInState(false); break;
    case 2: player->setGPlusLogInState(true); break;
    case 9: MatchStart::schedule(); break;
    case 13: gm->enemyLeftGame(); break;
    case 14: gm->setFinishGame(); break;
    case 16: gm->pause_app(); break;
    case 19: gm->setStartFinishPosition(); break;
    case 20: gm->setStartStartPosition(); break;
    case 24:
        gm->setWin();
        gm->setFinishGame();
        break;
    case 59: player->setFacebookLoginState(true); break;
    case 60: player->setFacebookLoginState(false); break;
    case 78: gm->networkDisconnect(); break;
    case 79: gm->receivePing(); break;
    case 105: gm->setGPlusTouchAble(true); break;
    case 119: gm->setGameMode(GameMode::Dark); break;
    default: break;
    }
}

void Java_com_quintar_utils_JNIManager_java2cppReceivePosition(void*, void*, int code, int x, int y,
                                                              int direction) {
    if (code == 12) GameManager::getInstance()->setEnemyPosition(x, y, direction);
}

void Java_com_quintar_utils_JNIManager_java2cppInt(void*, void*, int code, int value) {
    GameManager* gm = GameManager::getInstance();
    switch (code) {
    case 9:
        gm->setCurrentLevel(value);
        MatchStart::schedule();
        break;
    case 27: gm->setEnemyWinCount(value); break;
    case 28: gm->setEnemyLoseCount(value); break;
    default: break;
    }
}

void Java_com_quintar_utils_JNIManager_java2cppInt2(void*, void*, int code, int value1, int value2) {
    if (code == 58) PlayerInfo::getInstance()->loadCloud(value1, value2);
}

void Java_com_quintar_utils_JNIManager_receiveChar(void*, void*, int code, const char* text) {
    if (!text) return;
    GameManager* gm = GameManager::getInstance();
    switch (code) {
    case 29: gm->setEnemyName(text); break;
    case 73: gm->setMyCountry(text); break;
    case 74: gm->setEnemyCountry(text); break;
    case 76:
        gm->setEnemyName(text);
        gm->setInvited(true);
        break;
    case 80: gm->setLanguage(text); break;
    case 142: gm->setMyName(text); break;
    case 81: gm->setVersionName(text); break;
    default: break;
    }
}

int Java_com_quintar_utils_JNIManager_java2cppGetMapLevel(void*, void*) {
    return GameManager::getInstance()->getCurrentLevel();
}

int Java_com_quintar_utils_JNIManager_java2cppGetWinCount(void*, void*) {
    return PlayerInfo::getInstance()->getWinCount();
}

int Java_com_quintar_utils_JNIManager_java2cppGetLoseCount(void*, void*) {
    return PlayerInfo::getInstance()->getLoseCount();
}

int Java_com_quintar_utils_JNIManager_java2cppGetAchievementProgress(void*, void*, int code) {
    const Achievement* a = achievementByCode(code);
    if (!a) return -1;
    PlayerInfo* player = PlayerInfo::getInstance();
    switch (a->quantity) {
    case AchievementQuantity::ClearLevel: return player->getClearLevel();
    case AchievementQuantity::TotalStars: return player->getTotalStar();
    case AchievementQuantity::Wins:
    case AchievementQuantity::WinProgress: return player->getWinCount();
    case AchievementQuantity::ClearLevelDarkMode: return player->getClearLevelDarkMode();
    case AchievementQuantity::PerfectCount: return player->getTotalPerfectCount();
    }
    return -1;
}

}  // extern "C"
