#include "game/play/DarkItems.h"

#include <cstdio>

#include "engine/Actions.h"
#include "game/rules/DarkScore.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr const char* kBulb = "ingame/item_light-bulb.png";
constexpr const char* kLightning = "ingame/item_lightning.png";
constexpr const char* kLight = "mask.png";
constexpr const char* kGuide = "ingame/guide.png";

constexpr float kIconY = 680;
constexpr float kTorchX[DarkItems::kTorches] = {378, 328, 278};
constexpr float kFlashX = 220;
constexpr float kPressedScale = 0.95f;
constexpr float kGhostScale = 2.5f;

// The guide hand drags a bulb from the row down onto the maze.
const lv::Vec2 kTorchGuideFrom{320, 680};
const lv::Vec2 kTorchGuideTo{240, 500};
const lv::Vec2 kFlashGuideAt{210, 680};
constexpr int kGuideZ = 6;
constexpr int kOverlayZ = 10;

}  // namespace

int DarkItems::points(int moveLimit, int moveCount, int minimalMoves, int torchesUsed, bool flashUnused) {
    return DarkScore::points(moveLimit, moveCount, minimalMoves, torchesUsed, flashUnused);
}

bool DarkItems::isPerfect(int moveCount, int minimalMoves, int torchesUsed, bool flashUnused) {
    return DarkScore::isPerfect(moveCount, minimalMoves, torchesUsed, flashUnused);
}

DarkItems* DarkItems::create(lv::Node* scene, const lv::Rect& header, const PlayRules& rules) {
    auto* items = new DarkItems();
    if (items->initWith(scene, header, rules)) {
        items->autorelease();
        return items;
    }
    delete items;
    return nullptr;
}

bool DarkItems::initWith(lv::Node* scene, const lv::Rect& header, const PlayRules& rules) {
    if (!init() || !scene) return false;
    scene_ = scene;
    rules_ = &rules;
    header_ = header;
    buildHud();
    showMoves();
    return true;
}

void DarkItems::buildHud() {
    torchGhost = lv::Sprite::create(kLight);
    torchGhost->setScale(kGhostScale);
    auto* bulb = lv::Sprite::create(kBulb);
    const lv::Size light = torchGhost->getContentSize();
    bulb->setPosition(light.width / 2, light.height / 2);
    bulb->setScale(1 / kGhostScale);
    torchGhost->addChild(bulb);
    torchGhost->setVisible(false);
    addChild(torchGhost, 2);

    for (int i = 0; i < kTorches; ++i) {
        auto* icon = lv::Sprite::create(kBulb);
        icon->setPosition(kTorchX[i], kIconY);
        icon->setTag(kTagTorch);
        addChild(icon, 2);
        torchIcons[std::size_t(i)] = icon;
        itemButtons_.push_back(icon);
    }
    // One invisible target over the whole row, so that a press between two
    // bulbs still picks one up.
    const float iconHeight = torchIcons[1]->getContentSize().height;
    torchStrip_ = lv::Sprite::create("white.png", {0, 0, 150, iconHeight});
    torchStrip_->setOpacity(0);
    torchStrip_->setPosition(kTorchX[1], kIconY);
    torchStrip_->setTag(kTagTorch);
    addChild(torchStrip_, 2);
    itemButtons_.push_back(torchStrip_);

    flashIcon = lv::Sprite::create(kLightning);
    flashIcon->setPosition(kFlashX, kIconY);
    flashIcon->setTag(kTagFlash);
    addChild(flashIcon, 2);
    itemButtons_.push_back(flashIcon);

    auto* move = lv::Sprite::create("ingame/move.png");
    move->setPosition(100, 685);
    addChild(move, 2);
    moveLabel = lv::Label::createWithSystemFont("0/0", "", 24);
    // Growing to the right from just past the footprints: centred, a count
    // like "10/17" ran over them.
    moveLabel->setAnchorPoint({0, 0.5f});
    moveLabel->setPosition(move->getPositionX() + move->getContentSize().width / 2 + 6, move->getPositionY());
    addChild(moveLabel, 2);

    auto* badge = lv::Sprite::create("ingame/no.png");
    badge->setPosition(30, 655);
    addChild(badge, 2);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", rules_->setup().darkStage);
    for (int i = 0; digits[i]; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ingame/num%c.png", digits[i]);
        auto* digit = lv::Sprite::create(name);
        digit->setScale(0.7f);
        digit->setPosition(60 + 15 * float(i), 655);
        addChild(digit, 2);
    }
}

void DarkItems::showMoves() {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", rules_->moveCount(), rules_->moveLimit());
    moveLabel->setString(text);
}

lv::Vec2 DarkItems::getTorchPosition(int i) const {
    const std::array<float, 2> at = rules_->torchPosition(i);
    return {at[0], at[1]};
}

// --- Touches ---------------------------------------------------------------------

lv::Rect DarkItems::box(const lv::Sprite* s) {
    // The unscaled size: a pressed button shrinks, the target does not.
    const lv::Size size = s->getContentSize();
    const lv::Vec2 at = s->getPosition();
    // Treats the position as the sprite's centre, so a button with another anchor point would be
    // hit in the wrong place.
    return {at.x - size.width / 2, at.y - size.height / 2, size.width, size.height};
}

lv::Sprite* DarkItems::buttonAt(lv::Vec2 p) const {
    for (lv::Sprite* b : itemButtons_)
        if (box(b).containsPoint(p)) return b;
    return nullptr;
}

bool DarkItems::isTorchButton(const lv::Sprite* s) const {
    return s && (s->getTag() == kTagTorch || s->getTag() == kTagTorchUsed) && rules_->torchesUsed() < kTorches;
}

bool DarkItems::darkBtnBegan(lv::Vec2 p) {
    lv::Sprite* b = buttonAt(p);
    if (!b) return false;
    // A spent item is claimed as well: the touch returns true and the button shrinks, but letting
    // go has no effect.
    pressed_ = b;
    b->setScale(kPressedScale);
    lastMoved_ = p;
    if (isTorchButton(b)) {
        torchGhost->setPosition(p);
        torchGhost->setVisible(true);
    }
    return true;
}

void DarkItems::darkBtnMoved(lv::Vec2 p) {
    lastMoved_ = p;
    if (!pressed_) return;
    pressed_->setScale(box(pressed_).containsPoint(p) ? kPressedScale : 1.0f);
    if (isTorchButton(pressed_)) torchGhost->setPosition(p);
}

DarkItems::Use DarkItems::darkBtnEnded(lv::Vec2 p) {
    Use use = Use::None;
    if (lv::Sprite* b = pressed_) {
        pressed_ = nullptr;
        b->setScale(1.0f);
        if (isTorchButton(b)) {
            if (!header_.containsPoint(p)) use = Use::Torch;
        } else if (b->getTag() == kTagFlash && box(b).containsPoint(p)) {
            use = Use::Flash;
        }
    }
    if (torchGhost->isVisible()) torchGhost->setVisible(false);
    return use;
}

void DarkItems::darkBtnCancelled() {
    if (pressed_) pressed_->setScale(1.0f);
    pressed_ = nullptr;
    torchGhost->setVisible(false);
}

// --- What the rules made happen ----------------------------------------------------

void DarkItems::torchUsed(int index) {
    SoundManager::Instance()->playSound(SOUND_LIST::DARK_LIGHT_ITEM);
    if (index >= 0 && index < kTorches) {
        lv::Sprite* icon = torchIcons[std::size_t(index)];
        icon->setColor(lv::Color3B::gray());
        icon->setTag(kTagTorchUsed);
    }
    removeTorchItemGuide();
}

lv::Sprite* DarkItems::flashUsed() {
    SoundManager::Instance()->playSound(SOUND_LIST::DARK_FRESH_ITEM);
    flashIcon->setTag(kTagFlashUsed);
    flashIcon->setColor(lv::Color3B::gray());
    auto* white = lv::Sprite::create("white.png");
    const lv::Size size = white->getContentSize();
    white->setScale(size.width > 0 ? 480 / size.width : 480, size.height > 0 ? 800 / size.height : 800);
    white->setPosition(240, 400);
    white->setExtendsToWindow(true);
    scene_->addChild(white, kOverlayZ);
    flashOverlay = lv::RefPtr<lv::Sprite>(white);
    removeFlashItemGuide();
    return white;
}

void DarkItems::setBlinkMoveCount() {
    moveLabel->runAction(lv::RepeatForever::create(
        lv::Sequence::create(lv::FadeOut::create(0.2f), lv::FadeIn::create(0.2f), lv::DelayTime::create(0.2f))));
    if (moveWarning) return;
    moveWarning = lv::Sprite::create("ingame/warning.png");
    moveWarning->setPosition(24, 685);
    addChild(moveWarning, 2);
    auto* grow = lv::ScaleBy::create(0.1f, 1.2f);
    // Growing by 1.2 and then running the reverse returns to the starting size, so the endless
    // pulse does not drift.
    moveWarning->runAction(lv::RepeatForever::create(lv::Sequence::create(grow, grow->reverse())));
}

void DarkItems::continueGame() {
    showMoves();
    moveLabel->stopAllActions();
    moveLabel->setOpacity(255);
    if (moveWarning) {
        moveWarning->removeFromParent();
        moveWarning = nullptr;
    }
}

// --- Guides ----------------------------------------------------------------------

void DarkItems::drawTorchItemGuide() {
    if (rules_->torchesUsed() >= 1 || getDarkLevel() > kLastGuidedStage || torchGuideShown) return;
    torchGuideShown = true;
    torchGuide = lv::Sprite::create(kGuide);
    torchGuide->setAnchorPoint({0.5f, 1.0f});
    torchGuide->setPosition(kTorchGuideFrom);
    const lv::Size size = torchGuide->getContentSize();
    auto* light = lv::Sprite::create(kLight);
    light->setPosition(size.width / 2, size.height);
    auto* bulb = lv::Sprite::create(kBulb);
    const lv::Size lightSize = light->getContentSize();
    bulb->setPosition(lightSize.width / 2, lightSize.height / 2);
    light->addChild(bulb);
    torchGuide->addChild(light, -1, 1);
    scene_->addChild(torchGuide, kGuideZ);
    torchGuide->runAction(lv::Sequence::create(
        lv::MoveTo::create(2.0f, kTorchGuideTo), lv::Place::create(kTorchGuideFrom),
        lv::MoveTo::create(2.0f, kTorchGuideTo), lv::Place::create(kTorchGuideFrom),
        lv::MoveTo::create(2.0f, kTorchGuideTo), lv::CallFunc::create([this] { removeTorchItemGuide(); })));
    torchGuideUp = true;
}

void DarkItems::removeTorchItemGuide() {
    if (torchGuideUp) {
        torchGuideUp = false;
        torchGuide->removeFromParent();
        torchGuide = nullptr;
    }
    // Runs even if no torch guide was up, so placing a torch early also brings the flash guide,
    // once. Above the last guided stage drawFlashItemGuide returns without drawing.
    if (!flashGuideShown) drawFlashItemGuide();
}

void DarkItems::drawFlashItemGuide() {
    if (getDarkLevel() > kLastGuidedStage) return;
    flashGuideShown = true;
    if (!rules_->isFlashUnused()) return;
    flashGuide = lv::Sprite::create(kGuide);
    flashGuide->setAnchorPoint({0.5f, 1.0f});
    flashGuide->setPosition(kFlashGuideAt);
    scene_->addChild(flashGuide, kGuideZ);
    std::vector<lv::IntervalAction*> pulses;
    for (int i = 0; i < 3; ++i) {
        auto* grow = lv::ScaleBy::create(1.0f, 1.1f);
        pulses.push_back(grow);
        pulses.push_back(grow->reverse());
    }
    pulses.push_back(lv::CallFunc::create([this] { removeFlashItemGuide(); }));
    flashGuide->runAction(lv::Sequence::create(pulses));
    flashGuideUp = true;
}

void DarkItems::removeFlashItemGuide() {
    if (!flashGuideUp) return;
    flashGuideUp = false;
    flashGuide->removeFromParent();
    flashGuide = nullptr;
}

void DarkItems::removeGuides() {
    // Marked shown first, so that taking the torch's down does not bring
    // the flash's up.
    torchGuideShown = true;
    flashGuideShown = true;
    removeTorchItemGuide();
    removeFlashItemGuide();
}
