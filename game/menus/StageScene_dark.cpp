#include "game/menus/StageScene_dark.h"

#include <algorithm>
#include <string>

#include "engine/IntervalActions.h"
#include "engine/SpriteBatch.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/DarkIntroPopup.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace {

// The number sits above the lock's padlock.
constexpr float kNumberRise = 20;
const lv::Color3B kNumberInk{40, 30, 110};
constexpr float kReturnTime = 0.5f;

// The tag tells the return move apart from other actions on the node. Nodes of a slot all take
// kReturnTime, so they arrive together.
void moveTo(lv::Node* node, lv::Vec2 to) {
    auto* move = lv::MoveTo::create(kReturnTime, to);
    move->setTag(StageScene_myscrollBase::kTagReturn);
    node->runAction(move);
}

std::array<lv::Vec2, 4> linesAround(float y) { return {{{60, y - 70}, {240, y}, {420, y + 70}, {240, y + 140}}}; }

// The stored value comes from a file the player can touch.
int clampedClearStage() {
    // A stored 700 counts as 600 and a stored -5 as 0, so the indexes derived from it keep to the
    // path.
    return std::clamp(PlayerInfo::getInstance()->getClearLevelDarkMode(), 0, StageScene_dark::kStages);
}

}  // namespace

lv::Scene* StageScene_dark::scene() {
    auto* scene = lv::Scene::create();
    auto* layer = create();
    if (!layer) return scene;
    lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
    layer->setScale(s.x, s.y);
    scene->addChild(layer);
    return scene;
}

StageScene_dark* StageScene_dark::create() {
    auto* layer = new StageScene_dark();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

StageScene_dark::StageScene_dark() : StageScene_myscrollBase({kStages, kMaxIndex, kLowest}) {
    openWindowAt(clampedClearStage());
}

bool StageScene_dark::init() {
    if (!lv::Layer::init()) return false;
    SoundManager::Instance()->playBgm(BGM_LIST::DARK_STAGE_BGM);
    scheduleUpdate();

    addBackground({100, 100, 100});
    lv::Node* window = addWindow();
    auto* hLines = lv::SpriteBatch::create("stage/line_h_dark.png", 18);
    auto* vLines = lv::SpriteBatch::create("stage/line_v_dark.png", 18);
    window->addChild(hLines);
    window->addChild(vLines);
    addFocusMark(window, "stage/darkmode_stage.png");
    auto* buttons = lv::SpriteBatch::create("stage/darkmode_stage.png", kSlots);
    auto* locks = lv::SpriteBatch::create("stage/stage_lock.png", kSlots);
    auto* perfects = lv::SpriteBatch::create("stage/perfect_s.png", kSlots);
    window->addChild(buttons);
    window->addChild(locks, 1);
    // The perfect stamp marks cleared stages, never locked ones, and goes over the number.
    window->addChild(perfects, 3);

    for (int i = 0; i < kSlots; ++i) {
        Item_dark& it = items_[i];
        it.button = lv::Sprite::create("stage/darkmode_stage.png");
        it.button->setPosition(kColumnX[i % 8], 140.0f * (i / 4) - 490);
        buttons->addChild(it.button);
        setSlotButton(i, it.button);
        it.label = lv::Label::createWithSystemFont("", "", 30);
        // Deep indigo reads on the pale face of the dark button; red did not.
        it.label->setColor(kNumberInk);
        // Over the lock, and above its padlock, so a locked stage still shows its number.
        window->addChild(it.label, 2);
        it.lock = lv::Sprite::create("stage/stage_lock.png");
        locks->addChild(it.lock);
        it.perfect = lv::Sprite::create("stage/perfect_s.png");
        perfects->addChild(it.perfect);
        if (i % 8 == 0) {
            for (int l = 0; l < 4; ++l) {
                it.lines[l] = lv::Sprite::create(l % 2 == 0 ? "stage/line_v_dark.png" : "stage/line_h_dark.png");
                (l % 2 == 0 ? vLines : hLines)->addChild(it.lines[l]);
            }
        }
        hideButton(&it);
    }
    resetScrollPosition(base_, false);
    addHeader("stage/darkmode.png", 170, "stage/total_dark.png", PlayerInfo::getInstance()->getTotalDarkModePoint());
    return true;
}

void StageScene_dark::showButton(Item_dark* item, int stage) {
    // Only stages of the path are shown, and only their records are read.
    if (stage < 1 || stage > kStages) {
        hideButton(item);
        return;
    }
    item->button->setVisible(true);
    item->button->setUserValue(stage);
    item->label->setVisible(true);
    // A stage is open when the one before it is cleared: with 12 cleared, 13 is open and 14
    // locked.
    item->lock->setVisible(clearedLevel() < stage - 1);
    item->perfect->setVisible(PlayerInfo::getInstance()->getDarkModePerfectClear(stage) != 0);
    if (item->lines[0]) {
        for (lv::Sprite* line : item->lines) line->setVisible(true);
        // The first line leads up from the row below, and stage 1 has none.
        if (stage == 1) item->lines[0]->setVisible(false);
    }
}

void StageScene_dark::hideButton(Item_dark* item) {
    for (lv::Node* n : {static_cast<lv::Node*>(item->button), static_cast<lv::Node*>(item->label),
                        static_cast<lv::Node*>(item->lock), static_cast<lv::Node*>(item->perfect)})
        n->setVisible(false);
    for (lv::Sprite* line : item->lines)
        if (line) line->setVisible(false);
}

void StageScene_dark::setPosition(Item_dark* item, float y) {
    const float x = item->button->getPositionX();
    item->button->setPosition(x, y);
    item->lock->setPosition(x, y);
    item->label->setPosition(x, y + kNumberRise);
    item->perfect->setPosition(x, y + 10);
    if (item->lines[0]) {
        const auto lines = linesAround(y);
        for (int l = 0; l < 4; ++l) item->lines[l]->setPosition(lines[l]);
    }
}

// Uses the same offsets as setPosition(); if the two differed, the nodes would end a return out of
// place.
void StageScene_dark::moveSlot(int slot, float y) {
    Item_dark& it = items_[slot];
    const float x = it.button->getPositionX();
    moveTo(it.button, {x, y});
    moveTo(it.lock, {x, y});
    moveTo(it.label, {x, y + kNumberRise});
    moveTo(it.perfect, {x, y + 10});
    if (it.lines[0]) {
        const auto lines = linesAround(y);
        for (int l = 0; l < 4; ++l) moveTo(it.lines[l], lines[l]);
    }
}

void StageScene_dark::labelSlot(int slot, int stage) { items_[slot].label->setString(std::to_string(stage)); }

int StageScene_dark::clearedLevel() const { return clampedClearStage(); }

void StageScene_dark::startLevel(int stage) {
    // The level table has an entry for each stage of the path and no more.
    if (stage < 1 || stage > kStages) return;
    // The first dark game is told what dark mode asks first.
    if (DarkIntroPopup::isDue()) {
        if (getChildByTag(kTagDarkIntro)) return;
        if (auto* intro = DarkIntroPopup::create([this, stage] { playStage(stage); }))
            addChild(intro, 100, kTagDarkIntro);
        return;
    }
    playStage(stage);
}

void StageScene_dark::playStage(int stage) {
    GameManager* gm = GameManager::getInstance();
    gm->setGameMode(GameMode::Dark);
    gm->setCurrentLevelDarkMode(stage);
    gm->setCurrentLevel(darkModeLevelTable[stage - 1]);
    openPlayScene();
}

std::string StageScene_dark::lockedText(int nextLevel) const {
    return GameText::format("LOCKED_DARK_STAGE", {{"n", std::to_string(nextLevel)}});
}
