// Shared by the bridge and desktop-layer tests: a temporary data folder with
// a fresh player record, a layer that records every request (and may pass it
// on), and a readable snapshot of everything an incoming call may change.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Ref.h"
#include "engine/Settings.h"
#include "game/platform/MatchStart.h"
#include "game/platform/PlatformLayer.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "tests/harness/GameDataFolder.h"

namespace fs = std::filesystem;

// Turns a request code into the index of its achievement and asks the player record. It is meant
// for achievement codes, the ones the index lookup knows.
inline bool isConfirmed(int code) {
    return PlayerInfo::getInstance()->isAchievementReported(achievementIndexByCode(code));
}

// Everything the incoming entry points may change, as one comparable text.
inline std::string snapshot() {
    GameManager* g = GameManager::getInstance();
    PlayerInfo* p = PlayerInfo::getInstance();
    std::ostringstream s;
    s << "level=" << g->getCurrentLevel() << " dark=" << g->getCUrrentLevelDarkMode() << " mode=" << g->getGameMode()
      << " pos=" << g->getEnemyX() << "," << g->getEnemyY() << "," << g->getEnemyV()
      << " ewin=" << g->getEnemyWinCount() << " elose=" << g->getEnemyLoseCount() << " ename=" << g->getEnemyName()
      << " myname=" << g->getMyName() << " left=" << g->isEnemyLeft() << " pause=" << g->isPause()
      << " finish=" << g->isFinishGame() << " net=" << g->isNetWork() << " win=" << g->isWin()
      << " playing=" << g->isPlaying() << " startfinish=" << g->getStartFinishPosition()
      << " country=" << g->getMyCountry() << " ecountry=" << g->getEnemyCountry() << " invited=" << g->isInvited()
      << " latency=" << g->getLatencyTime() << " ping=" << g->isReceivedPing() << " lang=" << g->getLanguage()
      << " version=" << g->getVersionName() << " touch=" << g->isGPlusTouchAble() << " gplus=" << p->isLoginGPlus()
      << " fb=" << p->isLoginFacebook() << " wins=" << p->getWinCount() << " losses=" << p->getLoseCount()
      << " match=" << MatchStart::isPending() << " confirmed=";
    for (int i = 0; i < kAchievementCount; ++i) s << p->isAchievementReported(i);
    return s.str();
}

class RecordingLayer : public PlatformLayer {
public:
    explicit RecordingLayer(PlatformLayer* next = nullptr) : next_(next) {}
    void request(const PlatformRequest& r) override {
        requests.push_back(r);
        if (next_) next_->request(r);
    }
    bool hasDestination(int code) override { return !next_ || next_->hasDestination(code); }
    bool isRaceHost() override { return next_ && next_->isRaceHost(); }
    std::vector<int> codes() const {
        std::vector<int> c;
        for (const auto& r : requests) c.push_back(r.code);
        return c;
    }
    std::vector<PlatformRequest> requests;

private:
    // Not owned: the layer passed in must outlive this one.
    PlatformLayer* next_;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<lvtest::GameDataFolder>("lv-platform");
        dir_ = data_->path();
        PlayerInfo::getInstance()->setGPlusLogInState(false);
        // The handler is removed before the pending start is run. A start left over from an
        // earlier test is thus used up without calling anything.
        MatchStart::setHandler(nullptr);
        MatchStart::runPending();
        GameManager::getInstance()->setNetWork(false);
    }
    void TearDown() override {
        // The installed layer is usually a member of the derived test, so the global pointer must
        // be cleared before that member is destroyed.
        setPlatformLayer(nullptr);
        // A handler may refer to variables of a test body that has already ended.
        MatchStart::setHandler(nullptr);
        data_.reset();
        // Listeners and nodes made without a frame to drain them.
        lv::AutoreleasePool::instance().drain();
    }

    // Made in the setup and dropped in the teardown, so each test has a folder of its own.
    std::unique_ptr<lvtest::GameDataFolder> data_;
    fs::path dir_;
};
