// The stage selection: the 1000 stage levels on one snaking path, each with
// its number, up to three stars and a lock while it cannot be played. A tap
// (or Enter on the focused level) starts the play scene on a playable level.
//
//   lv::Director::instance().replaceScene(StageScene_myscroll::scene());
//
// The first view puts the next level to play at height 210 (70 while at
// most three levels are cleared), with every row of the view whole. Level 1
// shows the tutorial picture in place of its number, raised so that its
// word stands clear of the stars.
#pragma once

#include <array>
#include <string>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/menus/StageScene_myscrollBase.h"

class StageScene_myscroll : public StageScene_myscrollBase {
public:
    static constexpr int kLevels = 1000;
    static constexpr int kMaxIndex = 125;
    static constexpr float kLowest = -34580;
    // How far the tutorial picture stands above level 1's centre: its word
    // fills the picture's lower part, and the stars stand at the button's
    // lower edge.
    static constexpr float kTutorialRise = 16;

    // The nodes of one recycled slot; lines only in slots whose index is a
    // multiple of 8 (vertical, horizontal, vertical, horizontal).
    struct Item {
        lv::Sprite* button = nullptr;
        lv::Sprite* lock = nullptr;
        lv::Sprite* starLeft = nullptr;
        lv::Sprite* starMiddle = nullptr;
        lv::Sprite* starRight = nullptr;
        lv::Label* label = nullptr;
        std::array<lv::Sprite*, 4> lines{};
    };

    static lv::Scene* scene();
    static StageScene_myscroll* create();
    bool init() override;

    void showButton(Item* item, int level);
    void hideButton(Item* item);
    using lv::Node::setPosition;
    void setPosition(Item* item, float y);

    const Item& item(int slot) const { return items_[slot]; }
    lv::Sprite* tutorial() const { return tutorial_; }

protected:
    StageScene_myscroll();

    void showSlot(int slot, int level) override { showButton(&items_[slot], level); }
    void hideSlot(int slot) override { hideButton(&items_[slot]); }
    void placeSlot(int slot, float y) override { setPosition(&items_[slot], y); }
    void moveSlot(int slot, float y) override;
    void labelSlot(int slot, int level) override;
    int clearedLevel() const override;
    std::string lockedText(int nextLevel) const override;
    void startLevel(int level) override;

private:
    std::array<Item, kSlots> items_{};
    lv::Sprite* tutorial_ = nullptr;
};
