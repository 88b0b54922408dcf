#include "game/play/GameScene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/ProgressTo.h"
#include "engine/Renderer.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/ChoicePopup.h"
#include "game/menus/ControlTypeChoicePopup.h"
#include "game/play/DarkItems.h"
#include "game/play/DarkLayer.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/play/PauseLayer.h"
#include "game/play/RaceLayer.h"
#include "game/progress/PlayerInfo.h"
#include "game/results/GameoverLayer.h"
#include "game/ui/SoundManager.h"

namespace {

// The star marks of the timer bar before their star is lost.
const char* const kUnlitStarMarks[3] = {"ingame/ui_timestar000.png", "ingame/ui_timestar100.png",
                                        "ingame/ui_timestar200.png"};

constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 800;

const lv::Color3B kRouteColour{255, 122, 33};

struct PadPlace {
    float x, y, rotation;
};
// In the order of padDirections: up, right, down, left.
constexpr std::array<PadPlace, 4> kPadPlaces = {{
    {240, 200, 0},
    {360, 130, 90},
    {240, 60, 180},
    {120, 130, 270},
}};

// Any stored value other than the two control types means drag control.
int knownControlType(int type) { return type == GameScene::kPadControl ? GameScene::kPadControl : GameScene::kDragControl; }

// A picture name from a pattern with one integer or character in it.
template <class T>
std::string picture(const char* pattern, T value) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, value);
    return name;
}

// H uses a hint, as does Enter (a controller's A).
constexpr lv::KeyCode kHintKey = lv::KeyCode(int(lv::KeyCode::A) + ('h' - 'a'));

}  // namespace

lv::Scene* GameScene::scene() {
    auto* scene = lv::Scene::create();
    scene->setName("GameScene");
    if (GameScene* layer = GameScene::create()) {
        lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

GameScene* GameScene::create() {
    auto* scene = new GameScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GameScene::GameScene() : maze_(std::make_unique<Maze>()) {
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!lv::Layer::init()) return false;
    GameManager* gm = GameManager::getInstance();
    facts_ = {gm->isNetWork(), gm->getGameMode(), gm->getCurrentLevel(), gm->getStartFinishPosition()};
    if (!isNetwork()) gm->setGamePlayCount(gm->getGamePlayCount() + 1);
    SoundManager::Instance()->playBgm(mode() == GameMode::Dark ? BGM_LIST::DARK_BGM : BGM_LIST::BGM);

    JNIManager* jni = JNIManager::Instance();
    jni->cpp2java(JNIType::NOTICE_GAME_SCREEN);
    if (isNetwork()) {
        jni->cpp2java(JNIType::PING);
        jni->cpp2java(JNIType::NOTICE_ONLINE_GAME);
        gm->receivePing();
        SoundManager::Instance()->playSound(SOUND_LIST::INTRO_MULTI);
    } else if (mode() == GameMode::Stage) {
        jni->cpp2java(JNIType::NOTICE_STAGE_GAME);
    } else if (mode() == GameMode::TimeAttack) {
        jni->cpp2java(JNIType::NOTICE_TIME_ATTACK);
    } else {
        jni->cpp2java(JNIType::NOTICE_DARK_GAME);
    }

    // Only the stage game's first level teaches; a dark stage whose maze is
    // level 1 is played as any other.
    tutorialMode = gm->getCurrentLevel() == 1 && mode() == GameMode::Stage && !isNetwork();
    tutorialStep = 0;
    wrongSwipeCount = 0;
    timeAttackClock = 0;

    band_ = &levelBand(gm->getCurrentLevel());
    cellSize = band_->cellSize;
    mazeOrigin = band_->mazeOrigin;
    wallThickness = band_->wallThickness;
    secondsPerCell = band_->secondsPerCell;
    stageTimeLimit = band_->stageTimeLimit;
    threeStarRatio = band_->threeStarRatio;
    twoStarRatio = band_->twoStarRatio;
    elapsedSeconds = 0;
    maze_->levelFileCounter = 1;
    wallColour = {120, 80, 25};

    lv::Director& d = lv::Director::instance();
    if (d.isPaused()) d.resume();
    scheduleUpdate();
    keyListener_ = makeKeyboardListener();
    gm->resetGame();

    buildDisplay();

    for (int i = 0; i < 4; ++i) {
        auto* pad = lv::Sprite::create("ingame/control_pad.png");
        pad->setPosition(kPadPlaces[i].x, kPadPlaces[i].y);
        pad->setRotation(kPadPlaces[i].rotation);
        pad->setOpacity(0);
        addChild(pad, 10);
        controlPads[i] = pad;
    }

    initGame(0);

    const float figureScale = playerFigure->getScale();
    const lv::Vec2 at = playerFigure->getPosition();
    const lv::Vec2 offsets[4] = {{0, 25}, {25, 0}, {0, -25}, {-25, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* arrow = lv::Sprite::create("ingame/control_arrow.png");
        arrow->setPosition(at + offsets[i]);
        arrow->setRotation(float(90 * i));
        arrow->setScale(figureScale);
        arrow->setOpacity(0);
        addChild(arrow, 1);
        controlArrows[i] = arrow;
    }
    if (isNetwork()) {
        race_ = RaceLayer::create(this, facts_.startAtFinish);
        if (race_) addChild(race_, 2);
    }
    return true;
}

void GameScene::buildDisplay() {
    // The background and the walls change only when the hint's route is
    // laid over them, so they are drawn once into a texture and shown from
    // it: one quad a frame instead of a full-screen picture and thousands
    // of walls. The board stands where the background and the walls would
    // in the scene (under everything else), so the picture is the same.
    mazeBoard_ = lv::Node::create();
    mazeBoard_->setRenderCache(true);
    addChild(mazeBoard_, 1);

    const lv::Vec2 bgScale = SafeareaManager::getInstance()->getBgScale();
    auto* background = lv::Sprite::create("ingame/background.png");
    background->setPosition(240, 400);
    background->setScale(bgScale.x, bgScale.y);
    // The picture is opaque: drawn without blending it costs less.
    background->setBlendFunc({lv::Blend::One, lv::Blend::Zero});
    mazeBoard_->addChild(background, 0);

    auto* header = lv::Sprite::create("stage/stage_tree.png");
    header->setPosition(240, kDesignHeight - header->getContentSize().height / 2);
    addChild(header, 2);

    auto* pause = lv::MenuItem::createTinted("ingame/pause.png",
                                             [this](lv::MenuItem* item) { callback_MenuBtn(item); });
    pause->setTag(kTagPauseButton);
    const lv::Size pauseSize = pause->getContentSize();
    const lv::Vec2 origin = lv::Director::instance().getVisibleOrigin();
    const lv::Size visible = lv::Director::instance().getVisibleSize();
    pause->setPosition(origin.x + visible.width - pauseSize.width / 2,
                       origin.y + visible.height - 83 - pauseSize.height / 2);
    hudMenu_ = lv::Menu::create({pause});
    hudMenu_->setPosition(0, -10);
    addChild(hudMenu_, 2);

    if (mode() == GameMode::Stage && !isNetwork()) {
        buildStageTimer();
        buildHintButton();
        buildLevelNumber();
    } else if (mode() == GameMode::TimeAttack && !isNetwork()) {
        buildTimeAttackClock();
    } else if (mode() == GameMode::Dark && !isNetwork()) {
        darkItems_ = DarkItems::create(this, header->getBoundingBox());
        if (darkItems_) addChild(darkItems_, 2);
    }

    wallBatch = lv::SpriteBatch::create("white.png", 29);
    if (!wallBatch->getTexture())
        wallBatch = lv::SpriteBatch::createWithTexture(lv::TextureCache::instance().white(), 29);
    mazeBoard_->addChild(wallBatch, 1);
    const float mazeTop = float(mazeOrigin + band_->cellsUp * cellSize);
    const float mazeHeight = float(band_->cellsUp * cellSize);
    const float o = float(mazeOrigin);
    if (o > 0) {
        addWallSprite(kDesignWidth / 2, o / 2, kDesignWidth, o, wallColour);
        addWallSprite(o / 2, o + mazeHeight / 2, o, mazeHeight, wallColour);
        addWallSprite(kDesignWidth - o / 2, o + mazeHeight / 2, o, mazeHeight, wallColour);
    }
    if (mazeTop < kDesignHeight)
        addWallSprite(kDesignWidth / 2, (mazeTop + kDesignHeight) / 2, kDesignWidth, kDesignHeight - mazeTop,
                      wallColour);

    playerFigure = lv::Sprite::create("ingame/1p_bug.png");
    if (cellSize <= 29) playerFigure->setScale(float(cellSize) / 30);
    auto* pulse = lv::ScaleBy::create(0.5f, 1.1f);
    playerFigure->runAction(lv::RepeatForever::create(lv::Sequence::create(pulse, pulse->reverse())));
    addChild(playerFigure, 3);

    playerTrail = lv::MotionTrail::create(1.0f, 1, 2, kRouteColour, "white.png");
    addChild(playerTrail, 1);
}

void GameScene::buildStageTimer() {
    auto* barBack = lv::Sprite::create("ingame/ui_time002.png");
    barBack->setPosition(170, 700);
    addChild(barBack, 2);
    clockIcon = lv::Sprite::create("ingame/ui_time000.png");
    clockIcon->setPosition(30, 700);
    addChild(clockIcon, 2);
    timeBar = lv::ProgressBar::create(lv::Sprite::create("ingame/ui_time001.png"));
    timeBar->setPosition(190, 700);
    timeBar->setPercentage(99.999f);
    addChild(timeBar, 2);

    const float barX = timeBar->getPositionX();
    const float barY = timeBar->getPositionY();
    const float barWidth = timeBar->getContentSize().width;
    const lv::Vec2 places[3] = {
        {barX - barWidth / 2 - 1, barY - 7},
        {barX + barWidth / 2 - float(int(twoStarRatio * 270)), barY - 13},
        {barX + barWidth / 2 - float(int(threeStarRatio * 270)), barY - 12},
    };
    for (int i = 0; i < 3; ++i) {
        starMarks[i] = lv::Sprite::create(kUnlitStarMarks[i]);
        starMarks[i]->setPosition(places[i]);
        addChild(starMarks[i], 3);
    }
}

void GameScene::buildLevelNumber() {
    auto* badge = lv::Sprite::create("ingame/no.png");
    badge->setPosition(30, 663);
    addChild(badge, 2);
    const std::string digits = std::to_string(GameManager::getInstance()->getCurrentLevel());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        auto* digit = lv::Sprite::create(picture("ingame/num%c.png", digits[i]));
        digit->setScale(0.7f);
        digit->setPosition(60 + 15 * float(i), 662);
        addChild(digit, 3);
    }
}

void GameScene::addWallSprite(float x, float y, float width, float height, const lv::Color3B& colour) {
    auto* wall = lv::Sprite::createWithTexture(wallBatch->getTexture());
    const lv::Size unit = wall->getContentSize();
    wall->setScale(unit.width > 0 ? width / unit.width : width, unit.height > 0 ? height / unit.height : height);
    wall->setPosition(x, y);
    wall->setColor(colour);
    wallBatch->addChild(wall);
}

void GameScene::initGame(int) {
    loadMaze();
    drawMaze();
    moveRequest = 0;
    playerCell = std::make_unique<Character>(0, 0, true);
    setCharacterPosition();
    controlType = knownControlType(PlayerInfo::getInstance()->getControlType());
    drawStartEffect();
}

void GameScene::loadMaze() {
    GameManager* gm = GameManager::getInstance();
    maze_->resetRoute();
    maze_->setLevel(gm->getCurrentLevel());
    maze_->initMaze();
    maze_->readMapfile(lv::Files::instance().readAll(levelResourcePath(gm->getCurrentLevel())));
    // A missing or damaged file may name no gate at all; nothing below may
    // then stand for one.
    hasStart_ = hasFinish_ = false;
    for (int x = 0; x < maze_->cellsAcross; ++x)
        for (int y = 0; y < maze_->cellsUp; ++y) {
            hasStart_ = hasStart_ || maze_->cube(x, y).isStart;
            hasFinish_ = hasFinish_ || maze_->cube(x, y).isFinish;
        }
    if (hasStart_ && hasFinish_) maze_->searchRoot();
    if (mode() == GameMode::Dark && !isNetwork()) {
        gm->setMoveCountLimit(maze_->searchJunction());
        if (darkItems_) darkItems_->setRoute(*maze_);
    }
}

lv::Vec2 GameScene::cellCentre(int x, int y) const {
    const float half = float(cellSize) / 2;
    return {float(mazeOrigin + x * cellSize) + half, float(mazeOrigin + y * cellSize) + half};
}

void GameScene::drawMaze() {
    // Walls are drawn round the cell's exact centre, so that a wall shared
    // by two cells lies on the same line for both even when the cell size
    // is odd; the stored centre is the whole-unit one the dark mode paints.
    const float half = float(cellSize) / 2;
    const float length = float(cellSize + wallThickness);
    const float thick = float(wallThickness);
    const int before = int(wallBatch->getChildrenCount());
    for (int x = 0; x < maze_->cellsAcross; ++x) {
        for (int y = 0; y < maze_->cellsUp; ++y) {
            MazeCube& c = maze_->cube(x, y);
            c.centreX = mazeOrigin + x * cellSize + cellSize / 2;
            c.centreY = mazeOrigin + y * cellSize + cellSize / 2;
            const lv::Vec2 at = cellCentre(x, y);
            if (c.wallTop) addWallSprite(at.x, at.y + half, length, thick, wallColour);
            if (c.wallBottom) addWallSprite(at.x, at.y - half, length, thick, wallColour);
            if (c.wallLeft) addWallSprite(at.x - half, at.y, thick, length, wallColour);
            if (c.wallRight || c.isFinish) addWallSprite(at.x + half, at.y, thick, length, wallColour);
        }
    }
    wallSpriteCount_ = int(wallBatch->getChildrenCount()) - before;
}

void GameScene::setCharacterPosition() {
    const bool swapped = facts_.startAtFinish;
    const MazePoint start = maze_->findStart();
    const MazePoint finish = maze_->findFinish();
    const MazePoint from = swapped ? finish : start;
    const MazePoint goal = swapped ? start : finish;
    const bool hasFrom = swapped ? hasFinish_ : hasStart_;
    const bool hasGoal = swapped ? hasStart_ : hasFinish_;

    if (hasFrom) {
        playerCell->cellX = int(from.x);
        playerCell->cellY = int(from.y);
    }
    playerFigure->setPosition(cellCentre(playerCell->cellX, playerCell->cellY));
    playerTrail->reset();
    playerTrail->setPosition(playerFigure->getPosition());

    if (!hasGoal) return;
    goalGate = lv::Sprite::create("ingame/gate_r000.png", {0, 0, 39, 39});
    goalGate->setPosition(cellCentre(int(goal.x), int(goal.y)));
    if (cellSize <= 29) goalGate->setScale(float(cellSize) / 30);
    auto* frames = lv::Animation::create(0.08f);
    for (int i = 0; i < 8; ++i) frames->addFrame(picture("ingame/gate_r%03d.png", i), {0, 0, 39, 39});
    goalGate->runAction(lv::RepeatForever::create(lv::Animate::create(frames)));
    addChild(goalGate, 1);
}

void GameScene::drawStartEffect() {
    auto* game = lv::Sprite::create("ingame/game.png");
    const float gameWidth = game->getContentSize().width;
    game->setPosition(-gameWidth, 400);
    addChild(game, 4);
    auto* start = lv::Sprite::create("ingame/start.png");
    const float startWidth = start->getContentSize().width;
    start->setPosition(kDesignWidth, 340);
    addChild(start, 3);

    game->runAction(lv::Sequence::create(
        lv::EaseOut::create(lv::MoveTo::create(0.6f, {190, 400}), 6),
        lv::EaseIn::create(lv::MoveTo::create(0.6f, {kDesignWidth + gameWidth / 2, 400}), 6),
        lv::RemoveSelf::create()));
    if (mode() == GameMode::Dark) {
        // The darkness starts closing in 1.2 s after the start effect begins.
        schedule([this](float) { if (darkLayer_) darkLayer_->setDarkFadeIn(0); }, 0, 0, 1.2f,
                 "darkFadeIn");
    }
    start->runAction(lv::Sequence::create(
        lv::EaseOut::create(lv::MoveTo::create(0.6f, {290, 340}), 6),
        lv::EaseIn::create(lv::MoveTo::create(0.6f, {-startWidth / 2, 340}), 6),
        lv::CallFunc::create([this] {
            setTouchable(nullptr, true);
            if (isNetwork()) return;
            if (darkItems_) darkItems_->drawTorchItemGuide();
            if (tutorialMode) drawGuideLine();
            else setTimer();
        }),
        lv::RemoveSelf::create()));
}

void GameScene::drawRoad() {
    mazeBoard_->invalidateRenderCache();
    const int length = (10 * cellSize + 69) / 10;
    const float half = float(cellSize) / 2;
    bool drawn = false;
    for (int k = 0; k < maze_->routeStack.size(); ++k) {
        const MazeCell& step = maze_->routeStack.at(k);
        if (step.routeStep == RouteDirection::None) continue;
        const lv::Vec2 c = cellCentre(step.cellX, step.cellY);
        lv::Vec2 at = c;
        bool vertical = false;
        switch (step.routeStep) {
        case RouteDirection::Up: at.y += half; vertical = true; break;
        case RouteDirection::Right: at.x += half; break;
        case RouteDirection::Down: at.y -= half; vertical = true; break;
        case RouteDirection::Left: at.x -= half; break;
        default: continue;
        }
        auto* segment = lv::Sprite::createWithTexture(wallBatch->getTexture());
        const lv::Size unit = segment->getContentSize();
        const float w = vertical ? 6.f : float(length);
        const float h = vertical ? float(length) : 6.f;
        segment->setScale(w / unit.width, h / unit.height);
        segment->setPosition(at);
        segment->setColor(kRouteColour);
        segment->setOpacity(0);
        segment->setTag(kTagRouteSegment);
        wallBatch->addChild(segment);
        drawn = true;
        auto blink = lv::Sequence::create(lv::FadeOut::create(0.5f), lv::FadeIn::create(0.5f));
        segment->runAction(lv::Sequence::create(lv::FadeIn::create(0.3f), lv::DelayTime::create(5),
                                                lv::Repeat::create(blink, 3), lv::FadeOut::create(0.3f),
                                                lv::RemoveSelf::create()));
    }
    // Every segment would start the same wobble and sparkles on the lens at
    // the same moment; one set shows the same.
    if (drawn) drawHintButtonGlint();
}

void GameScene::setTouchable(lv::Node*, bool enabled) {
    // A finished game stays untouchable whatever late call-back asks; a
    // continue clears the finished flag before it enables touches.
    if (enabled && GameManager::getInstance()->isFinishGame()) return;
    touchable_ = enabled;
    if (touchListener_) touchListener_->setEnabled(enabled);
    if (controlType == kPadControl) {
        if (enabled) showControlPad();
        else hideControlPad();
    }
}

void GameScene::onEnter() {
    lv::Layer::onEnter();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (facts_.level > 2 && mode() == GameMode::Stage && !player->isShowControlPopup() &&
        !isNetwork()) {
        player->setControlPopup();
        if (auto* popup = ControlTypeChoicePopup::create()) addChild(popup, 100, kTagControlPopup);
    }
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    if (!touchListener_) touchListener_ = makeAllTouchesListener();
    touchListener_->setEnabled(touchable_);
    dispatcher.addSceneGraphListener(touchListener_.get(), this);
    dispatcher.addSceneGraphListener(keyListener_.get(), this);
}

bool GameScene::freezeIfLeaving() {
    lv::Scene* running = lv::Director::instance().getRunningScene();
    if (!running || !running->isScheduled(ChoicePopup::kGotoMainKey)) return false;
    // The quit was confirmed and the main menu follows shortly: the game
    // stands still until then, so neither the clock nor a run can end it.
    walk([](lv::Node* n) { n->pause(); });
    return true;
}

void GameScene::update(float dt) {
    if (freezeIfLeaving()) return;
    GameManager* gm = GameManager::getInstance();
    const int stored = knownControlType(PlayerInfo::getInstance()->getControlType());
    if (stored != controlType) {
        controlType = stored;
        if (controlType == kPadControl) showControlPad();
        else hideControlPad();
    }
    if (mode() == GameMode::Dark && !gm->isFinishGame()) drawDark(dt);

    if (gm->isPause() && !isNetwork() && !getChildByTag(kTagResultLayer) && !getChildByTag(kTagPauseLayer))
        addChild(PauseLayer::create(), 100, kTagPauseLayer);

    playerTrail->setPosition(playerFigure->getPosition());
    if (mode() == GameMode::Stage && !isNetwork()) changeSearchItemIcon();

    if (!gm->isFinishGame()) moveCharacter(moveRequest, playerFigure, playerCell.get());

    if (gm->isFinishGame()) {
        playerFigure->stopAllActions();
        if (!getChildByTag(kTagResultLayer)) {
            if (getChildByTag(kTagPauseLayer)) removeChildByTag(kTagPauseLayer);
            const bool stageOrDark = mode() == GameMode::Stage || mode() == GameMode::Dark;
            if (isNetwork() || !stageOrDark || breakNoticeSent || gm->getGamePlayCount() < 3 || !gm->isWin()) {
                setGameoverPopup(0);
            } else {
                // A won game after a few played ones gives the platform its
                // break first; the next frame opens the result layer through
                // the first test, so the delayed call finds it there.
                breakNoticeSent = true;
                gm->setGamePlayCount(0);
                JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
                scheduleOnce(&GameScene::setGameoverPopup, 0.4f);
            }
        }
    }
    // An invitation accepted meanwhile is asked about over the game.
    if (gm->isInvited()) {
        if (auto* ask = ChoicePopup::create()) {
            ask->setPopupType(ChoicePopupType::INVITED_FRIEND);
            addChild(ask, 200, kTagConfirmation);
        }
        gm->setInvited(false);
    }
    if (tutorialMode && wrongSwipeCount >= 2) {
        wrongSwipeCount = 0;
        drawGuideLine();
    }
}

float GameScene::facingFor(int direction) {
    switch (direction) {
    case RouteDirection::Left: return 270;
    case RouteDirection::Down: return 180;
    case RouteDirection::Right: return 90;
    default: return 0;
    }
}

void GameScene::moveCharacter(int& request, lv::Sprite* figure, Character* cell) {
    if (GameManager::getInstance()->isFinishGame()) {
        figure->stopAllActions();
        return;
    }
    if (!cell->movable) return;
    if (request == 0) {
        cell->movable = true;
        return;
    }
    maze_->findNextJunction(cell->cellX, cell->cellY, request);
    // A walled way is no move at all: nothing of a run's end may happen, or
    // it would clear a newer request or count a move that was not made.
    if (maze_->runLength == 0) {
        // The tap that asked for it hid the pads; with no run to wait for
        // they come straight back.
        if (controlType == kPadControl) showControlPad();
        return;
    }

    if (darkItems_) darkItems_->countMove();
    std::vector<lv::IntervalAction*> steps;
    steps.reserve(std::size_t(maze_->runLength) * 2 + 2);
    const float t = secondsPerCell;
    cell->movable = false;
    for (int i = 0; i < maze_->runLength; ++i) {
        const int x = maze_->runCells.x[i];
        const int y = maze_->runCells.y[i];
        steps.push_back(lv::Spawn::create(
            lv::MoveTo::create(t, cellCentre(x, y)),
            lv::RotateTo::create(t / 2, facingFor(maze_->runCells.arrival[i])),
            lv::CallFuncN::create([this](lv::Node* n) { callback_makeFootmark(n); })));
        const lv::Vec2 at{float(x), float(y)};
        steps.push_back(lv::CallFuncN::create([this, at](lv::Node* n) { changeCharacterInfo(n, at); }));
    }
    steps.push_back(lv::CallFuncN::create([this](lv::Node* n) { callback_afterMove(n); }));
    steps.push_back(lv::CallFuncN::create([this](lv::Node* n) { moveCharacterWraper(n); }));
    if (tutorialMode) {
        steps.push_back(lv::CallFunc::create([this] { nextTutorialLevel(); }));
        steps.push_back(lv::CallFunc::create([this] { drawGuideLine(); }));
    }
    figure->runAction(lv::Sequence::create(steps));
}

void GameScene::changeCharacterInfo(lv::Node*, lv::Vec2 cell) {
    playerCell->cellX = int(cell.x);
    playerCell->cellY = int(cell.y);
    if (mode() == GameMode::Dark) setWayMask(playerCell->cellX, playerCell->cellY);
    if (race_) race_->sendMyPosition(playerCell->cellX, playerCell->cellY, playerFigure->getRotation());
}

lv::Vec2 GameScene::inSceneSpace(const lv::Node* node) const {
    const lv::Node* parent = node->getParent();
    const lv::Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return convertToNodeSpace(world);
}

void GameScene::drawDark(float dt) {
    if (!darkLayer_) {
        darkLayer_ = DarkLayer::create(cellSize, isNetwork());
        if (!darkLayer_) return;
        addChild(darkLayer_, 1, kTagDarkness);
        if (goalGate) darkLayer_->setGoalGate(goalGate->getPosition());
        if (race_ && race_->getOpponentGate())
            darkLayer_->setOpponentGate(inSceneSpace(race_->getOpponentGate()));
    }
    darkLayer_->setPlayerPosition(playerFigure->getPosition());
    if (race_ && race_->getOpponentFigure())
        darkLayer_->setOpponentPosition(inSceneSpace(race_->getOpponentFigure()));
    darkLayer_->drawDark(dt);
}

void GameScene::setWayMask(int x, int y) {
    if (!darkLayer_ || !maze_->contains(x, y)) return;
    const std::size_t i = std::size_t(y) * std::size_t(maze_->cellsAcross) + std::size_t(x);
    if (wayPainted_.size() <= i) wayPainted_.resize(std::size_t(maze_->cellsAcross) * std::size_t(maze_->cellsUp));
    if (i >= wayPainted_.size() || wayPainted_[i]) return;
    // Marked only once it was really painted.
    if (darkLayer_->setWayMask(cellCentre(x, y))) wayPainted_[i] = true;
}

void GameScene::callback_makeFootmark(lv::Node*) { SoundManager::Instance()->playSound(SOUND_LIST::CURSOR_MOVE); }

bool GameScene::isGoal(int x, int y) const {
    if (!maze_->contains(x, y)) return false;
    const MazeCube& c = maze_->cube(x, y);
    return facts_.startAtFinish ? c.isStart : c.isFinish;
}

void GameScene::callback_afterMove(lv::Node*) {
    if (freezeIfLeaving()) return;
    if (GameManager::getInstance()->isFinishGame()) {
        playerFigure->stopAllActions();
        return;
    }
    playerCell->movable = true;
    moveRequest = 0;
    if (controlType == kPadControl) showControlPad();
    showGuideArrow();
    if (isGoal(playerCell->cellX, playerCell->cellY)) finishGame(true);
    else if (darkItems_ && darkItems_->isOutOfMoves()) finishGame(false);
}

void GameScene::moveCharacterWraper(lv::Node*) { moveCharacter(moveRequest, playerFigure, playerCell.get()); }

void GameScene::callback_removeSelf(lv::Node* node) {
    if (node->getUserValue() == kEffectSparkle) SoundManager::Instance()->playSound(SOUND_LIST::HINT_ITEM_OUT);
    if (node->getUserValue() == kEffectWrongSwipe) ++wrongSwipeCount;
    node->removeFromParent(true);
}

void GameScene::twinkle(lv::Vec2 position) {
    lv::Node* button = hintButton;
    if (!button) return;
    auto* star = lv::Sprite::create("ingame/win_twinkle.png");
    star->setPosition(position);
    star->setScale(0.1f);
    button->addChild(star, 3);
    auto* glint = lv::Spawn::create(
        lv::Sequence::create(lv::FadeOut::create(0.3f), lv::FadeIn::create(0.3f)),
        lv::Sequence::create(lv::ScaleTo::create(0.4f, 0.13f), lv::ScaleTo::create(0.2f, 0.1f)));
    star->runAction(lv::Sequence::create(lv::Repeat::create(glint, 8),
                                         lv::CallFuncN::create([this](lv::Node* n) { callback_removeSelf(n); })));
}

// --- Controls -------------------------------------------------------------------

int GameScene::swipeDirection(lv::Vec2 d) {
    if (std::sqrt(d.x * d.x + d.y * d.y) < kDragThreshold) return 0;
    const float a = std::atan2(d.y, d.x);
    if (a > -0.785f && a < 0.785f) return RouteDirection::Right;
    if (a >= 0.785f && a <= 2.355f) return RouteDirection::Up;
    if (a > 2.355f || a < -2.355f) return RouteDirection::Left;
    return RouteDirection::Down;
}

int GameScene::keyDirection(lv::KeyCode key) {
    const int letter = int(key) - int(lv::KeyCode::A);
    switch (key) {
    case lv::KeyCode::Up: return RouteDirection::Up;
    case lv::KeyCode::Left: return RouteDirection::Left;
    case lv::KeyCode::Down: return RouteDirection::Down;
    case lv::KeyCode::Right: return RouteDirection::Right;
    default: break;
    }
    switch (letter) {
    case 'w' - 'a': return RouteDirection::Up;
    case 'a' - 'a': return RouteDirection::Left;
    case 's' - 'a': return RouteDirection::Down;
    case 'd' - 'a': return RouteDirection::Right;
    default: return 0;
    }
}

bool GameScene::hasOverlay() const {
    return getChildByTag(kTagPauseLayer) || getChildByTag(kTagResultLayer) || getChildByTag(kTagConfirmation) ||
           getChildByTag(kTagControlPopup);
}

void GameScene::onTouchesBegan(const std::vector<lv::Touch*>& touches, lv::Event*) {
    if (touches.empty()) return;
    const lv::Vec2 p = convertTouchToNodeSpace(touches.front());
    dragAnchor = touchStart = touchLast = p;
    itemTouch_ = darkItems_ && darkItems_->darkBtnBegan(p);
    if (itemTouch_) return;
    if (controlType == kPadControl) controlBegan(p);
}

void GameScene::onTouchesMoved(const std::vector<lv::Touch*>& touches, lv::Event*) {
    if (touches.empty()) return;
    const lv::Vec2 p = convertTouchToNodeSpace(touches.front());
    touchLast = p;
    if (darkItems_ && !pressedPad) darkItems_->darkBtnMoved(p);
    if (itemTouch_) return;
    if (controlType == kDragControl) dragControl(p.x, p.y);
    else controlMoved(p);
}

void GameScene::onTouchesEnded(const std::vector<lv::Touch*>& touches, lv::Event*) {
    if (touches.empty()) return;
    const lv::Vec2 p = convertTouchToNodeSpace(touches.front());
    moveRequest = 0;
    if (darkItems_ && !pressedPad) darkItems_->darkBtnEnded(p);
    if (std::exchange(itemTouch_, false)) return;
    if (controlType == kPadControl) controlEnded(p);
}

void GameScene::onTouchesCancelled(const std::vector<lv::Touch*>& touches, lv::Event*) {
    // A lost finger makes no move: a pressed pad lets go without acting.
    moveRequest = 0;
    if (darkItems_) darkItems_->darkBtnCancelled();
    itemTouch_ = false;
    if (pressedPad) {
        pressedPad->setScale(1.0f);
        pressedPad = nullptr;
        pressedPadValue = 0;
    }
}

void GameScene::dragControl(float x, float y) {
    const int direction = swipeDirection(lv::Vec2{x, y} - dragAnchor);
    if (direction == 0) return;
    if (!passesTutorial(direction)) return;
    moveRequest = direction;
    dragAnchor = {x, y};
}

void GameScene::controlBegan(lv::Vec2 p) {
    for (int i = 0; i < 4; ++i) {
        const lv::Rect box = controlPads[i]->getBoundingBox();
        if (box.containsPoint(p)) {
            controlPads[i]->setScale(0.95f);
            pressedPad = controlPads[i];
            pressedPadValue = padDirections[i];
            // The pressed look shrinks the pad; the finger is judged against
            // its whole size.
            pressedPadBox_ = box;
        }
    }
}

void GameScene::controlMoved(lv::Vec2 p) {
    if (!pressedPad) return;
    pressedPad->setScale(pressedPadBox_.containsPoint(p) ? 0.95f : 1.0f);
}

void GameScene::controlEnded(lv::Vec2 p) {
    if (!pressedPad) return;
    pressedPad->setScale(1.0f);
    const int value = pressedPadValue;
    pressedPad = nullptr;
    pressedPadValue = 0;
    if (pressedPadBox_.containsPoint(p)) callback_btn(value);
}

void GameScene::callback_btn(int padValue) {
    int direction = 0;
    switch (padValue) {
    case kPadUp: direction = RouteDirection::Up; break;
    case kPadRight: direction = RouteDirection::Right; break;
    case kPadDown: direction = RouteDirection::Down; break;
    case kPadLeft: direction = RouteDirection::Left; break;
    default: return;
    }
    // The tutorial teaches with every control alike.
    if (!passesTutorial(direction)) return;
    hideControlPad();
    moveRequest = direction;
}

void GameScene::showControlPad() {
    for (lv::Sprite* pad : controlPads) {
        pad->stopAllActions();
        pad->runAction(lv::FadeTo::create(0.1f, kPadShownOpacity));
    }
}

void GameScene::hideControlPad() {
    for (lv::Sprite* pad : controlPads) {
        pad->stopAllActions();
        pad->runAction(lv::FadeTo::create(0.1f, 0));
    }
}

void GameScene::requestMove(int direction) {
    // Keys obey the same switch as touches: no move before the clock runs,
    // under a popup, or once the game is over.
    if (!touchable_ || hasOverlay() || GameManager::getInstance()->isFinishGame()) return;
    if (!passesTutorial(direction)) return;
    moveRequest = direction;
}

void GameScene::onKeyPressed(lv::KeyCode, lv::Event* event) { event->stopPropagation(); }

void GameScene::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (key == lv::KeyCode::Back || key == lv::KeyCode::Pause) {
        openPauseLayer();
        return;
    }
    if (key == kHintKey || key == lv::KeyCode::Enter) {
        // The lens by key or a controller's A, whenever it could be tapped.
        if (hintButton && !hasOverlay()) callback_MenuBtn(hintButton);
        return;
    }
    if (darkItems_ && touchable_ && !hasOverlay() && darkItems_->onKey(key, playerFigure->getPosition())) return;
    if (const int direction = keyDirection(key)) requestMove(direction);
}

void GameScene::openPauseLayer() {
    if (hasOverlay()) return;
    addChild(PauseLayer::create(), 100, kTagPauseLayer);
}

// --- Clock and end ----------------------------------------------------------------

void GameScene::setTimer() {
    if (isNetwork() || mode() == GameMode::Dark) return;
    if (mode() == GameMode::TimeAttack) {
        schedule(&GameScene::updateTime_timeattack);
        return;
    }
    schedule(&GameScene::updateTime_stage, 1.0f);
    if (timeBar) timeBar->runAction(lv::ProgressTo::create(float(stageTimeLimit), 0));
}

void GameScene::updateTime_stage(float) {
    if (freezeIfLeaving()) return;
    ++elapsedSeconds;
    const int s = elapsedSeconds;
    const int limit = stageTimeLimit;
    if (s == int(float(limit) * 0.88f) && clockIcon) {
        SoundManager::Instance()->playSound(SOUND_LIST::INGAME_TIME_ALARM);
        auto* beat = lv::ScaleBy::create(0.1f, 1.1f);
        clockIcon->runAction(lv::RepeatForever::create(lv::Sequence::create(beat, beat->reverse())));
    }
    if (s == int(threeStarRatio * float(limit)) && starMarks[2]) starMarks[2]->setTexture("ingame/ui_timestar201.png");
    if (s == int(twoStarRatio * float(limit)) && starMarks[1]) starMarks[1]->setTexture("ingame/ui_timestar101.png");
    if (s == limit) {
        if (starMarks[0]) starMarks[0]->setTexture("ingame/ui_timestar001.png");
        finishGame(false);
        playerFigure->stopAllActions();
        if (clockIcon) clockIcon->stopAllActions();
    }
}

void GameScene::finishGame(bool win) {
    GameManager* gm = GameManager::getInstance();
    if (gm->isFinishGame()) return;
    setTouchable(nullptr, false);
    gm->setFinishGame();
    playerFigure->stopAllActions();
    if (win) gm->setWin();
    if (isNetwork()) {
        JNIManager::Instance()->cpp2java(JNIType::MATCH_FINISHED);
        return;
    }
    if (mode() == GameMode::Stage) {
        // The clear level and the grade are written as one step, so that a
        // crash leaves both as they were or both recorded.
        PlayerInfo::Batch record(PlayerInfo::getInstance());
        if (win) PlayerInfo::getInstance()->setClearLevel(facts_.level);
        // The grade is recorded for the session's level and mode, which a
        // race starting under this game may already have changed: record it
        // for this game's, and leave the race's in place.
        const int sessionLevel = gm->getCurrentLevel();
        const GameMode::Type sessionMode = gm->getGameMode();
        gm->setCurrentLevel(facts_.level);
        gm->setGameMode(facts_.mode);
        gm->setClearGrade(stageGrade(*band_, elapsedSeconds, win));
        gm->setCurrentLevel(sessionLevel);
        gm->setGameMode(sessionMode);
        gm->setClearTime(elapsedSeconds);
        unschedule(&GameScene::updateTime_stage);
        if (timeBar) timeBar->stopAllActions();
    } else if (mode() == GameMode::Dark) {
        if (darkItems_) {
            darkItems_->removeGuides();   // they would show behind the result
            if (win) darkItems_->finishWin();
        }
    } else if (mode() == GameMode::TimeAttack) {
        gm->setTimeAttackClearTime(timeAttackClock);
        unschedule(&GameScene::updateTime_timeattack);
    }
}

int GameScene::stageGrade(const LevelBand& band, int elapsedSeconds, bool win) {
    if (!win) return -1;
    // In single precision, as the marks are placed: 0.22 x 96 = 21.12, so a
    // clear in second 21 still earns three stars.
    const float t = float(elapsedSeconds);
    const float limit = float(band.stageTimeLimit);
    if (band.threeStarRatio * limit > t) return 2;
    if (band.twoStarRatio * limit > t) return 1;
    return 0;
}

void GameScene::setGameoverPopup(float) {
    if (getChildByTag(kTagResultLayer)) return;
    auto* result = GameoverLayer::create(this);
    if (!result) return;
    addChild(result, 100, kTagResultLayer);
}

void GameScene::callback_MenuBtn(lv::MenuItem* sender) {
    if (!sender) return;
    if (sender->getTag() == kTagHintButton || sender->getTag() == kTagHintEmpty) {
        useHint();
        return;
    }
    if (sender->getTag() != kTagPauseButton) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (!getChildByTag(kTagPauseLayer)) addChild(PauseLayer::create(), 100, kTagPauseLayer);
}

void GameScene::continueGame() {
    if (mode() == GameMode::Stage) {
        playerCell->movable = true;
        elapsedSeconds = 0;
        if (timeBar) {
            timeBar->stopAllActions();
            timeBar->setPercentage(100);
        }
        for (int i = 0; i < 3; ++i)
            if (starMarks[i]) starMarks[i]->setTexture(kUnlitStarMarks[i]);
        setTimer();
        setTouchable(nullptr, true);
    } else if (mode() == GameMode::Dark) {
        playerCell->movable = true;
        if (darkItems_) darkItems_->continueGame();
        setTouchable(nullptr, true);
    }
    PlayerInfo::getInstance()->setSearchItem(1);
}
