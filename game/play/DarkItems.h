// DarkItems: what a single-player dark game shows on the play scene: the
// three torches (dragged from the bulb row onto the maze), the flash (a tap
// on its icon), the move count against the route's move limit with its
// three-moves-left warning, the dark stage number and the item guides of the
// first three dark stages. The counts, the items left and the points are the
// rules' (PlayRules); this node shows them and turns touches into item use.
//
//   auto* items = DarkItems::create(scene, header->getBoundingBox(), rules);
//   scene->addChild(items, 2);
//   if (items->darkBtnBegan(p)) ...          // the touch is the items'; no move
//   switch (items->darkBtnEnded(p)) {        // the scene then asks the rules
//   case DarkItems::Use::Torch: rules.useTorch(items->getDropPoint()...); ...
//   // and on the rules' events:
//   items->showMoves();   items->setBlinkMoveCount();   items->torchUsed(i);
//   lv::Sprite* white = items->flashUsed();   // the overlay, for the darkness
//
// The icons and the torch ghost are children of this node, which stands at
// the scene's origin, so touch points and positions are the scene's. The
// guides and the flash's white overlay go on the scene itself, above the
// controls.
#pragma once

#include <array>
#include <vector>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "game/rules/PlayRules.h"

class DarkItems : public lv::Node {
public:
    static constexpr int kTorches = PlayRules::kTorches;
    // Item buttons, by tag.
    static constexpr int kTagTorchUsed = 10;
    static constexpr int kTagTorch = 11;  // an unused bulb, and the bulb row
    static constexpr int kTagFlashUsed = 12;
    static constexpr int kTagFlash = 13;
    // Only the first dark stages teach the items.
    static constexpr int kLastGuidedStage = 3;

    // What a touch on the items asks for when it ends.
    enum class Use { None, Torch, Flash };

    // The points of a clear and its perfect mark (the rules' DarkScore).
    static int points(int moveLimit, int moveCount, int minimalMoves, int torchesUsed, bool flashUnused);
    static bool isPerfect(int moveCount, int minimalMoves, int torchesUsed, bool flashUnused);

    // header: the top HUD band; a torch let go inside it is not placed.
    static DarkItems* create(lv::Node* scene, const lv::Rect& header, const PlayRules& rules);

    // --- Touches (scene coordinates) --------------------------------------------
    // True when the touch began on an item button: it then is no control touch.
    bool darkBtnBegan(lv::Vec2 p);
    void darkBtnMoved(lv::Vec2 p);
    Use darkBtnEnded(lv::Vec2 p);
    // A lost finger lets go of the item without using it.
    void darkBtnCancelled();
    // Where a dragged torch was last seen: where it is placed.
    lv::Vec2 getDropPoint() const { return lastMoved_; }

    // --- What the rules made happen ---------------------------------------------------
    void showMoves();
    // The three-moves-left warning: the count blinks, the warning icon beats.
    void setBlinkMoveCount();
    // Torch `index` was placed: its icon goes grey, its guide goes.
    void torchUsed(int index);
    // The flash was used: its icon goes grey; returns the white overlay now
    // on the scene, which the darkness takes down as it lifts.
    lv::Sprite* flashUsed();
    // A continued game: the count from 0 without the warning.
    void continueGame();

    // --- Guides -------------------------------------------------------------------
    // At the end of the start effect.
    void drawTorchItemGuide();
    void removeTorchItemGuide();
    void drawFlashItemGuide();
    void removeFlashItemGuide();
    // The game is over: both guides go and none comes back.
    void removeGuides();

    int getMoveCount() const { return rules_->moveCount(); }
    int getMoveLimit() const { return rules_->moveLimit(); }
    int getMinimalMoves() const { return rules_->minimalMoves(); }
    int getTorchesUsed() const { return rules_->torchesUsed(); }
    bool isFlashUnused() const { return rules_->isFlashUnused(); }
    int getDarkLevel() const { return rules_->setup().darkStage; }
    lv::Vec2 getTorchPosition(int i) const;
    lv::Sprite* getTorchIcon(int i) const { return torchIcons[std::size_t(i)]; }
    lv::Sprite* getTorchStrip() const { return torchStrip_; }
    lv::Sprite* getFlashIcon() const { return flashIcon; }
    lv::Sprite* getTorchGhost() const { return torchGhost; }
    // The white overlay while it is up (the darkness layer removes it).
    lv::Sprite* getFlashOverlay() const {
        return flashOverlay && flashOverlay->getParent() ? flashOverlay.get() : nullptr;
    }
    lv::Label* getMoveLabel() const { return moveLabel; }
    lv::Sprite* getMoveWarning() const { return moveWarning; }
    lv::Sprite* getTorchGuide() const { return torchGuideUp ? torchGuide : nullptr; }
    lv::Sprite* getFlashGuide() const { return flashGuideUp ? flashGuide : nullptr; }

private:
    DarkItems() = default;
    bool initWith(lv::Node* scene, const lv::Rect& header, const PlayRules& rules);
    void buildHud();
    lv::Sprite* buttonAt(lv::Vec2 p) const;
    static lv::Rect box(const lv::Sprite* s);
    bool isTorchButton(const lv::Sprite* s) const;

    lv::Node* scene_ = nullptr;
    const PlayRules* rules_ = nullptr;
    lv::Rect header_;

    std::array<lv::Sprite*, kTorches> torchIcons{};  // index 0 rightmost
    lv::Sprite* torchStrip_ = nullptr;
    lv::Sprite* flashIcon = nullptr;
    lv::Sprite* torchGhost = nullptr;
    lv::RefPtr<lv::Sprite> flashOverlay;
    lv::Label* moveLabel = nullptr;
    lv::Sprite* moveWarning = nullptr;
    lv::Sprite* torchGuide = nullptr;
    lv::Sprite* flashGuide = nullptr;
    bool torchGuideUp = false, flashGuideUp = false;
    bool torchGuideShown = false, flashGuideShown = false;

    std::vector<lv::Sprite*> itemButtons_;
    lv::Sprite* pressed_ = nullptr;
    lv::Vec2 lastMoved_{1000, 5000};
};
