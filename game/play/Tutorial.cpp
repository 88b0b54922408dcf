/*
 * Guides the first moves of the game and holds input while it does so. tutorialStep selects a row
 * of the table, against which swipes are checked and from which the hand takes its path. The hand
 * and the wrong-swipe mark each switch input off, and both finish in endInputHold. showGuideArrow
 * does not use the table: it reads the walls around the player's cell.
 */
#include "game/play/Tutorial.h"

#include <array>

#include "engine/Actions.h"
#include "game/maze/MazeDirection.h"
#include "game/play/GameScene.h"

namespace Tutorial {

namespace {

// All three motions end at (240, 300): down runs from y 450 by -150, right from x 120 by 120, up
// from y 150 by 150. The wrong-swipe mark appears at that same point.
const Step kDown{RouteDirection::Down, {240, 450}, {0, -150}};
const Step kRight{RouteDirection::Right, {120, 300}, {120, 0}};
const Step kUp{RouteDirection::Up, {240, 150}, {0, 150}};
const Step kAny{};

// Needs exactly kTaughtSteps entries: a missing one would be a null pointer, which step
// dereferences.
const std::array<const Step*, kTaughtSteps> kSteps = {&kDown, &kDown, &kDown, &kRight, &kDown, &kRight, &kUp};

}  // namespace

// Indexes outside 0 to 6 give kAny, whose accepted is 0, so step 7 shows no hand and takes any
// swipe.
const Step& step(int index) { return index >= 0 && index < kTaughtSteps ? *kSteps[std::size_t(index)] : kAny; }

// Step 3 is kRight, so direction 4 passes there and direction 3 does not.
bool accepts(int index, int direction) {
    const int accepted = step(index).accepted;
    return accepted == 0 || accepted == direction;
}

}  // namespace Tutorial

namespace {

// The hand and the mark hold input off while they show; names let each
// know whether the other still does.
const char* const kGuideHandName = "tutorialGuide";
const char* const kWrongSwipeName = "tutorialWrongSwipe";

}  // namespace

bool GameScene::tutorialAllows(int direction) const { return !tutorialMode || Tutorial::accepts(tutorialStep, direction); }

// Unlike tutorialAllows, this shows the mark on a refusal. It does not advance the step;
// nextTutorialLevel does.
bool GameScene::passesTutorial(int direction) {
    if (tutorialAllows(direction)) return true;
    drawXsprite();
    return false;
}

void GameScene::nextTutorialLevel() {
    ++tutorialStep;
    wrongSwipeCount = 0;
}

void GameScene::drawGuideLine() {
    // Nothing teaches a finished game, and nothing may turn its input back on.
    if (GameManager::getInstance()->isFinishGame()) return;
    const Tutorial::Step& s = Tutorial::step(tutorialStep);
    if (s.accepted == 0) return;
    setTouchable(nullptr, false);
    // A repeated hint replaces the old hand, and the new one takes over the input hold.
    if (lv::Node* old = getChildByName(kGuideHandName)) old->removeFromParent();
    auto* hand = lv::Sprite::create("ingame/guide.png");
    hand->setName(kGuideHandName);
    hand->setPosition(s.handAt);
    addChild(hand, 4);
    hand->runAction(lv::Sequence::create(lv::MoveBy::create(Tutorial::kHandSeconds, s.handBy),
                                         lv::CallFuncN::create([this](lv::Node* n) { endInputHold(n); })));
}

void GameScene::drawXsprite() {
    if (GameManager::getInstance()->isFinishGame() || getChildByName(kWrongSwipeName)) return;
    setTouchable(nullptr, false);
    auto* mark = lv::Sprite::create("ingame/x.png");
    mark->setName(kWrongSwipeName);
    mark->setScale(2.0f);
    mark->setPosition(240, 300);
    mark->setOpacity(0);
    mark->setUserValue(kEffectWrongSwipe);
    addChild(mark, 4);
    mark->runAction(lv::Sequence::create(lv::FadeIn::create(0.3f), lv::FadeOut::create(0.3f),
                                         lv::CallFuncN::create([this](lv::Node* n) { endInputHold(n); })));
}

// The node must be gone before the names are looked up, or it would find itself and input would
// stay off. If hand and mark start together, the hand ends after 0.35 s and changes nothing; the
// mark ends after 0.6 s and restores input.
void GameScene::endInputHold(lv::Node* node) {
    callback_removeSelf(node);
    // The last of the hand and the mark to go gives input back; setTouchable
    // refuses it once the game is finished.
    if (!getChildByName(kGuideHandName) && !getChildByName(kWrongSwipeName)) setTouchable(nullptr, true);
}

void GameScene::showGuideArrow() {
    // The bounds are checked before cube is asked for the cell.
    if (isGoal(playerCell->cellX, playerCell->cellY) || !maze_->contains(playerCell->cellX, playerCell->cellY))
        return;
    const MazeCube& c = maze_->cube(playerCell->cellX, playerCell->cellY);
    const float step = float(cellSize);
    // In the order of controlArrows: top, right, bottom, left.
    const bool open[4] = {!c.wallTop, !c.wallRight, !c.wallBottom, !c.wallLeft};
    const lv::Vec2 by[4] = {{0, step}, {step, 0}, {0, -step}, {-step, 0}};
    for (int i = 0; i < 4; ++i) {
        lv::Sprite* arrow = controlArrows[std::size_t(i)];
        if (!open[i] || !arrow) continue;
        // The arrows are reused, so a flash still running is stopped before the arrow is put back
        // on the figure.
        arrow->stopAllActions();
        arrow->setOpacity(kGuideArrowOpacity);
        arrow->setPosition(playerFigure->getPosition());
        arrow->runAction(lv::Sequence::create(lv::MoveBy::create(0.3f, by[i]), lv::DelayTime::create(0.2f),
                                              lv::FadeTo::create(0.1f, 0)));
    }
}
