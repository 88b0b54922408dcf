#include "game/play/RaceLayer.h"

#include <cmath>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "game/platform/JNIManager.h"
#include "game/play/FigureView.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"

namespace {

const lv::Color3B kGrey{120, 120, 120};
const lv::Color3B kRed{220, 40, 40};
const lv::Color3B kBlue{40, 90, 220};

// "flag/kr.png", or the flag of no country when there is no picture for the
// code; a code with anything but letters never names a file.
std::string flagPicture(const char* country) {
    // A null or empty code fails here, before the loop reads a character. Capitals fail as well:
    // "kr" can name a picture, "KR" gets the flag of no country.
    bool letters = country && *country;
    for (const char* c = country; letters && *c; ++c) letters = *c >= 'a' && *c <= 'z';
    if (letters) {
        std::string path = std::string("flag/") + country + ".png";
        if (lv::Files::instance().exists(path)) return path;
    }
    return "flag/none.png";
}

constexpr float kPlateScale = 0.9f;
// The marks' size on a figure (30 units) and on a goal gate (39 units),
// where it stands off the core on the side towards the middle of the
// screen, clear of a figure on the gate and never past the screen's edge.
constexpr float kFigureMarkScale = 0.7f;
constexpr float kGateMarkScale = 0.8f;
constexpr float kGateMarkOff = 0.34f;

void addMark(lv::Node* on, const char* picture, float scale, lv::Vec2 at = {0.5f, 0.5f}) {
    if (!on) return;
    auto* mark = lv::Sprite::create(picture);
    if (!mark) return;
    mark->setScale(scale);
    mark->setPosition(on->getContentSize().width * at.x, on->getContentSize().height * at.y);
    on->addChild(mark, 1);
}

void addGateMark(lv::Node* gate, const char* picture) {
    if (!gate) return;
    const lv::Vec2 p = gate->getPosition();
    addMark(gate, picture, kGateMarkScale,
            {0.5f + (p.x < 240 ? kGateMarkOff : -kGateMarkOff), 0.5f + (p.y < 400 ? kGateMarkOff : -kGateMarkOff)});
}

lv::Label* label(lv::Node* parent, const std::string& text, float size, lv::Color3B colour, float x, float y,
                 bool leftAligned, float maxWidth = 0) {
    auto* l = lv::Label::createWithSystemFont(text, "", size);
    if (!l) return nullptr;
    l->setColor(colour);
    // A long name shrinks to stay on its plate.
    if (maxWidth > 0 && l->getContentSize().width > maxWidth) l->setScale(maxWidth / l->getContentSize().width);
    if (leftAligned) l->setAnchorPoint({0, 0.5f});
    l->setPosition(x, y);
    parent->addChild(l, 2);
    return l;
}

lv::Sprite* picture(lv::Node* parent, const std::string& file, float x, float y) {
    auto* s = lv::Sprite::create(file);
    if (!s) return nullptr;
    s->setPosition(x, y);
    parent->addChild(s, 2);
    return s;
}

}  // namespace

RaceLayer* RaceLayer::create(lv::Node* scene, const PlayRules& rules, const BoardLayout& board, float figureScale) {
    auto* layer = new RaceLayer();
    if (layer->initWithScene(scene, rules, board, figureScale)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

int RaceLayer::directionCode(float rotation) {
    const int r = static_cast<int>(std::lround(rotation));
    if (r == 270 || r == -90) return 2;
    if (r == 180 || r == -180) return 3;
    if (r == 90 || r == -270) return 4;
    return 1;
}

// The inverse of directionCode. For an unknown code it returns false and leaves rotation
// untouched, so the caller can keep the figure's present heading.
bool RaceLayer::rotationFor(int code, float& rotation) {
    switch (code) {
    case 1: rotation = 0; return true;
    case 2: rotation = 270; return true;
    case 3: rotation = 180; return true;
    case 4: rotation = 90; return true;
    default: return false;
    }
}

bool RaceLayer::initWithScene(lv::Node* scene, const PlayRules& rules, const BoardLayout& board, float figureScale) {
    if (!lv::Node::init() || !scene) return false;
    board_ = board;
    buildHud();

    const Maze& maze = rules.maze();
    const bool startAtFinish = rules.setup().startAtFinish;
    const MazePoint start = maze.findStart();
    const MazePoint finish = maze.findFinish();
    const MazePoint mine = startAtFinish ? finish : start;
    const MazePoint goal = startAtFinish ? start : finish;

    // The opponent starts where this player must arrive.
    GameManager::getInstance()->setEnemyPosition(int(goal.x), int(goal.y), 1);
    opponentX_ = int(goal.x);
    opponentY_ = int(goal.y);

    opponentTrail_ = lv::MotionTrail::create(1.0f, 1, 2, {33, 184, 255}, "white.png");
    scene->addChild(opponentTrail_, 1);
    opponentFigure_ = lv::Sprite::create("ingame/2p_bug.png");
    opponentFigure_->setScale(figureScale);
    auto* pulse = lv::ScaleBy::create(0.5f, 1.1f);
    opponentFigure_->runAction(lv::RepeatForever::create(lv::Sequence::create(pulse, pulse->reverse())));
    scene->addChild(opponentFigure_, 2);
    addMark(opponentFigure_, kMarkOther, kFigureMarkScale);

    opponentGate_ = lv::Sprite::create("ingame/gate_b000.png", {0, 0, 39, 39});
    opponentGate_->setPosition(board.cellCentre(int(mine.x), int(mine.y)));
    opponentGate_->setScale(board.figureScale());
    auto* frames = lv::Animation::create(0.08f);
    for (int i = 0; i < 8; ++i) frames->addFrame("ingame/gate_b00" + std::to_string(i) + ".png", {0, 0, 39, 39});
    opponentGate_->runAction(lv::RepeatForever::create(lv::Animate::create(frames)));
    scene->addChild(opponentGate_, 1);
    addGateMark(opponentGate_, kMarkOther);

    receiveEnemyCoordinate(0);
    opponentTrail_->reset();
    opponentTrail_->setPosition(opponentFigure_->getPosition());

    // The ping is this node's, so it ends with the scene that holds it.
    schedule(&RaceLayer::checkPing, 1.0f);
    return true;
}

void RaceLayer::buildHud() {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    char text[32];

    // The plates are drawn a tenth smaller, so that both fit side by side
    // left of the pause button with their 1P/2P ends in view.
    if (auto* plate = lv::Sprite::create("ingame/1p.png")) {
        plate->setScale(kPlateScale);
        plate->setPosition(105, 690);
        addChild(plate, 2);
    }
    // The name the player chose; "YOU" until the platform has told it.
    if (*gm->getMyName())
        label(this, gm->getMyName(), 20, kGrey, 60, 700, true, 136);
    else
        label(this, "YOU", 20, kGrey, 80, 700, false);
    addMark(picture(this, "ingame/1p_bug.png", 40, 675), kMarkYou, kFigureMarkScale);
    std::snprintf(text, sizeof text, "W %d", player->getWinCount());
    label(this, text, 15, kRed, 60, 675, true);
    std::snprintf(text, sizeof text, "L %d", player->getLoseCount());
    label(this, text, 15, kBlue, 130, 675, true);
    picture(this, flagPicture(gm->getMyCountry()), 40, 700);

    if (auto* plate = lv::Sprite::create("ingame/2p.png")) {
        plate->setScale(kPlateScale);
        plate->setPosition(310, 690);
        addChild(plate, 2);
    }
    addMark(picture(this, "ingame/2p_bug.png", 250, 675), kMarkOther, kFigureMarkScale);
    label(this, gm->getEnemyName(), 20, kGrey, 270, 700, true, 130);
    std::snprintf(text, sizeof text, "W %d", gm->getEnemyWinCount());
    label(this, text, 15, kRed, 270, 675, true);
    std::snprintf(text, sizeof text, "L %d", gm->getEnemyLoseCount());
    label(this, text, 15, kBlue, 340, 675, true);
    picture(this, flagPicture(gm->getEnemyCountry()), 250, 700);
}

void RaceLayer::markPlayer(lv::Sprite* figure, lv::Sprite* goalGate) {
    addMark(figure, kMarkYou, kFigureMarkScale);
    addGateMark(goalGate, kMarkYou);
}

void RaceLayer::keepGatesInView(const lv::Node* playerFigure, lv::Sprite* goalGate) {
    // A gate a figure stands on grows under it, so that its petals ring the
    // figure and its mark stands clear; it shrinks back once the figure is off.
    auto follow = [this](lv::Sprite* gate, const lv::Node* figure, float& baseScale) {
        if (!gate || !figure) return;
        if (baseScale == 0) baseScale = gate->getScaleX();
        const lv::Vec2 d = gate->getPosition() - figure->getPosition();
        const bool covered = std::abs(d.x) < board_.cellSize / 2 && std::abs(d.y) < board_.cellSize / 2;
        gate->setScale(covered ? baseScale * kCoveredGateScale : baseScale);
    };
    follow(goalGate, opponentFigure_, goalGateScale_);
    follow(opponentGate_, playerFigure, opponentGateScale_);
}

void RaceLayer::sendMyPosition(int cellX, int cellY, int direction) {
    // The code of the way the figure faces once it has entered the cell.
    JNIManager::Instance()->cpp2javaSendPosition(JNIType::SEND_POSITION, cellX, cellY,
                                                 directionCode(FigureView::facingFor(direction)));
}

void RaceLayer::receiveEnemyCoordinate(float) {
    GameManager* gm = GameManager::getInstance();
    const int x = gm->getEnemyX();
    const int y = gm->getEnemyY();
    opponentFigure_->setPosition(board_.cellCentre(x, y));
    opponentX_ = x;
    opponentY_ = y;
    float rotation = 0;
    if (rotationFor(gm->getEnemyV(), rotation)) opponentFigure_->setRotation(rotation);
    opponentTrail_->setPosition(opponentFigure_->getPosition());
}

void RaceLayer::checkPing(float) {
    GameManager* gm = GameManager::getInstance();
    // Outside play neither a ping is answered nor a missing one counted, so waiting before or
    // after the race cannot end it.
    if (!gm->isPlaying()) return;
    // A check that finds a ping answers it and returns before the counter below is raised.
    if (gm->isReceivedPing()) {
        JNIManager::Instance()->cpp2java(JNIType::PING);
        gm->sendPing();
        return;
    }
    gm->increaseLatenctTime();
    // The timer runs once a second, so the limit is in effect a number of seconds without a ping;
    // on reaching it the opponent is treated as having left.
    if (gm->getLatencyTime() >= kPingTimeoutChecks) gm->enemyLeftGame();
}

void RaceLayer::onExit() {
    // Stops both timers before the base class leaves the scene, so neither runs again on a scene_
    // that may be going away.
    unscheduleAllCallbacks();
    lv::Node::onExit();
}
