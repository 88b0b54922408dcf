// GameScene: the layer every game is played on. It owns the maze of the
// current level (read, routed and drawn as tinted wall sprites in one batch),
// the player's figure and its corridor runs, the controls (drag, pads, keys),
// the HUD, the stage clock and the one way a game ends, finishGame.
//
//   GameManager::getInstance()->setGameMode(GameMode::Stage);
//   GameManager::getInstance()->setCurrentLevel(7);
//   lv::Director::instance().replaceScene(GameScene::scene());
//
// A frame's update adopts a changed control type, opens the pause layer
// when the application was paused, keeps the trail on the figure, starts the
// next corridor run when one is requested and, once the game is finished,
// opens the result layer. Children found by tag: the pause layer (0), the
// result layer (1), confirmations of other screens (2), the control-type
// popup (3) and the darkness texture (10000).
//
// Level 1 teaches its moves with a hand and refuses others with a mark
// (Tutorial.cpp); the lens spends a hint item to show the route
// (HintItem.cpp); time attack runs a clock that counts up (TimeAttack.cpp).
//
// Input is under one switch, setTouchable: off until the start effect ends,
// off once the game is finished. Keys (arrows, W/A/S/D, and a controller's
// stick and pad, which the engine turns into arrows) obey it as touches do.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MotionTrail.h"
#include "engine/ProgressBar.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "game/maze/LevelBand.h"
#include "game/maze/Maze.h"
#include "game/rules/Character.h"
#include "game/play/GameManager.h"
#include "game/ui/SpriteNumber.h"

class DarkItems;
class DarkLayer;
class RaceLayer;

class GameScene : public lv::Layer {
public:
    // Children of the scene, by tag.
    static constexpr int kTagPauseLayer = 0;
    static constexpr int kTagResultLayer = 1;
    static constexpr int kTagConfirmation = 2;
    static constexpr int kTagControlPopup = 3;
    static constexpr int kTagDarkness = 10000;
    // Buttons of the HUD's menu, by tag.
    static constexpr int kTagPauseButton = 1;
    static constexpr int kTagHintButton = 2;
    // The hint button while the player has no hint item: pressing it only
    // sounds.
    static constexpr int kTagHintEmpty = 4;
    // The hint's route segments among the walls of wallBatch; walls keep
    // lv::Node::kNoTag, so a child with this tag means the route is shown.
    static constexpr int kTagRouteSegment = 0;
    // User values of short-lived effects that callback_removeSelf ends.
    static constexpr int kEffectSparkle = 1;
    static constexpr int kEffectWrongSwipe = 2;
    // The guide arrows' opacity as they flash.
    static constexpr uint8_t kGuideArrowOpacity = 130;

    // Control types of the player record.
    static constexpr int kDragControl = 4;
    static constexpr int kPadControl = 5;
    // Pad values, in the order of controlPads.
    static constexpr int kPadUp = 14;
    static constexpr int kPadRight = 15;
    static constexpr int kPadDown = 16;
    static constexpr int kPadLeft = 17;
    static constexpr uint8_t kPadShownOpacity = 102;
    // Movement of the finger, in design units, that names a direction.
    static constexpr float kDragThreshold = 30;

    // A new scene holding one GameScene, scaled by the screen scale.
    static lv::Scene* scene();
    static GameScene* create();
    ~GameScene() override;

    bool init() override;
    void onEnter() override;

    // --- Setting up -----------------------------------------------------------
    void initGame(int unused);
    // The level file of the current level read into the grid, and its route
    // found (the first steps of initGame).
    void loadMaze();
    void drawMaze();
    void setCharacterPosition();
    void drawStartEffect();
    // Shows the route for a few seconds (the hint).
    void drawRoad();
    // The hint button and its count (stage mode, not a race).
    void buildHintButton();
    // The clock and best time of a time-attack game.
    void buildTimeAttackClock();
    void setTouchable(lv::Node* unused, bool enabled);

    // --- Every frame ----------------------------------------------------------
    void update(float dt) override;
    // Dark mode: the darkness, made on the first call, drawn anew with the
    // figure's light.
    void drawDark(float dt);
    // Dark mode: the walked cell stays lit from now on (once per cell).
    void setWayMask(int cellX, int cellY);
    DarkLayer* getDarkLayer() const { return darkLayer_; }
    // The items, moves and points of a single-player dark game; nullptr otherwise.
    DarkItems* getDarkItems() const { return darkItems_; }

    // --- Movement ---------------------------------------------------------------
    // Starts the corridor run that request names when the figure may move;
    // request is left as the facing after the run's last turn, 0 when the
    // way is walled.
    void moveCharacter(int& request, lv::Sprite* figure, Character* cell);
    void changeCharacterInfo(lv::Node* node, lv::Vec2 cell);
    void callback_makeFootmark(lv::Node* node);
    void callback_afterMove(lv::Node* node);
    void moveCharacterWraper(lv::Node* node);
    void callback_removeSelf(lv::Node* node);
    void twinkle(lv::Vec2 position);
    // The clockwise rotation of the figure entering a cell in direction.
    static float facingFor(int direction);

    // --- Controls ---------------------------------------------------------------
    void onTouchesBegan(const std::vector<lv::Touch*>& touches, lv::Event* event) override;
    void onTouchesMoved(const std::vector<lv::Touch*>& touches, lv::Event* event) override;
    void onTouchesEnded(const std::vector<lv::Touch*>& touches, lv::Event* event) override;
    void onTouchesCancelled(const std::vector<lv::Touch*>& touches, lv::Event* event) override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    void controlBegan(lv::Vec2 p);
    void controlMoved(lv::Vec2 p);
    void controlEnded(lv::Vec2 p);
    void callback_btn(int padValue);
    void dragControl(float x, float y);
    void showControlPad();
    void hideControlPad();
    // The move a swipe of d names (1 up, 2 left, 3 down, 4 right); 0 when it
    // is shorter than the threshold.
    static int swipeDirection(lv::Vec2 d);
    // The move a key names, 0 for other keys.
    static int keyDirection(lv::KeyCode key);

    // --- Tutorial and guides ------------------------------------------------------
    // The hand that shows the current step's swipe; input is off while it moves.
    void drawGuideLine();
    void nextTutorialLevel();
    // The wrong-swipe mark; input is off while it shows.
    void drawXsprite();
    // Flashes an arrow towards each open side of the figure's cell.
    void showGuideArrow();
    // Keeps the hint button's count and tag in step with the player record.
    void changeSearchItemIcon();
    // Uses a hint item: the route is shown unless it already is or no item is left.
    void useHint();

    // --- Clock and end ------------------------------------------------------------
    void setTimer();
    void updateTime_stage(float dt);
    void updateTime_timeattack(float dt);
    // Ends the game once: a second call, whatever makes it, changes nothing.
    void finishGame(bool win);
    // The clear grade of a stage game: stars minus one (2, 1, 0), -1 lost.
    static int stageGrade(const LevelBand& band, int elapsedSeconds, bool win);
    void setGameoverPopup(float unused);
    void callback_MenuBtn(lv::MenuItem* sender);
    void continueGame();
    // Opens the pause layer unless it, the result layer, a confirmation or
    // the control-type popup is up.
    void openPauseLayer();

    // --- What the scene shows and holds -----------------------------------------
    const Maze& maze() const { return *maze_; }
    const LevelBand& band() const { return *band_; }
    int getCellSize() const { return cellSize; }
    int getMazeOrigin() const { return mazeOrigin; }
    int getWallThickness() const { return wallThickness; }
    float getSecondsPerCell() const { return secondsPerCell; }
    int getMoveRequest() const { return moveRequest; }
    int getControlType() const { return controlType; }
    bool isTouchable() const { return touchable_; }
    bool isTutorialMode() const { return tutorialMode; }
    int getTutorialStep() const { return tutorialStep; }
    int getWrongSwipeCount() const { return wrongSwipeCount; }
    lv::MenuItem* getHintButton() const { return hintButton; }
    SpriteNumber* getHintCountNumber() const { return hintCountNumber; }
    const std::array<lv::Sprite*, 4>& getControlArrows() const { return controlArrows; }
    float getTimeAttackClock() const { return timeAttackClock; }
    lv::Label* getClockLabel() const { return clockLabel; }
    lv::Label* getClockFractionLabel() const { return clockFractionLabel; }
    Character* getPlayerCell() const { return playerCell.get(); }
    lv::Sprite* getPlayerFigure() const { return playerFigure; }
    lv::Sprite* getGoalGate() const { return goalGate; }
    lv::SpriteBatch* getWallBatch() const { return wallBatch; }
    // The background and the walls, drawn from one render cache.
    lv::Node* getMazeBoard() const { return mazeBoard_; }
    // The wall sprites drawn for the maze (after the margin strips).
    int getWallSpriteCount() const { return wallSpriteCount_; }
    const std::array<lv::Sprite*, 4>& getControlPads() const { return controlPads; }
    int getElapsedSeconds() const { return elapsedSeconds; }
    lv::ProgressBar* getTimeBar() const { return timeBar; }
    lv::Sprite* getClockIcon() const { return clockIcon; }
    lv::Sprite* getStarMark(int i) const { return i >= 0 && i < 3 ? starMarks[i] : nullptr; }
    // The centre of cell (x, y) as the figure stands on it.
    lv::Vec2 cellCentre(int x, int y) const;
    // The race's part of the scene; nullptr unless built for a network game.
    RaceLayer* getRaceLayer() const { return race_; }

private:
    GameScene();
    // What kind of game this scene plays, taken once when it is built: a
    // race's messages that change the session (an invitation accepted, a
    // level, a gate) must not change a game already under way.
    struct PlayFacts {
        bool network = false;
        GameMode::Type mode = GameMode::Stage;
        int level = 1;
        bool startAtFinish = false;
    };
    bool isNetwork() const { return facts_.network; }
    GameMode::Type mode() const { return facts_.mode; }
    void buildDisplay();
    void addWallSprite(float x, float y, float width, float height, const lv::Color3B& colour);
    void buildStageTimer();
    void buildLevelNumber();
    void requestMove(int direction);
    bool hasOverlay() const;
    // Whether the tutorial lets the player move this way now.
    bool tutorialAllows(int direction) const;
    // The tutorial's filter on every control: true when the move may be
    // requested; a refused one shows the wrong-swipe mark.
    bool passesTutorial(int direction);
    // Ends the guide hand or the wrong-swipe mark, and gives input back once
    // neither shows.
    void endInputHold(lv::Node* node);
    // The lens's wobble and sparkles as the route appears.
    void drawHintButtonGlint();
    bool isGoal(int x, int y) const;
    // Where a node of another layer stands, in this scene's space.
    lv::Vec2 inSceneSpace(const lv::Node* node) const;
    // Freezes the whole scene once a confirmed quit is on its way to the
    // main menu; true when it is.
    bool freezeIfLeaving();

    // Maze and route.
    std::unique_ptr<Maze> maze_;
    const LevelBand* band_ = nullptr;
    int cellSize = 47;
    int mazeOrigin = 5;
    int wallThickness = 8;
    float secondsPerCell = 0.1f;
    bool hasStart_ = false;
    bool hasFinish_ = false;

    // Figures and gates.
    std::unique_ptr<Character> playerCell;
    lv::Sprite* playerFigure = nullptr;
    lv::MotionTrail* playerTrail = nullptr;
    lv::Sprite* goalGate = nullptr;

    // Controls.
    int controlType = kDragControl;
    int moveRequest = 0;
    std::array<lv::Sprite*, 4> controlPads{};
    std::array<int, 4> padDirections{kPadUp, kPadRight, kPadDown, kPadLeft};
    lv::Sprite* pressedPad = nullptr;
    int pressedPadValue = 0;
    lv::Rect pressedPadBox_;
    lv::Vec2 dragAnchor;
    lv::Vec2 touchStart;
    lv::Vec2 touchLast;
    lv::RefPtr<lv::AllTouchesListener> touchListener_;
    lv::RefPtr<lv::KeyboardListener> keyListener_;
    bool touchable_ = false;
    std::array<lv::Sprite*, 4> controlArrows{};

    // Drawing.
    lv::Node* mazeBoard_ = nullptr;
    lv::SpriteBatch* wallBatch = nullptr;
    lv::Color3B wallColour{120, 80, 25};
    int wallSpriteCount_ = 0;
    lv::Menu* hudMenu_ = nullptr;

    // Stage clock.
    int stageTimeLimit = 80;
    float threeStarRatio = 0.24f;
    float twoStarRatio = 0.5f;
    int elapsedSeconds = 0;
    lv::Sprite* clockIcon = nullptr;
    lv::ProgressBar* timeBar = nullptr;
    std::array<lv::Sprite*, 3> starMarks{};

    // Time-attack clock.
    float timeAttackClock = 0;
    lv::Label* clockLabel = nullptr;
    lv::Label* clockFractionLabel = nullptr;

    // Tutorial and hint.
    bool tutorialMode = false;
    int tutorialStep = 0;
    int wrongSwipeCount = 0;
    lv::MenuItem* hintButton = nullptr;
    SpriteNumber* hintCountNumber = nullptr;
    int shownHintCount = 0;

    bool breakNoticeSent = false;

    PlayFacts facts_;
    RaceLayer* race_ = nullptr;
    DarkLayer* darkLayer_ = nullptr;
    DarkItems* darkItems_ = nullptr;
    // The touch under way began on a dark item: it moves no figure.
    bool itemTouch_ = false;
    std::vector<bool> wayPainted_;
};
