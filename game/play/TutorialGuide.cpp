#include "game/play/TutorialGuide.h"

#include <utility>

#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "game/play/Tutorial.h"

namespace {

// The hand and the mark hold input off while they show; names let each
// know whether the other still does.
const char* const kGuideHandName = "tutorialGuide";
const char* const kWrongSwipeName = "tutorialWrongSwipe";

}  // namespace

TutorialGuide::TutorialGuide(lv::Node* scene, std::function<void(bool)> setInput)
    : scene_(scene), setInput_(std::move(setInput)) {}

void TutorialGuide::drawGuideLine(int index) {
    const Tutorial::Step& s = Tutorial::step(index);
    if (s.accepted == 0) return;
    setInput_(false);
    if (lv::Node* old = scene_->getChildByName(kGuideHandName)) old->removeFromParent();
    auto* hand = lv::Sprite::create("ingame/guide.png");
    hand->setName(kGuideHandName);
    hand->setPosition(s.handAt);
    scene_->addChild(hand, 4);
    // The hand shows for a frame where the step begins before it moves:
    // it comes as a move ends, and sets out with the next frame.
    const lv::Vec2 by = s.handBy;
    hand->scheduleOnce(
        [this, hand, by](float) {
            hand->runAction(lv::Sequence::create(lv::MoveBy::create(Tutorial::kHandSeconds, by),
                                                 lv::CallFuncN::create([this](lv::Node* n) { endInputHold(n); })));
        },
        0, "setOut");
}

void TutorialGuide::drawXsprite() {
    if (scene_->getChildByName(kWrongSwipeName)) return;
    setInput_(false);
    auto* mark = lv::Sprite::create("ingame/x.png");
    mark->setName(kWrongSwipeName);
    mark->setScale(2.0f);
    mark->setPosition(240, 300);
    mark->setOpacity(0);
    mark->setUserValue(kEffectWrongSwipe);
    scene_->addChild(mark, 4);
    mark->runAction(lv::Sequence::create(lv::FadeIn::create(0.3f), lv::FadeOut::create(0.3f),
                                         lv::CallFuncN::create([this](lv::Node* n) { endInputHold(n); })));
}

bool TutorialGuide::takeSecondWrongSwipe() {
    if (wrongSwipes_ < 2) return false;
    wrongSwipes_ = 0;
    return true;
}

void TutorialGuide::endInputHold(lv::Node* node) {
    if (node->getUserValue() == kEffectWrongSwipe) ++wrongSwipes_;
    node->removeFromParent(true);
    // The last of the hand and the mark to go gives input back; the scene's
    // switch refuses it once the game is finished.
    if (!scene_->getChildByName(kGuideHandName) && !scene_->getChildByName(kWrongSwipeName)) setInput_(true);
}
