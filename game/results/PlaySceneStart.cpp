#include "game/results/PlaySceneStart.h"

#include <cstdlib>

#include "game/app/GameRandom.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"

namespace PlaySceneStart {

void drawTimeAttackRetry() {
    GameManager* gm = GameManager::getInstance();
    GameRandom::reseed();
    gm->setCurrentLevel(static_cast<int>(lrand48() % 500) + 501);
    if (lrand48() % 2 == 1)
        gm->setStartStartPosition();
    else
        gm->setStartFinishPosition();
}

lv::Scene* newPlayScene() { return GameScene::scene(); }

}  // namespace PlaySceneStart
