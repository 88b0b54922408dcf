#include "game/menus/RaceWaitNote.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/play/GameManager.h"
#include "game/ui/GameText.h"
#include "game/ui/NotePanel.h"

namespace RaceWaitNote {

namespace {

lv::Node* place(lv::Scene* scene, const char* textKey) {
    lv::Node* note = NotePanel::create(GameText::get(textKey));
    note->setName("raceWait");
    note->setPosition(240, kY);
    scene->addChild(note, kZ, kTag);
    return note;
}

}  // namespace

lv::Node* show() {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    if (lv::Node* old = scene->getChildByTag(kTag)) old->removeFromParent();
    lv::Node* note = place(scene, "REMATCH_WAITING");
    note->schedule(
        [scene, note](float) {
            if (!GameManager::getInstance()->isEnemyLeft()) return;
            // This note goes on its next frame, not from inside its own timer.
            note->unschedule("watch");
            note->setVisible(false);
            note->setTag(lv::Node::kNoTag);
            note->runAction(lv::RemoveSelf::create());
            lv::Node* left = place(scene, "REMATCH_LEFT");
            left->runAction(lv::Sequence::create(lv::DelayTime::create(kLeftSeconds), lv::FadeOut::create(0.3f),
                                                 lv::RemoveSelf::create()));
        },
        0, "watch");
    return note;
}

lv::Node* showing() {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    return scene ? scene->getChildByTag(kTag) : nullptr;
}

}  // namespace RaceWaitNote
