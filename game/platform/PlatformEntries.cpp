#include "game/platform/PlatformEntries.h"

#include "game/platform/JNICodes.h"
#include "game/platform/MatchStart.h"
#include "game/play/GameManager.h"
#include "game/play/PlayStart.h"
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
    case JNIReceive::SIGNED_OUT:
    case JNIReceive::SIGN_IN_FAILED: player->setGPlusLogInState(false); break;
    case JNIReceive::SIGNED_IN: player->setGPlusLogInState(true); break;
    case JNIReceive::MATCH_START: MatchStart::schedule(); break;
    case JNIReceive::OPPONENT_LEFT: gm->enemyLeftGame(); break;
    case JNIReceive::OPPONENT_FINISHED: gm->setFinishGame(); break;
    case JNIReceive::APP_PAUSED: gm->pause_app(); break;
    case JNIReceive::START_AT_FINISH: gm->setStartFinishPosition(); break;
    case JNIReceive::START_AT_START: gm->setStartStartPosition(); break;
    case JNIReceive::MATCH_WON:
        gm->setWin();
        gm->setFinishGame();
        break;
    case JNIReceive::SOCIAL_SIGNED_IN: player->setFacebookLoginState(true); break;
    case JNIReceive::SOCIAL_SIGNED_OUT: player->setFacebookLoginState(false); break;
    case JNIReceive::CONNECTION_LOST: gm->networkDisconnect(); break;
    case JNIReceive::PING_ANSWERED: gm->receivePing(); break;
    case JNIReceive::MENUS_ENABLED: gm->setGPlusTouchAble(true); break;
    case JNIReceive::MATCH_IS_DARK: gm->setGameMode(GameMode::Dark); break;
    default: break;
    }
}

void Java_com_quintar_utils_JNIManager_java2cppReceivePosition(void*, void*, int code, int x, int y, int direction) {
    if (code == JNIReceive::OPPONENT_POSITION) GameManager::getInstance()->setEnemyPosition(x, y, direction);
}

void Java_com_quintar_utils_JNIManager_java2cppInt(void*, void*, int code, int value) {
    GameManager* gm = GameManager::getInstance();
    switch (code) {
    case JNIReceive::MATCH_START:
        gm->setCurrentLevel(value);
        MatchStart::schedule();
        break;
    case JNIReceive::OPPONENT_WINS: gm->setEnemyWinCount(value); break;
    case JNIReceive::OPPONENT_LOSSES: gm->setEnemyLoseCount(value); break;
    default: break;
    }
}

void Java_com_quintar_utils_JNIManager_java2cppInt2(void*, void*, int code, int value1, int value2) {
    if (code == JNIReceive::CLOUD_RECORD) PlayerInfo::getInstance()->loadCloud(value1, value2);
}

void Java_com_quintar_utils_JNIManager_receiveChar(void*, void*, int code, const char* text) {
    if (!text) return;
    GameManager* gm = GameManager::getInstance();
    switch (code) {
    case JNIReceive::OPPONENT_NAME: gm->setEnemyName(text); break;
    case JNIReceive::COUNTRY: gm->setMyCountry(text); break;
    case JNIReceive::OPPONENT_COUNTRY: gm->setEnemyCountry(text); break;
    case JNIReceive::INVITATION:
        gm->setEnemyName(text);
        gm->setInvited(true);
        break;
    case JNIReceive::LANGUAGE: gm->setLanguage(text); break;
    case JNIReceive::VERSION_NAME: gm->setVersionName(text); break;
    case JNIReceive::PLAYER_NAME: gm->setMyName(text); break;
    case JNIReceive::WORLD_GHOST: PlayStart::startWithGhostFile(text); break;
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
