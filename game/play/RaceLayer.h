// RaceLayer: what a two-player race adds to the play scene. The scene adds
// one when it is built for a network game, and only then; everything of the
// opponent lives here and goes with the scene.
//
//   race_ = RaceLayer::create(this, startAtFinish);   // in GameScene::init
//   addChild(race_, 2);
//   race_->sendMyPosition(x, y, rotation);            // each cell the figure enters
//
// It shows both players' badges, names, flags and records, the opponent's
// figure with its blue trail (standing on this player's goal until the first
// report) and the opponent's goal gate on this player's start. Every frame
// it moves the opponent's figure to the last reported cell (in a dark race
// with its light, and the cell stays lit as walked); every second it
// pings (request 79) when the last ping was answered, and otherwise counts:
// 31 checks without an answer end the race as the opponent gone.
#pragma once

#include "engine/MotionTrail.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

class GameScene;

class RaceLayer : public lv::Node {
public:
    // Checks without a ping answer after which the opponent counts as gone.
    static constexpr int kPingTimeoutChecks = 31;

    static RaceLayer* create(GameScene* scene, bool startAtFinish);

    // The direction code (1 .. 4) the other side turns the figure to for a
    // clockwise rotation in degrees.
    static int directionCode(float rotation);
    // The rotation a received direction code names; false for any other
    // code, which leaves the figure as it is.
    static bool rotationFor(int code, float& rotation);

    void sendMyPosition(int cellX, int cellY, float rotation);
    void receiveEnemyCoordinate(float dt);
    void checkPing(float dt);

    lv::Sprite* getOpponentFigure() const { return opponentFigure_; }
    lv::Sprite* getOpponentGate() const { return opponentGate_; }
    int getOpponentX() const { return opponentX_; }
    int getOpponentY() const { return opponentY_; }

    void update(float dt) override;
    void onExit() override;

private:
    RaceLayer() = default;
    bool initWithScene(GameScene* scene, bool startAtFinish);
    void buildHud();

    GameScene* scene_ = nullptr;
    lv::Sprite* opponentFigure_ = nullptr;
    lv::MotionTrail* opponentTrail_ = nullptr;
    lv::Sprite* opponentGate_ = nullptr;
    int opponentX_ = 0;
    int opponentY_ = 0;
};
