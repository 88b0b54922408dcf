#include "game/ui/Toast.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/ui/NotePanel.h"

namespace {
constexpr float kFade = 0.15f;
}  // namespace

lv::Node* Toast::show(const std::string& text) {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    if (!scene || text.empty()) return nullptr;
    if (lv::Node* old = scene->getChildByTag(kTag)) old->removeFromParent();
    lv::Node* toast = NotePanel::create(text);
    toast->setName("toast");
    toast->setPosition(240, kY);
    scene->addChild(toast, kZ, kTag);
    toast->setOpacity(0);
    toast->runAction(lv::Sequence::create(lv::FadeIn::create(kFade), lv::DelayTime::create(kSeconds),
                                          lv::FadeOut::create(2 * kFade), lv::RemoveSelf::create()));
    return toast;
}

std::string Toast::showing() {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    return NotePanel::textOf(scene ? scene->getChildByTag(kTag) : nullptr);
}
