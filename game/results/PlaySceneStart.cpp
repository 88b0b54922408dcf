/*
 * Picks a random time-attack maze and gate into the shared session, and hands out new play scenes.
 */
#include "game/results/PlaySceneStart.h"

#include <cstdlib>
#include <ctime>

#include "game/play/GameScene.h"
#include "game/play/GameManager.h"

namespace PlaySceneStart {

void drawTimeAttackRetry() {
    GameManager* gm = GameManager::getInstance();
    // Reseeding by the second makes calls within the same second draw alike.
    srand48(static_cast<long>(std::time(nullptr)));
    gm->setCurrentLevel(static_cast<int>(lrand48() % 500) + 501);
    if (lrand48() % 2 == 1)
        gm->setStartStartPosition();
    else
        gm->setStartFinishPosition();
}

lv::Scene* newPlayScene() { return GameScene::scene(); }

}  // namespace PlaySceneStart
