// DarkItems: what a single-player dark game adds to the play scene: the
// three torches (dragged from the bulb row onto the maze, where they keep
// burning), the flash (a tap lifts the darkness for a while), the move
// count against the route's move limit with its three-moves-left warning,
// the dark stage number, the item guides of the first three dark stages and
// the points of a clear.
//
//   auto* items = DarkItems::create(scene, header->getBoundingBox());
//   scene->addChild(items, 2);
//   items->setRoute(maze);                   // after the route analysis
//   if (items->darkBtnBegan(p)) ...          // the touch is the items'; no move
//   items->countMove();                      // a run of at least one cell starts
//   if (!atGoal && items->isOutOfMoves()) scene->finishGame(false);
//   items->finishWin();                      // the clear: points, perfect mark
//
// The icons and the torch ghost are children of this node, which stands at
// the scene's origin, so touch points and positions are the scene's. The
// guides and the flash's white overlay go on the scene itself, above the
// controls. The torches' lights and the flash's lift of the darkness are the
// darkness layer's; this node tells it where and when.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class GameScene;
class Maze;

class DarkItems : public lv::Node {
public:
    static constexpr int kTorches = 3;
    // Item buttons, by tag.
    static constexpr int kTagTorchUsed = 10;
    static constexpr int kTagTorch = 11;   // an unused bulb, and the bulb row
    static constexpr int kTagFlashUsed = 12;
    static constexpr int kTagFlash = 13;
    // The warning comes up when this many moves are left.
    static constexpr int kWarnAtMovesLeft = 3;
    // Only the first dark stages teach the items.
    static constexpr int kLastGuidedStage = 3;
    static constexpr int kTorchPoints = 30;
    static constexpr int kFlashPoints = 100;

    // Points of a clear: the moves left over (a clear in fewer than the
    // fewest moves counts as the fewest) and each unused item.
    static int points(int moveLimit, int moveCount, int minimalMoves, int torchesUsed, bool flashUnused);
    // A perfect clear used no item and the fewest moves.
    static bool isPerfect(int moveCount, int minimalMoves, int torchesUsed, bool flashUnused);

    // header: the top HUD band; a torch let go inside it is not placed.
    static DarkItems* create(GameScene* scene, const lv::Rect& header);

    // The move limit and the fewest moves of the maze's route.
    void setRoute(const Maze& maze);

    // --- Touches (scene coordinates) --------------------------------------------
    // True when the touch began on an item button: it then is no control touch.
    bool darkBtnBegan(lv::Vec2 p);
    void darkBtnMoved(lv::Vec2 p);
    void darkBtnEnded(lv::Vec2 p);
    // A lost finger lets go of the item without using it.
    void darkBtnCancelled();
    // T places a torch where the figure stands, F uses the flash: the items
    // without a mouse. True when the key was one of them.
    bool onKey(lv::KeyCode key, lv::Vec2 figure);

    // --- Items --------------------------------------------------------------------
    void torchItem();
    void flashItem();

    // --- Moves --------------------------------------------------------------------
    void countMove();
    bool isOutOfMoves() const { return moveCount >= moveLimit; }
    void setBlinkMoveCount();

    // --- Guides -------------------------------------------------------------------
    // At the end of the start effect.
    void drawTorchItemGuide();
    void removeTorchItemGuide();
    void drawFlashItemGuide();
    void removeFlashItemGuide();
    // The game is over: both guides go and none comes back.
    void removeGuides();

    // --- End and continue -------------------------------------------------------
    // Records a clear: item counts, perfect mark, points, cleared stage.
    void finishWin();
    // A continued game gets a new move budget; the used items stay used.
    void continueGame();

    int getMoveCount() const { return moveCount; }
    int getMoveLimit() const { return moveLimit; }
    int getMinimalMoves() const { return minimalMoves; }
    int getTorchesUsed() const { return torchesUsed; }
    bool isFlashUnused() const { return flashUnused; }
    int getDarkLevel() const { return darkLevel_; }
    lv::Vec2 getTorchPosition(int i) const { return torchPositions[std::size_t(i)]; }
    lv::Sprite* getTorchIcon(int i) const { return torchIcons[std::size_t(i)]; }
    lv::Sprite* getTorchStrip() const { return torchStrip_; }
    lv::Sprite* getFlashIcon() const { return flashIcon; }
    lv::Sprite* getTorchGhost() const { return torchGhost; }
    // The white overlay while it is up (the darkness layer removes it).
    lv::Sprite* getFlashOverlay() const { return flashOverlay && flashOverlay->getParent() ? flashOverlay.get() : nullptr; }
    lv::Label* getMoveLabel() const { return moveLabel; }
    lv::Sprite* getMoveWarning() const { return moveWarning; }
    lv::Sprite* getTorchGuide() const { return torchGuideUp ? torchGuide : nullptr; }
    lv::Sprite* getFlashGuide() const { return flashGuideUp ? flashGuide : nullptr; }

private:
    DarkItems() = default;
    bool initWith(GameScene* scene, const lv::Rect& header);
    void buildHud();
    void showMoves();
    lv::Sprite* buttonAt(lv::Vec2 p) const;
    static lv::Rect box(const lv::Sprite* s);
    bool isTorchButton(const lv::Sprite* s) const;
    void placeTorch(lv::Vec2 at);

    GameScene* scene_ = nullptr;
    lv::Rect header_;
    int darkLevel_ = 1;

    int moveCount = 0;
    int moveLimit = 99;
    int minimalMoves = 99;
    int torchesUsed = 0;
    bool flashUnused = true;
    std::array<lv::Vec2, kTorches> torchPositions{{{1000, 5000}, {1000, 5000}, {1000, 5000}}};

    std::array<lv::Sprite*, kTorches> torchIcons{};   // index 0 rightmost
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
