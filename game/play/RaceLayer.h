// RaceLayer: what a two-player race adds to the play scene. The scene adds
// one when it is built for a network game, and only then; everything of the
// opponent lives here and goes with the scene.
//
//   race_ = RaceLayer::create(scene, rules, board, figureScale);   // the scene, built
//   scene->addChild(race_, 2);
//   race_->sendMyPosition(x, y, direction);   // each cell the figure enters
//   race_->markPlayer(playerFigure, goalGate);   // once
//   race_->receiveEnemyCoordinate(dt);        // every frame
//   race_->keepGatesInView(playerFigure, goalGate);   // every frame
//
// It shows both players' badges, names, flags and records, the opponent's
// figure with its blue trail (standing on this player's goal until the first
// report) and the opponent's goal gate on this player's start. Each frame
// the scene has it move the opponent's figure to the last reported cell
// (in a dark race the scene lights it and keeps its cell lit as walked);
// every second it pings (request 79) when the last ping was answered, and
// otherwise counts: 31 checks without an answer end the race as the
// opponent gone. The player's figure and goal carry a round mark, the
// opponent's a diamond (on the plates' bugs too), so that they differ by
// shape as well as by colour; a goal gate a figure stands on grows so that
// its petals and mark show round the figure: both goals stay in view.
#pragma once

#include "engine/MotionTrail.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "game/play/BoardLayout.h"
#include "game/rules/PlayRules.h"

class RaceLayer : public lv::Node {
public:
    // Checks without a ping answer after which the opponent counts as gone.
    static constexpr int kPingTimeoutChecks = 31;

    // The opponent's figure, trail and gate go on `scene`, under the HUD.
    static RaceLayer* create(lv::Node* scene, const PlayRules& rules, const BoardLayout& board, float figureScale);

    // The direction code (1 .. 4) the other side turns the figure to for a
    // clockwise rotation in degrees.
    static int directionCode(float rotation);
    // The rotation a received direction code names; false for any other
    // code, which leaves the figure as it is.
    static bool rotationFor(int code, float& rotation);

    // The cell the player's figure entered, and the direction it entered in.
    void sendMyPosition(int cellX, int cellY, int direction);
    void receiveEnemyCoordinate(float dt);
    void checkPing(float dt);
    // The round mark on the player's figure and goal gate.
    static void markPlayer(lv::Sprite* figure, lv::Sprite* goalGate);
    // Each goal gate a figure stands on is shown grown round it.
    void keepGatesInView(const lv::Node* playerFigure, lv::Sprite* goalGate);

    static constexpr const char* kMarkYou = "ingame/mark_you.png";
    static constexpr const char* kMarkOther = "ingame/mark_other.png";
    // How much larger a goal gate a figure stands on is shown.
    static constexpr float kCoveredGateScale = 1.6f;

    lv::Sprite* getOpponentFigure() const { return opponentFigure_; }
    lv::Sprite* getOpponentGate() const { return opponentGate_; }
    int getOpponentX() const { return opponentX_; }
    int getOpponentY() const { return opponentY_; }

    void onExit() override;

private:
    RaceLayer() = default;
    bool initWithScene(lv::Node* scene, const PlayRules& rules, const BoardLayout& board, float figureScale);
    void buildHud();

    BoardLayout board_;
    lv::Sprite* opponentFigure_ = nullptr;
    lv::MotionTrail* opponentTrail_ = nullptr;
    lv::Sprite* opponentGate_ = nullptr;
    int opponentX_ = 0;
    int opponentY_ = 0;
    // The gates' own scales, taken at the first frame.
    float goalGateScale_ = 0;
    float opponentGateScale_ = 0;
};
