#include "game/play/TutorialGuide.h"

#include <utility>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Sprite.h"
#include "game/maze/MazeDirection.h"
#include "game/menus/MenuKit.h"
#include "game/play/Tutorial.h"
#include "game/ui/GameText.h"
#include "game/ui/KeyBindings.h"
#include "game/ui/NotePanel.h"

namespace {

// The hand and the mark hold input off while they show; names let each
// know whether the other still does.
const char* const kGuideHandName = "tutorialGuide";
const char* const kWrongSwipeName = "tutorialWrongSwipe";
const char* const kCaptionName = "tutorialControls";
constexpr float kCapHeight = 28;

GameAction actionOf(int direction) {
    switch (direction) {
    case RouteDirection::Up: return GameAction::Up;
    case RouteDirection::Left: return GameAction::Left;
    case RouteDirection::Down: return GameAction::Down;
    default: return GameAction::Right;
    }
}

const char* arrowOf(int direction) {
    switch (direction) {
    case RouteDirection::Up: return "\u2191";
    case RouteDirection::Left: return "\u2190";
    case RouteDirection::Down: return "\u2193";
    default: return "\u2192";
    }
}

// The caps and the words of one taught move on one device.
lv::Node* captionFor(int direction, lv::InputDevice device, bool padControl) {
    const GameAction action = actionOf(direction);
    std::vector<std::string> caps;
    std::string words = GameText::get(KeyBindings::nameKey(action));
    switch (device) {
    case lv::InputDevice::Keyboard: {
        caps.push_back(arrowOf(direction));
        const lv::KeyCode bound = KeyBindings::instance().key(action);
        if (bound != lv::KeyCode::None) caps.push_back(KeyBindings::keyName(bound));
        break;
    }
    case lv::InputDevice::Mouse:
        caps.push_back(arrowOf(direction));
        words = GameText::get(padControl ? "TUTORIAL_PAD_CLICK" : "TUTORIAL_DRAG");
        break;
    case lv::InputDevice::Controller:
        caps.push_back(GameText::get("HELP_DPAD"));
        caps.push_back(arrowOf(direction));
        break;
    }
    lv::Node* row = MenuKit::keyCaps(caps, kCapHeight, 200);
    // The note centres its icon on its own anchor.
    row->setAnchorPoint({0.5f, 0.5f});
    return NotePanel::create(words, TutorialGuide::kCaptionWidest, row);
}

}  // namespace

TutorialGuide::TutorialGuide(lv::Node* scene, std::function<void(bool)> setInput)
    : scene_(scene), setInput_(std::move(setInput)) {}

void TutorialGuide::drawGuideLine(int index) {
    const Tutorial::Step& s = Tutorial::step(index);
    step_ = index;
    showControls();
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

void TutorialGuide::showControls() {
    if (lv::Node* old = scene_->getChildByName(kCaptionName)) old->removeFromParent();
    shownFor_ = lv::lastInputDevice();
    const Tutorial::Step& s = Tutorial::step(step_);
    if (s.accepted == 0) return;
    lv::Node* caption = captionFor(s.accepted, shownFor_, padControl_);
    caption->setName(kCaptionName);
    const float height = caption->getChildren().front()->getContentSize().height;
    caption->setPosition(240, kCaptionTop - height / 2);
    scene_->addChild(caption, 4);
}

void TutorialGuide::endControls() {
    step_ = -1;
    if (lv::Node* caption = scene_->getChildByName(kCaptionName)) caption->removeFromParent();
}

void TutorialGuide::followControls(bool padControl) {
    if (lv::lastInputDevice() == shownFor_ && padControl == padControl_) return;
    padControl_ = padControl;
    if (step_ >= 0) showControls();
}

lv::Node* TutorialGuide::getControlsCaption() const { return scene_->getChildByName(kCaptionName); }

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
