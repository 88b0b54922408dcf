#include "game/menus/StageScene_myscroll.h"

#include <algorithm>
#include <string>

#include "engine/IntervalActions.h"
#include "engine/SpriteBatch.h"
#include "game/app/SafeareaManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr float kReturnTime = 0.5f;

// Starts a tagged move of half a second; called for each node of a slot, it keeps them together on
// the way.
void moveTo(lv::Node* node, lv::Vec2 to) {
    auto* move = lv::MoveTo::create(kReturnTime, to);
    move->setTag(StageScene_myscrollBase::kTagReturn);
    node->runAction(move);
}

// The places of a slot's nodes around its button centre.
struct Places {
    lv::Vec2 lock, label, starLeft, starMiddle, starRight;
    std::array<lv::Vec2, 4> lines;
};

Places placesAround(float x, float y) {
    return {{x, y},      {x, y + 20},      {x - 22, y - 27},
            {x, y - 25}, {x + 22, y - 27}, {{{60, y - 70}, {240, y}, {420, y + 70}, {240, y + 140}}}};
}

// Keeps a stored value outside 0 to kLevels from producing a scroll place off the path.
int clampedClearLevel() {
    return std::clamp(PlayerInfo::getInstance()->getClearLevel(), 0, StageScene_myscroll::kLevels);
}

}  // namespace

lv::Scene* StageScene_myscroll::scene() {
    auto* scene = lv::Scene::create();
    auto* layer = create();
    // If the layer cannot be built, the caller still gets a scene, only an empty one.
    if (!layer) return scene;
    lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
    layer->setScale(s.x, s.y);
    scene->addChild(layer);
    return scene;
}

StageScene_myscroll* StageScene_myscroll::create() {
    auto* layer = new StageScene_myscroll();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

StageScene_myscroll::StageScene_myscroll() : StageScene_myscrollBase({kLevels, kMaxIndex, kLowest}) {
    openWindowAt(clampedClearLevel());
}

bool StageScene_myscroll::init() {
    if (!lv::Layer::init()) return false;
    SoundManager::Instance()->playBgm(BGM_LIST::SINGLE_STAGE);
    scheduleUpdate();

    addBackground(lv::Color3B::white());
    lv::Node* window = addWindow();
    auto* hLines = lv::SpriteBatch::create("stage/line_h.png", 18);
    auto* vLines = lv::SpriteBatch::create("stage/line_v.png", 18);
    window->addChild(hLines);
    window->addChild(vLines);
    addFocusMark(window, "stage/stage.png");
    auto* buttons = lv::SpriteBatch::create("stage/stage.png", kSlots);
    auto* locks = lv::SpriteBatch::create("stage/stage_lock.png", kSlots);
    // Left and right star share a picture, so this batch holds two sprites for each slot.
    auto* sideStars = lv::SpriteBatch::create("stage/stage_star1.png", 2 * kSlots);
    auto* middleStars = lv::SpriteBatch::create("stage/stage_star2.png", kSlots);
    window->addChild(buttons);
    window->addChild(locks, 1);
    window->addChild(sideStars);
    window->addChild(middleStars);

    // Must exist before the first showButton(), which uses it without a null test.
    tutorial_ = lv::Sprite::create("stage/tutorial.png");
    tutorial_->setVisible(false);
    addChild(tutorial_, 1);

    for (int i = 0; i < kSlots; ++i) {
        Item& it = items_[i];
        it.button = lv::Sprite::create("stage/stage.png");
        // Slot 13 gets column 5 and height 140 * 3 - 490 = -70. The columns repeat after eight
        // slots, which covers two rows.
        it.button->setPosition(kColumnX[i % 8], 140.0f * (i / 4) - 490);
        buttons->addChild(it.button);
        setSlotButton(i, it.button);
        it.label = lv::Label::createWithSystemFont("", "", 30);
        it.label->setColor({255, 0, 0});
        // Over the lock, and above its padlock, so a locked stage still shows its number.
        window->addChild(it.label, 2);
        it.lock = lv::Sprite::create("stage/stage_lock.png");
        locks->addChild(it.lock);
        it.starLeft = lv::Sprite::create("stage/stage_star1.png");
        it.starRight = lv::Sprite::create("stage/stage_star1.png");
        sideStars->addChild(it.starLeft);
        sideStars->addChild(it.starRight);
        it.starMiddle = lv::Sprite::create("stage/stage_star2.png");
        middleStars->addChild(it.starMiddle);
        // Only the first slot of each block of eight owns lines, two upright and two level; a null
        // lines[0] marks the rest.
        if (i % 8 == 0) {
            for (int l = 0; l < 4; ++l) {
                it.lines[l] = lv::Sprite::create(l % 2 == 0 ? "stage/line_v.png" : "stage/line_h.png");
                (l % 2 == 0 ? vLines : hLines)->addChild(it.lines[l]);
            }
        }
        // Slots start hidden and appear when showButton() gives them a level.
        hideButton(&it);
    }
    // Needs finished slots and tutorial_, since filling and placing a slot touches both.
    resetScrollPosition(base_, false);
    addHeader("stage/subtitle.png", 200, "stage/total.png", PlayerInfo::getInstance()->getTotalStar());
    return true;
}

void StageScene_myscroll::showButton(Item* item, int level) {
    // Only levels of the path are shown, and only their grades are read.
    if (level < 1 || level > kLevels) {
        // A slot that has scrolled past either end of the path is blanked, so it does not keep
        // showing its former level.
        hideButton(item);
        return;
    }
    item->button->setVisible(true);
    // Has to be set before the slot is placed: setPosition() looks for the value 1 to move the
    // tutorial picture along.
    item->button->setUserValue(level);
    item->label->setVisible(true);
    // Depends on the scroll index and not on this level, so each slot shown sets the same result
    // for the one shared picture.
    tutorial_->setVisible(k_ <= 3);
    item->lock->setVisible(clearedLevel() < level - 1);
    // Stars fill from left to right: grade 2 shows left and middle. Clamping makes a stored 7
    // count as 3.
    const int stars = std::clamp(PlayerInfo::getInstance()->getClearGrade(level), 0, 3);
    item->starLeft->setVisible(stars >= 1);
    item->starMiddle->setVisible(stars >= 2);
    item->starRight->setVisible(stars >= 3);
    if (item->lines[0]) {
        for (lv::Sprite* line : item->lines) line->setVisible(true);
        // No row lies below level 1, so the line leading up to it is left out.
        if (level == 1) item->lines[0]->setVisible(false);
    }
}

void StageScene_myscroll::hideButton(Item* item) {
    for (lv::Node* n : {static_cast<lv::Node*>(item->button), static_cast<lv::Node*>(item->label),
                        static_cast<lv::Node*>(item->lock), static_cast<lv::Node*>(item->starLeft),
                        static_cast<lv::Node*>(item->starMiddle), static_cast<lv::Node*>(item->starRight)})
        n->setVisible(false);
    for (lv::Sprite* line : item->lines)
        if (line) line->setVisible(false);
}

void StageScene_myscroll::setPosition(Item* item, float y) {
    const float x = item->button->getPositionX();
    const Places at = placesAround(x, y);
    item->button->setPosition(x, y);
    item->lock->setPosition(at.lock);
    item->label->setPosition(at.label);
    item->starLeft->setPosition(at.starLeft);
    item->starMiddle->setPosition(at.starMiddle);
    item->starRight->setPosition(at.starRight);
    if (item->lines[0])
        for (int l = 0; l < 4; ++l) item->lines[l]->setPosition(at.lines[l]);
    if (item->button->getUserValue() == 1) tutorial_->setPosition(x, y + kTutorialRise);
}

void StageScene_myscroll::moveSlot(int slot, float y) {
    Item& it = items_[slot];
    const float x = it.button->getPositionX();
    const Places at = placesAround(x, y);
    moveTo(it.button, {x, y});
    moveTo(it.lock, at.lock);
    moveTo(it.label, at.label);
    moveTo(it.starLeft, at.starLeft);
    moveTo(it.starMiddle, at.starMiddle);
    moveTo(it.starRight, at.starRight);
    if (it.lines[0])
        for (int l = 0; l < 4; ++l) moveTo(it.lines[l], at.lines[l]);
    if (it.button->getUserValue() == 1) moveTo(tutorial_, {x, y + kTutorialRise});
}

void StageScene_myscroll::labelSlot(int slot, int level) {
    // Level 1's place shows the tutorial picture instead of a number.
    items_[slot].label->setString(level == 1 ? "" : std::to_string(level));
}

// The lock test in showButton() uses this clamped count: with 5 cleared, level 6 is open and level
// 7 locked.
int StageScene_myscroll::clearedLevel() const { return clampedClearLevel(); }

void StageScene_myscroll::startLevel(int level) {
    // Ignores a number off the path before any game state is changed.
    if (level < 1 || level > kLevels) return;
    GameManager::getInstance()->setGameMode(GameMode::Stage);
    // Here the place on the path is itself the level to play, with no table between as in the dark
    // mode. Mode and level are set before the play scene is opened.
    GameManager::getInstance()->setCurrentLevel(level);
    openPlayScene();
}

std::string StageScene_myscroll::lockedText(int nextLevel) const {
    return GameText::format("LOCKED_STAGE", {{"n", std::to_string(nextLevel)}});
}
