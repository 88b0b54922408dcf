// GameScene: the layer every game is played on, the view of its rules. The
// rules (PlayRules: corridor runs, clocks, grades, items, moves, points, the
// tutorial's filter and the end) are a model of their own; the scene builds
// the maze's walls, the figure, the gates and the HUD, feeds the rules with
// the player's input and the frame time, and turns what they report into
// what the player sees and what the session and the player record keep.
//
//   GameManager::getInstance()->setGameMode(GameMode::Stage);
//   GameManager::getInstance()->setCurrentLevel(7);
//   lv::Director::instance().replaceScene(GameScene::scene());
//
// A frame's update adopts a changed control type, opens the pause layer
// when the application was paused, keeps the trail on the figure, hands a
// requested move to the rules and, once the game is finished, opens the
// result layer; then the rules advance by the frame's time and the figure
// is placed where they say. Children found by tag: the pause layer (0), the
// result layer (1), confirmations of other screens (2), the control-type
// popup (3) and the darkness texture (10000).
//
// The parts of the HUD live beside it (StageTimerHud, HintItem,
// TimeAttackHud, DarkItems, RaceLayer, TutorialGuide, GuideArrows,
// GhostFigure); none of them knows the scene.
//
// Input is under one switch, setTouchable: off until the start is over, off
// once the game is finished. Keys (PlayKeys: arrows, W/A/S/D, and a
// controller's stick and pad, which the engine turns into arrows) obey it as
// touches do.
//
// Every finished stage, time-attack and dark game is kept as a replay
// (ReplayStore); GameScene::replayScene plays one back, with the player's
// input ignored and nothing recorded.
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
#include "game/play/BoardLayout.h"
#include "game/play/FigureView.h"
#include "game/play/GameManager.h"
#include "game/play/HintItem.h"
#include "game/play/TutorialGuide.h"
#include "game/rules/Character.h"
#include "game/rules/PlayRules.h"
#include "game/rules/Replay.h"
#include "game/rules/ReplayPlayer.h"
#include "game/ui/SpriteNumber.h"

class DarkItems;
class DarkLayer;
class GhostFigure;
class GuideArrows;
class RaceLayer;
class StageTimerHud;
class TimeAttackHud;

class GameScene : public lv::Layer {
public:
    // Children of the scene, by tag.
    static constexpr int kTagPauseLayer = 0;
    static constexpr int kTagResultLayer = 1;
    static constexpr int kTagConfirmation = 2;
    static constexpr int kTagControlPopup = 3;
    static constexpr int kTagDarkness = 10000;
    // Buttons of the HUD, by tag.
    static constexpr int kTagPauseButton = 1;
    static constexpr int kTagHintButton = HintItem::kTagHintButton;
    static constexpr int kTagHintEmpty = HintItem::kTagHintEmpty;
    static constexpr int kTagRouteSegment = HintItem::kTagRouteSegment;
    // User values of short-lived effects that callback_removeSelf ends.
    static constexpr int kEffectSparkle = 1;
    static constexpr int kEffectWrongSwipe = TutorialGuide::kEffectWrongSwipe;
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
    // A scene that plays `replay` back on its maze, up to its result screen.
    // The session is set to the replay's game; nothing of it is recorded.
    static lv::Scene* replayScene(std::shared_ptr<const Replay> replay);
    // The game of `ghost` (a stage or time attack), played by the player
    // with `ghost` as its ghost in place of the player's own best.
    static lv::Scene* ghostScene(std::shared_ptr<const Replay> ghost);
    static GameScene* create();
    ~GameScene() override;

    bool init() override;
    void onEnter() override;

    // --- Setting up -----------------------------------------------------------
    void initGame(int unused);
    // The level file of the current level read into the rules (its maze,
    // route and move limit).
    void loadMaze();
    void drawMaze();
    void setCharacterPosition();
    void drawStartEffect();
    // Shows the route for a few seconds (the hint).
    void drawRoad();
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
    // Hands the requested move to the rules when the figure may move;
    // request is left as the facing after the run's last turn, 0 when the
    // way is walled.
    void moveCharacter(int& request, lv::Sprite* figure, const Character* cell);
    // The figure has entered a cell of its run.
    void changeCharacterInfo(lv::Node* node, lv::Vec2 cell, int direction);
    void callback_makeFootmark(lv::Node* node);
    // The run is over.
    void callback_afterMove(lv::Node* node);
    void moveCharacterWraper(lv::Node* node);
    void callback_removeSelf(lv::Node* node);
    void twinkle(lv::Vec2 position);
    // The clockwise rotation of the figure entering a cell in direction.
    static float facingFor(int direction) { return FigureView::facingFor(direction); }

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

    // --- Dark items ---------------------------------------------------------------
    // A torch placed at `at` (scene units), the flash used: when the rules
    // take them.
    void torchItem(lv::Vec2 at);
    void flashItem();

    // --- Clock and end ------------------------------------------------------------
    // Starts what shows the clock: the stage bar drains from now.
    void setTimer();
    // A second of the stage clock has passed: its mark or its alarm.
    void updateTime_stage(float unused);
    // The time-attack clock shown anew.
    void updateTime_timeattack(float unused);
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
    const PlayRules& rules() const { return *rules_; }
    const Maze& maze() const { return rules_->maze(); }
    const LevelBand& band() const { return *band_; }
    const BoardLayout& board() const { return board_; }
    // As drawn: the band's, or a little smaller where its maze would not
    // fit the screen (BoardLayout.h).
    float getCellSize() const { return board_.cellSize; }
    lv::Vec2 getMazeOrigin() const { return board_.origin; }
    int getWallThickness() const { return wallThickness; }
    float getSecondsPerCell() const { return secondsPerCell; }
    int getMoveRequest() const { return moveRequest; }
    int getControlType() const { return controlType; }
    bool isTouchable() const { return touchable_; }
    bool isTutorialMode() const { return tutorialMode; }
    int getTutorialStep() const { return rules_->tutorialStep(); }
    int getWrongSwipeCount() const { return tutorial_ ? tutorial_->getWrongSwipeCount() : 0; }
    lv::MenuItem* getHintButton() const { return hint_ ? hint_->getButton() : nullptr; }
    SpriteNumber* getHintCountNumber() const { return hint_ ? hint_->getCountNumber() : nullptr; }
    const std::array<lv::Sprite*, 4>& getControlArrows() const;
    float getTimeAttackClock() const { return rules_->timeAttackClock(); }
    lv::Label* getClockLabel() const;
    lv::Label* getClockFractionLabel() const;
    TimeAttackHud* getTimeAttackHud() const { return timeAttackClock_.get(); }
    const Character* getPlayerCell() const { return &rules_->player(); }
    lv::Sprite* getPlayerFigure() const { return playerFigure; }
    lv::Sprite* getGoalGate() const { return goalGate; }
    lv::SpriteBatch* getWallBatch() const { return wallBatch; }
    // The hint's route, over the board.
    lv::SpriteBatch* getRouteBatch() const { return routeBatch_; }
    // The background and the walls, drawn from one render cache.
    lv::Node* getMazeBoard() const { return mazeBoard_; }
    // The wall sprites drawn for the maze (after the margin strips).
    int getWallSpriteCount() const { return wallSpriteCount_; }
    const std::array<lv::Sprite*, 4>& getControlPads() const { return controlPads; }
    int getElapsedSeconds() const { return rules_->elapsedSeconds(); }
    lv::ProgressBar* getTimeBar() const;
    lv::Sprite* getClockIcon() const;
    lv::Sprite* getStarMark(int i) const;
    // The centre of cell (x, y) as the figure stands on it.
    lv::Vec2 cellCentre(int x, int y) const { return board_.cellCentre(x, y); }
    // The race's part of the scene; nullptr unless built for a network game.
    RaceLayer* getRaceLayer() const { return race_; }
    // The faded figure of the best earlier run; nullptr when there is none.
    GhostFigure* getGhost() const { return ghost_.get(); }
    // This game's replay, kept when it finished by its rules (empty before).
    const Replay* getReplay() const { return replay_ ? replay_.get() : nullptr; }
    // The scene plays a replay back.
    bool isReplayPlayback() const { return playback_ != nullptr; }

private:
    GameScene();
    // What kind of game this scene plays, taken once when it is built: a
    // race's messages that change the session (an invitation accepted, a
    // level, a gate) must not change a game already under way.
    struct PlayFacts {
        bool network = false;
        GameMode::Type mode = GameMode::Stage;
        int level = 1;
        int darkStage = 1;
        bool startAtFinish = false;
    };
    bool isNetwork() const { return facts_.network; }
    GameMode::Type mode() const { return facts_.mode; }
    PlaySetup playSetup() const;
    void buildDisplay();
    void addWallSprite(float x, float y, float width, float height, const lv::Color3B& colour);
    void buildLevelNumber();
    void requestMove(int direction);
    bool hasOverlay() const;
    // The tutorial's filter on every control: true when the move may be
    // requested; a refused one shows the wrong-swipe mark.
    bool passesTutorial(int direction);
    // What the rules report, shown.
    void onPlayEvent(const PlayEvent& e);
    void onStarted();
    void onFinished(const PlayEvent& e);
    void onContinued();
    // What a finished game leaves in the session and the player record.
    void recordStageResult(bool win);
    void recordDarkClear();
    void keepReplay();
    // Sets the session's outcome without touching the player record (a
    // replay played back).
    void showOutcomeOnly();
    void makeGhost();
    // Where a node of another layer stands, in this scene's space.
    lv::Vec2 inSceneSpace(const lv::Node* node) const;
    // Freezes the whole scene once a confirmed quit is on its way to the
    // main menu; true when it is.
    bool freezeIfLeaving();

    // The rules, and the replay that feeds them when one is played back.
    std::unique_ptr<PlayRules> rules_;
    std::shared_ptr<const Replay> playback_;
    std::unique_ptr<ReplayPlayer> playbackPlayer_;
    std::unique_ptr<Replay> replay_;
    std::unique_ptr<GhostFigure> ghost_;
    // The run to race instead of the player's best (ghostScene).
    std::shared_ptr<const Replay> ghostRun_;
    const LevelBand* band_ = nullptr;
    BoardLayout board_;
    int wallThickness = 8;
    float secondsPerCell = 0.1f;

    // Figures and gates.
    lv::Sprite* playerFigure = nullptr;
    int runLength_ = 0;
    FigureView playerView_;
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

    // Drawing.
    lv::Node* mazeBoard_ = nullptr;
    lv::SpriteBatch* wallBatch = nullptr;
    lv::SpriteBatch* routeBatch_ = nullptr;
    lv::Color3B wallColour{120, 80, 25};
    int wallSpriteCount_ = 0;
    lv::Menu* hudMenu_ = nullptr;

    // The parts of the HUD.
    std::unique_ptr<StageTimerHud> stageTimer_;
    std::unique_ptr<TimeAttackHud> timeAttackClock_;
    std::unique_ptr<HintItem> hint_;
    std::unique_ptr<TutorialGuide> tutorial_;
    std::unique_ptr<GuideArrows> guideArrows_;
    bool tutorialMode = false;

    bool breakNoticeSent = false;

    PlayFacts facts_;
    RaceLayer* race_ = nullptr;
    DarkLayer* darkLayer_ = nullptr;
    DarkItems* darkItems_ = nullptr;
    // The touch under way began on a dark item: it moves no figure.
    bool itemTouch_ = false;
    std::vector<bool> wayPainted_;
};
