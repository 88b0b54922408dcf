// The layer the play scene puts over itself when a game has ended: the
// outcome of the game (stars and clear time, game over, the dark-mode points,
// the time-attack times, the race banner), the buttons to leave, retry, play
// the next level or share, and after a lost stage or dark game the offer to
// continue it (never over a replay played back, which goes on by itself).
//
//   auto* result = GameoverLayer::create(this);   // the scene to continue; the
//   addChild(result, 100, 1);                     // session holds the outcome
//
// The layer leaves only once: after the first menu, retry or next choice (or
// the back key that leaves), further buttons and keys do nothing, and the
// delayed jump to the main menu is a timer of this layer, so it dies with the
// scene if something else replaced it first. One keyboard listener serves the
// layer while it is on screen: the back key closes the continue offer if it is
// up, else leaves for the main menu; the arrows move the keyboard focus
// between the buttons on screen (only the offer's while it is up) and Enter
// or Space presses the focused one, or the natural next step before any
// arrow: continue, the next level after a win, retry after a loss. After a
// race a note under the buttons says whom a rematch waits for: the other
// player once retry has asked, and that no rematch can come once the other
// player has left.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/ScreenKeys.h"

class GameScene;

class GameoverLayer : public lv::Layer {
public:
    // Button tags of callback_MenuBtn.
    enum ButtonTag : int {
        kTagMenu = 0,
        kTagRetry = 1,
        kTagNext = 2,
        kTagShare = 3,
        kTagCloseOffer = 4,
        kTagContinue = 5,
    };
    // The review prompt's tag among the layer's children.
    static constexpr int kTagReviewPopup = 100;
    static constexpr float kLeaveDelay = 0.4f;
    static constexpr float kStarInterval = 0.5f;
    // The label on the continue button's lower band.
    static constexpr int kTagContinueBand = 20;
    static constexpr lv::Vec2 kDarkRecordAt{190, 612};
    static constexpr lv::Vec2 kTimeAttackRecordAt{140, 275};
    // A race's note of whom the rematch waits for, under the buttons.
    static constexpr int kTagRaceNote = 21;
    static constexpr lv::Vec2 kRaceNoteAt{240, 45};

    // Over the play scene, whose facts say whether the game was a race: an
    // invitation accepted during a stage game turns the session's network
    // flag on well before the race's scene replaces it. Without a scene the
    // session's flag decides.
    static GameoverLayer* create(GameScene* scene = nullptr);
    bool init() override;

    void setGameScene(GameScene* scene) { gameScene_ = scene; }
    GameScene* getGameScene() const { return gameScene_; }

    void callback_MenuBtn(lv::MenuItem* sender);
    void onEnter() override;
    void onExit() override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    // The continue check, every frame while the continue offer exists.
    void update(float dt) override;
    void gotoMain(float dt);

    // Stage results.
    void drawClearMenu();
    void drawStageClear();
    void drawStar(float dt);
    void drawStarLight(lv::Node* star, const lv::Vec2& position);
    void drawClearTime_Stage();
    void drawGameOver();
    void offerContinue();
    void drawContinuePopup();
    // The other modes.
    void drawWin();
    void drawLose();
    void drawDarkModeClear();
    void drawDarkModeGameOver();
    void drawTimeAttackResult();
    void drawNewRecord();

    lv::Node* getContinueOffer() const { return continueOffer_; }
    lv::MenuItem* getButton(ButtonTag tag) const;
    // Stars whose light has played, and stars placed so far.
    int getStarCount() const { return starCount_; }
    int getStarsPlaced() const { return starsPlaced_; }
    // The button that Enter or Space presses: the one with the keyboard
    // focus, else the natural next step (continue, next level, retry).
    lv::MenuItem* getFocusedButton() const;
    // True once a choice has sent the game elsewhere.
    bool isLeaving() const { return leaving_; }

protected:
    GameoverLayer() = default;

private:
    void leaveForMain();
    void showRaceNote(const std::string& text);
    void watchTheOtherPlayer(float dt);
    void startPlayScene();
    void closeContinueOffer();
    // The navigator that arrows move now: the continue offer's while it is up.
    FocusNavigator& frontFocus();
    lv::MenuItem* defaultButton() const;

    GameScene* gameScene_ = nullptr;
    bool isRace() const;
    lv::Node* continueOffer_ = nullptr;
    int starCount_ = 0;
    int starsPlaced_ = 0;
    int clearGrade_ = 0;
    lv::MenuItem* buttons_[4] = {};
    lv::MenuItem* closeOffer_ = nullptr;
    lv::MenuItem* continueButton_ = nullptr;
    ScreenKeys keys_{this, ScreenKeys::Order::Modal};
    std::unique_ptr<FocusNavigator> offerFocus_;
    std::unique_ptr<FocusNavigator> retiredFocus_;
    bool leaving_ = false;
};
