#include "game/results/PlaySceneStart.h"

#include <cstdlib>
#include <ctime>

#include "engine/Label.h"
#include "game/play/GameManager.h"

namespace PlaySceneStart {

void drawTimeAttackRetry() {
    GameManager* gm = GameManager::getInstance();
    srand48(static_cast<long>(std::time(nullptr)));
    gm->setCurrentLevel(static_cast<int>(lrand48() % 500) + 501);
    if (lrand48() % 2 == 1)
        gm->setStartStartPosition();
    else
        gm->setStartFinishPosition();
}

// Temporary: until the play scene exists this is a plain scene named after
// it that shows its name; GameScene::scene() replaces it.
lv::Scene* newPlayScene() {
    auto* scene = lv::Scene::create();
    scene->setName(kPlaySceneName);
    auto* label = lv::Label::createWithSystemFont(kPlaySceneName, "", 32);
    label->setPosition(240, 400);
    scene->addChild(label);
    return scene;
}

}  // namespace PlaySceneStart
