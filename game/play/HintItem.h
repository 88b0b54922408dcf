// HintItem: the hint item of a stage game: the lens button with the count of
// hint items, and the route it shows for a few seconds over the walls, in a
// batch of its own (so that the cached board of walls is never drawn again).
//
//   hint_ = std::make_unique<HintItem>(scene, [this](lv::MenuItem* b) { callback_MenuBtn(b); });
//   hint_->changeSearchItemIcon();             // every frame
//   if (hint_->spend()) rules.useHint();       // the lens pressed
//   hint_->drawRoad(maze, board, routeBatch);   // on the rules' HintUsed
//
// Its nodes are the scene's children; the scene owns this object.
#pragma once

#include <functional>

#include "engine/MenuItem.h"
#include "engine/Node.h"
#include "engine/SpriteBatch.h"
#include "game/maze/Maze.h"
#include "game/play/BoardLayout.h"
#include "game/ui/SpriteNumber.h"

class HintItem {
public:
    // The lens while the player has hint items, and while none is left
    // (pressing it then only sounds).
    static constexpr int kTagHintButton = 2;
    static constexpr int kTagHintEmpty = 4;
    // The route's segments in the route batch: a child with this tag means
    // the route is shown.
    static constexpr int kTagRouteSegment = 0;

    HintItem(lv::Node* scene, std::function<void(lv::MenuItem*)> onPress);

    // Keeps the count and the button's tag in step with the player record.
    void changeSearchItemIcon();
    // The lens pressed: true when a hint item was spent for the route, which
    // the caller then shows. With no item left, or the route still shown,
    // nothing is spent.
    bool spend(const lv::SpriteBatch* route);
    // The route from start to goal over the walls, for a few seconds, and
    // the lens's glint.
    void drawRoad(const Maze& maze, const BoardLayout& board, lv::SpriteBatch* route);
    void twinkle(lv::Vec2 position);

    lv::MenuItem* getButton() const { return button_; }
    SpriteNumber* getCountNumber() const { return count_; }

private:
    void drawGlint();

    lv::MenuItem* button_ = nullptr;
    SpriteNumber* count_ = nullptr;
    int shown_ = 0;
};
