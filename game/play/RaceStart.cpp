/*
 * Marks the session as a network game before building the play scene, which depends on that mark.
 */
#include "game/play/RaceStart.h"

#include "engine/Director.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"

namespace RaceStart {

void callback_startMulti() {
    GameManager::getInstance()->setNetWork(true);
    lv::Director::instance().replaceScene(GameScene::scene());
}

}  // namespace RaceStart
