#include "game/play/DarkItems.h"

#include <cstdio>

#include "engine/Actions.h"
#include "game/maze/Maze.h"
#include "game/play/DarkLayer.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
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

lv::KeyCode letter(char c) { return lv::KeyCode(int(lv::KeyCode::A) + (c - 'a')); }

}  // namespace

int DarkItems::points(int moveLimit, int moveCount, int minimalMoves, int torchesUsed, bool flashUnused) {
    const int counted = moveCount < minimalMoves ? minimalMoves : moveCount;
    return moveLimit - counted + kTorchPoints * (kTorches - torchesUsed) + (flashUnused ? kFlashPoints : 0);
}

bool DarkItems::isPerfect(int moveCount, int minimalMoves, int torchesUsed, bool flashUnused) {
    return flashUnused && torchesUsed == 0 && moveCount <= minimalMoves;
}

DarkItems* DarkItems::create(GameScene* scene, const lv::Rect& header) {
    auto* items = new DarkItems();
    if (items->initWith(scene, header)) {
        items->autorelease();
        return items;
    }
    delete items;
    return nullptr;
}

bool DarkItems::initWith(GameScene* scene, const lv::Rect& header) {
    if (!init() || !scene) return false;
    scene_ = scene;
    header_ = header;
    darkLevel_ = GameManager::getInstance()->getCUrrentLevelDarkMode();
    buildHud();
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
    std::snprintf(digits, sizeof digits, "%d", darkLevel_);
    for (int i = 0; digits[i]; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ingame/num%c.png", digits[i]);
        auto* digit = lv::Sprite::create(name);
        digit->setScale(0.7f);
        digit->setPosition(60 + 15 * float(i), 655);
        addChild(digit, 2);
    }
}

void DarkItems::setRoute(const Maze& maze) {
    moveLimit = maze.moveLimit;
    minimalMoves = maze.minimalMoves;
    showMoves();
    GameManager::getInstance()->setMoveCountLimit(moveLimit);
}

void DarkItems::showMoves() {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", moveCount, moveLimit);
    moveLabel->setString(text);
}

// --- Touches ---------------------------------------------------------------------

lv::Rect DarkItems::box(const lv::Sprite* s) {
    // The unscaled size: a pressed button shrinks, the target does not.
    const lv::Size size = s->getContentSize();
    const lv::Vec2 at = s->getPosition();
    return {at.x - size.width / 2, at.y - size.height / 2, size.width, size.height};
}

lv::Sprite* DarkItems::buttonAt(lv::Vec2 p) const {
    for (lv::Sprite* b : itemButtons_)
        if (box(b).containsPoint(p)) return b;
    return nullptr;
}

bool DarkItems::isTorchButton(const lv::Sprite* s) const {
    return s && (s->getTag() == kTagTorch || s->getTag() == kTagTorchUsed) && torchesUsed < kTorches;
}

bool DarkItems::darkBtnBegan(lv::Vec2 p) {
    lv::Sprite* b = buttonAt(p);
    if (!b) return false;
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

void DarkItems::darkBtnEnded(lv::Vec2 p) {
    if (lv::Sprite* b = pressed_) {
        pressed_ = nullptr;
        b->setScale(1.0f);
        if (isTorchButton(b)) {
            if (!header_.containsPoint(p)) torchItem();
        } else if (b->getTag() == kTagFlash && box(b).containsPoint(p)) {
            flashItem();
        }
    }
    if (torchGhost->isVisible()) torchGhost->setVisible(false);
}

void DarkItems::darkBtnCancelled() {
    if (pressed_) pressed_->setScale(1.0f);
    pressed_ = nullptr;
    torchGhost->setVisible(false);
}

bool DarkItems::onKey(lv::KeyCode key, lv::Vec2 figure) {
    if (key == letter('t')) {
        if (torchesUsed < kTorches) {
            lastMoved_ = figure;
            torchItem();
        }
        return true;
    }
    if (key == letter('f')) {
        if (flashUnused) flashItem();
        return true;
    }
    return false;
}

// --- Items -----------------------------------------------------------------------

void DarkItems::torchItem() {
    if (torchesUsed >= kTorches) return;
    SoundManager::Instance()->playSound(SOUND_LIST::DARK_LIGHT_ITEM);
    placeTorch(lastMoved_);
    lv::Sprite* icon = torchIcons[std::size_t(torchesUsed)];
    icon->setColor(lv::Color3B::gray());
    icon->setTag(kTagTorchUsed);
    ++torchesUsed;
    removeTorchItemGuide();
}

void DarkItems::placeTorch(lv::Vec2 at) {
    torchPositions[std::size_t(torchesUsed)] = at;
    if (DarkLayer* dark = scene_->getDarkLayer()) dark->setTorch(torchesUsed, at);
}

void DarkItems::flashItem() {
    // A used flash does nothing: the one of a game is spent.
    if (!flashUnused) return;
    SoundManager::Instance()->playSound(SOUND_LIST::DARK_FRESH_ITEM);
    GameManager::getInstance()->setFlashItemUse();
    flashIcon->setTag(kTagFlashUsed);
    flashIcon->setColor(lv::Color3B::gray());
    flashUnused = false;

    auto* white = lv::Sprite::create("white.png");
    const lv::Size size = white->getContentSize();
    white->setScale(size.width > 0 ? 480 / size.width : 480, size.height > 0 ? 800 / size.height : 800);
    white->setPosition(240, 400);
    scene_->addChild(white, kOverlayZ);
    flashOverlay = lv::RefPtr<lv::Sprite>(white);
    if (DarkLayer* dark = scene_->getDarkLayer()) {
        // Lifts the darkness shortly, brings it back later, stops a fade-in
        // under way and takes the overlay down with the lift.
        dark->flash(white);
    } else {
        white->runAction(lv::Sequence::create(lv::DelayTime::create(DarkLayer::kFlashLift), lv::RemoveSelf::create()));
    }
    removeFlashItemGuide();
}

// --- Moves -----------------------------------------------------------------------

void DarkItems::countMove() {
    ++moveCount;
    showMoves();
    if (moveLimit - moveCount == kWarnAtMovesLeft) setBlinkMoveCount();
}

void DarkItems::setBlinkMoveCount() {
    moveLabel->runAction(lv::RepeatForever::create(
        lv::Sequence::create(lv::FadeOut::create(0.2f), lv::FadeIn::create(0.2f), lv::DelayTime::create(0.2f))));
    if (moveWarning) return;
    moveWarning = lv::Sprite::create("ingame/warning.png");
    moveWarning->setPosition(24, 685);
    addChild(moveWarning, 2);
    auto* grow = lv::ScaleBy::create(0.1f, 1.2f);
    moveWarning->runAction(lv::RepeatForever::create(lv::Sequence::create(grow, grow->reverse())));
}

// --- Guides ----------------------------------------------------------------------

void DarkItems::drawTorchItemGuide() {
    if (torchesUsed >= 1 || darkLevel_ > kLastGuidedStage || torchGuideShown) return;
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
    if (!flashGuideShown) drawFlashItemGuide();
}

void DarkItems::drawFlashItemGuide() {
    if (darkLevel_ > kLastGuidedStage) return;
    flashGuideShown = true;
    if (!flashUnused) return;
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

// --- End and continue ------------------------------------------------------------

void DarkItems::finishWin() {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    // Points, perfect mark and clear level are written as one step, so that
    // a crash leaves all of them as they were or all recorded.
    PlayerInfo::Batch record(player);
    gm->setTorchItemCount(torchesUsed);
    if (moveCount <= minimalMoves) moveCount = minimalMoves;
    if (isPerfect(moveCount, minimalMoves, torchesUsed, flashUnused)) {
        player->setDarkModePerfectClear(darkLevel_);
        player->setPerfect(true);
    }
    // Recorded for this game's stage and mode, whatever a race invitation
    // arriving meanwhile made of the session.
    const GameMode::Type sessionMode = gm->getGameMode();
    const int sessionStage = gm->getCUrrentLevelDarkMode();
    gm->setGameMode(GameMode::Dark);
    gm->setCurrentLevelDarkMode(darkLevel_);
    gm->setClearGrade(points(moveLimit, moveCount, minimalMoves, torchesUsed, flashUnused));
    gm->setGameMode(sessionMode);
    gm->setCurrentLevelDarkMode(sessionStage);
    player->setClearLevelDarkMode(darkLevel_);
}

void DarkItems::continueGame() {
    moveCount = 0;
    showMoves();
    moveLabel->stopAllActions();
    moveLabel->setOpacity(255);
    if (moveWarning) {
        moveWarning->removeFromParent();
        moveWarning = nullptr;
    }
    // The session starts a continued game with fresh items; this game's
    // used ones stay used, so the result never shows a bonus the points
    // do not hold.
    GameManager* gm = GameManager::getInstance();
    if (!flashUnused) gm->setFlashItemUse();
    gm->setTorchItemCount(torchesUsed);
}
