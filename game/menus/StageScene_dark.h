// The dark stage selection: the 600 dark stages on the same snaking path as
// the stage selection, each numbered, locked until the stage before it is
// cleared and marked when it was cleared perfectly. A tap (or Enter on the
// focused stage) starts the play scene in dark mode on the stage's maze.
//
//   GameManager::getInstance()->setGameMode(GameMode::Dark);
//   lv::Director::instance().replaceScene(StageScene_dark::scene());
//
// The first view puts the next stage to play at height 140 (70 while at
// most three are cleared); from 588 cleared stages on it shows the end of
// the path, stage 600 at height 490.
#pragma once

#include <array>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/menus/StageScene_myscrollBase.h"

class StageScene_dark : public StageScene_myscrollBase {
public:
    static constexpr int kStages = 600;
    static constexpr int kMaxIndex = 75;
    static constexpr float kLowest = -20440;
    // The first dark game's explanation, over the selection.
    static constexpr int kTagDarkIntro = 50;

    // The nodes of one recycled slot; lines only in slots whose index is a
    // multiple of 8 (vertical, horizontal, vertical, horizontal).
    struct Item_dark {
        lv::Sprite* button = nullptr;
        lv::Sprite* lock = nullptr;
        lv::Label* label = nullptr;
        std::array<lv::Sprite*, 4> lines{};
        lv::Sprite* perfect = nullptr;
    };

    static lv::Scene* scene();
    static StageScene_dark* create();
    bool init() override;

    void showButton(Item_dark* item, int stage);
    void hideButton(Item_dark* item);
    using lv::Node::setPosition;
    void setPosition(Item_dark* item, float y);

    const Item_dark& item(int slot) const { return items_[slot]; }

protected:
    StageScene_dark();

    void showSlot(int slot, int stage) override { showButton(&items_[slot], stage); }
    void hideSlot(int slot) override { hideButton(&items_[slot]); }
    void placeSlot(int slot, float y) override { setPosition(&items_[slot], y); }
    void moveSlot(int slot, float y) override;
    void labelSlot(int slot, int stage) override;
    int clearedLevel() const override;
    std::string lockedText(int nextLevel) const override;
    void startLevel(int stage) override;
    void playStage(int stage);

private:
    std::array<Item_dark, kSlots> items_{};
};
