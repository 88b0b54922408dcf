#include "game/play/RaceInvitation.h"

#include <string>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/app/PendingScenes.h"
#include "game/menus/ChoicePopup.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"

namespace RaceInvitation {

bool showIfInvited(lv::Node* parent) {
    GameManager* gm = GameManager::getInstance();
    if (!parent || !gm->isInvited()) return false;
    gm->setInvited(false);
    if (parent->getChildByTag(kTag)) return false;
    ChoicePopup* popup = ChoicePopup::create();
    if (!popup) return false;
    popup->setPopupType(ChoicePopupType::INVITED_FRIEND);
    parent->addChild(popup, 200, kTag);
    return true;
}

void checkRunningScene() {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    if (!scene) return;
    // The play scene checks itself. The logo scene goes on its own after a
    // few seconds and the terms and consent must be answered first: the
    // invitation waits for the next screen rather than vanish with them.
    const std::string& name = scene->getName();
    if (name.empty() || name == "AgreeScene" || name == PendingScenes::kConsentScene) return;
    for (lv::Node* child : scene->getChildren())
        if (dynamic_cast<GameScene*>(child)) return;
    showIfInvited(scene);
}

}  // namespace RaceInvitation
