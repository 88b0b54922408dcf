#include "game/play/PlayStart.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/consent/AgreeScene.h"
#include "game/consent/GDPRScene.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"

namespace PlayStart {

bool startStageGame(int level) {
    if (level < kFirstStage || level > kLastStage) return false;
    lv::Director& d = lv::Director::instance();
    if (lv::Scene* first = d.getRunningScene()) {
        const std::string& name = first->getName();
        if (name == AgreeScene::kSceneName || name == GDPRScene::kSceneName) return false;
    }
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->setGameMode(GameMode::Stage);
    gm->setStartStartPosition();
    gm->setCurrentLevel(level);
    d.replaceScene(GameScene::scene());
    return true;
}

}  // namespace PlayStart
