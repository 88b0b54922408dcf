// The state of the current game session, shared by the menus, the play
// scene, the result layer and the platform bridge: mode, level numbers, the
// outcome of the last game, the race facts the platform layer reports, the
// device language and version, and a few interface flags.
//
//   GameManager* gm = GameManager::getInstance();
//   gm->setGameMode(GameMode::Dark);
//   gm->setCurrentLevelDarkMode(12);
//   gm->resetGame();              // the play scene, when it is built
//
// It draws nothing and saves nothing itself; setClearGrade and
// setTimeAttackClearTime forward the result to the player record, and
// resetGame clears the record's per-game flags.
#pragma once

#include <array>
#include <climits>

#include "game/rules/GameMode.h"

// Entry k - 1 is the maze level of dark stage k (stages 1 .. 600).
extern const std::array<int, 600> darkModeLevelTable;

class GameManager {
public:
    // Room of the text fields, in bytes, without the terminating NUL.
    static constexpr int kEnemyNameRoom = 127;
    static constexpr int kCountryRoom = 4;
    static constexpr int kLanguageRoom = 4;
    static constexpr int kVersionNameRoom = 9;

    static GameManager* getInstance();

    void setCurrentLevel(int level) { currentLevel_ = level; }
    int getCurrentLevel() const { return currentLevel_; }
    void setCurrentLevelDarkMode(int level) { currentLevelDarkMode_ = level; }
    int getCUrrentLevelDarkMode() const { return currentLevelDarkMode_; }

    // Stores the grade and records it for the level: stars + 1 in stage mode,
    // the points in dark mode.
    void setClearGrade(int grade);
    // Stores the grade only (a replay's, which is no result of the player's).
    void showClearGrade(int grade) { clearGrade_ = grade; }
    int getClearGrade() const { return clearGrade_; }
    void setClearTime(int seconds) { clearTime_ = seconds; }
    int getClearTime() const { return clearTime_; }
    // Stores the time and offers it to the player record as a best time.
    void setTimeAttackClearTime(float seconds);
    // Stores the time only (a replay's).
    void showTimeAttackClearTime(float seconds) { timeAttackClearTime_ = seconds; }
    float getTimeAttackClearTime() const { return timeAttackClearTime_; }
    void setGamePlayCount(int count) { gamePlayCount_ = count; }
    int getGamePlayCount() const { return gamePlayCount_; }

    void setEnemyPosition(int x, int y, int v);
    int getEnemyX() const { return enemyX_; }
    int getEnemyY() const { return enemyY_; }
    int getEnemyV() const { return enemyV_; }
    void setEnemyWinCount(int count) { enemyWinCount_ = count; }
    int getEnemyWinCount() const { return enemyWinCount_; }
    void setEnemyLoseCount(int count) { enemyLoseCount_ = count; }
    int getEnemyLoseCount() const { return enemyLoseCount_; }
    // The counts come from the platform layer and may already be at the top.
    void enemyWin() {
        if (enemyWinCount_ < INT_MAX) ++enemyWinCount_;
    }
    void enemyLose() {
        if (enemyLoseCount_ < INT_MAX) ++enemyLoseCount_;
    }

    // Texts longer than their field are cut to its room, at a character
    // boundary so that no UTF-8 character is split.
    void setEnemyName(const char* name);
    const char* getEnemyName() const { return enemyName_; }
    // The name the player chose on the platform's player page ("" until told).
    void setMyName(const char* name);
    const char* getMyName() const { return myName_; }
    void setMyCountry(const char* country);
    const char* getMyCountry() const { return myCountry_; }
    void setEnemyCountry(const char* country);
    const char* getEnemyCountry() const { return enemyCountry_; }
    void setVersionName(const char* version);
    const char* getVersionName() const { return versionName_; }

    void setEnemyLeft(bool left) { enemyLeft_ = left; }
    bool isEnemyLeft() const { return enemyLeft_; }
    void setNetWork(bool network) { network_ = network; }
    bool isNetWork() const { return network_; }
    bool isFinishGame() const { return finishGame_; }
    bool isWin() const { return win_; }
    bool isPlaying() const { return playing_; }
    bool isPause() const { return pause_; }
    void setInvited(bool invited) { invited_ = invited; }
    bool isInvited() const { return invited_; }

    void resetGame();
    void setFinishGame();
    void setWin();
    void enemyLeftGame();
    void networkDisconnect();
    void pause_app();
    void resume_app();

    void receivePing();
    void sendPing();
    void increaseLatenctTime() { ++latencyTime_; }
    int getLatencyTime() const { return latencyTime_; }
    bool isReceivedPing() const { return receivedPing_; }

    void setStartFinishPosition() { startFinishPosition_ = true; }
    void setStartStartPosition() { startFinishPosition_ = false; }
    bool getStartFinishPosition() const { return startFinishPosition_; }

    void setFlashItemUse() { flashItem_ = false; }
    bool hasFlashItem() const { return flashItem_; }
    void setTorchItemCount(int count) { torchItemCount_ = count < 0 ? 0 : count; }
    int getTorchItemCount() const { return torchItemCount_; }
    void setMoveCountLimit(int limit) { moveCountLimit_ = limit; }
    int getMoveCountLimit() const { return moveCountLimit_; }

    void setGameMode(GameMode::Type mode) { gameMode_ = mode; }
    GameMode::Type getGameMode() const { return gameMode_; }
    void setGPlusTouchAble(bool touchable) { gPlusTouchAble_ = touchable; }
    bool isGPlusTouchAble() const { return gPlusTouchAble_; }
    void increateSocialBtnIndex() { ++socialBtnIndex_; }
    int getSocialBtnindex() const { return socialBtnIndex_; }
    void setContinue(bool granted) { continue_ = granted; }
    bool isContinue() const { return continue_; }

    // Seeds the 48-bit generator with the clock and draws a level 51 .. 250.
    void makeRandomMapLevel();
    // Moves both level counters on by one, within 1 .. 1000 and 1 .. 600; in
    // dark mode the maze level follows the dark stage.
    void nextLevel();
    // Picks the text file's language code from the device language tag and
    // loads its texts.
    void setLanguage(const char* deviceLanguage);
    const char* getLanguage() const { return language_; }
    bool isKorLan() const;

private:
    GameManager() = default;

    int currentLevel_ = 1;
    int currentLevelDarkMode_ = 1;
    int clearGrade_ = 0;
    int gamePlayCount_ = 0;
    int enemyX_ = 0;
    int enemyY_ = 0;
    int enemyV_ = 0;
    int enemyWinCount_ = 0;
    int enemyLoseCount_ = 0;
    char enemyName_[kEnemyNameRoom + 1] = "OTHER";
    char myName_[kEnemyNameRoom + 1] = "";
    bool enemyLeft_ = false;
    bool pause_ = false;
    bool finishGame_ = false;
    bool network_ = false;
    bool win_ = false;
    bool playing_ = false;
    bool startFinishPosition_ = false;
    int clearTime_ = 0;
    float timeAttackClearTime_ = 0.0f;
    char myCountry_[kCountryRoom + 1] = "none";
    char enemyCountry_[kCountryRoom + 1] = "none";
    bool invited_ = false;
    int latencyTime_ = 0;
    bool receivedPing_ = false;
    char language_[kLanguageRoom + 1] = "en";
    char versionName_[kVersionNameRoom + 1] = "";
    bool flashItem_ = true;
    int torchItemCount_ = 0;
    int moveCountLimit_ = 0;
    GameMode::Type gameMode_ = GameMode::Stage;
    bool gPlusTouchAble_ = true;
    int socialBtnIndex_ = 0;
    bool continue_ = false;
};
