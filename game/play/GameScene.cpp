#include "game/play/GameScene.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Renderer.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/ChoicePopup.h"
#include "game/menus/ControlTypeChoicePopup.h"
#include "game/platform/JNIManager.h"
#include "game/play/DarkItems.h"
#include "game/play/DarkLayer.h"
#include "game/play/GameManager.h"
#include "game/play/GhostFigure.h"
#include "game/play/GuideArrows.h"
#include "game/play/PauseLayer.h"
#include "game/play/PlayKeys.h"
#include "game/play/RaceLayer.h"
#include "game/play/ReplayStore.h"
#include "game/play/StageTimerHud.h"
#include "game/play/TimeAttackHud.h"
#include "game/progress/PlayerInfo.h"
#include "game/results/GameoverLayer.h"
#include "game/rules/StageClock.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 800;

const lv::Color3B kTrailColour{255, 122, 33};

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
int knownControlType(int type) {
    return type == GameScene::kPadControl ? GameScene::kPadControl : GameScene::kDragControl;
}

// A picture name from a pattern with one integer or character in it.
template <class T>
std::string picture(const char* pattern, T value) {
    // The value goes through a variable argument list, so its type must fit the pattern's
    // conversion: an int for %03d, where 5 gives "005", or a char for %c. A name longer than 63
    // characters would be cut.
    char name[64];
    std::snprintf(name, sizeof name, pattern, value);
    return name;
}

// The replay the next scene built plays back (GameScene::replayScene).
std::shared_ptr<const Replay> pendingPlayback;
// The run the next scene built races as its ghost (GameScene::ghostScene).
std::shared_ptr<const Replay> pendingGhost;

const std::array<lv::Sprite*, 4> kNoSprites{};

}  // namespace

// The layer works in a 480 x 800 design space and is scaled to the screen as a whole. If the layer
// cannot be created, the scene is returned empty.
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

lv::Scene* GameScene::replayScene(std::shared_ptr<const Replay> replay) {
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->setGameMode(replay->mode);
    gm->setCurrentLevel(replay->level);
    if (replay->mode == GameMode::Dark) gm->setCurrentLevelDarkMode(replay->darkStage);
    if (replay->startAtFinish)
        gm->setStartFinishPosition();
    else
        gm->setStartStartPosition();
    pendingPlayback = std::move(replay);
    lv::Scene* s = scene();
    pendingPlayback.reset();
    return s;
}

lv::Scene* GameScene::ghostScene(std::shared_ptr<const Replay> ghost) {
    GameManager* gm = GameManager::getInstance();
    gm->setNetWork(false);
    gm->setGameMode(ghost->mode);
    gm->setCurrentLevel(ghost->level);
    if (ghost->startAtFinish)
        gm->setStartFinishPosition();
    else
        gm->setStartStartPosition();
    pendingGhost = std::move(ghost);
    lv::Scene* s = scene();
    pendingGhost.reset();
    return s;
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

GameScene::GameScene() { JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN); }

GameScene::~GameScene() = default;

PlaySetup GameScene::playSetup() const {
    PlaySetup s;
    s.mode = facts_.mode;
    s.level = facts_.level;
    s.darkStage = facts_.mode == GameMode::Dark ? facts_.darkStage : 0;
    s.startAtFinish = facts_.startAtFinish;
    s.race = facts_.network;
    return s;
}

bool GameScene::init() {
    if (!lv::Layer::init()) return false;
    playback_ = std::move(pendingPlayback);
    ghostRun_ = std::move(pendingGhost);
    GameManager* gm = GameManager::getInstance();
    facts_ = {gm->isNetWork(), gm->getGameMode(), gm->getCurrentLevel(), gm->getCUrrentLevelDarkMode(),
              gm->getStartFinishPosition()};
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

    band_ = &levelBand(facts_.level);
    board_ = BoardLayout(*band_);
    wallThickness = band_->wallThickness;
    secondsPerCell = band_->secondsPerCell;
    wallColour = {120, 80, 25};

    lv::Director& d = lv::Director::instance();
    if (d.isPaused()) d.resume();
    scheduleUpdate();
    keyListener_ = makeKeyboardListener();
    gm->resetGame();

    loadMaze();
    tutorialMode = rules_->isTutorial();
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
    makeGhost();

    guideArrows_ = std::make_unique<GuideArrows>(this, playerFigure->getPosition(), playerFigure->getScale());
    if (isNetwork()) {
        race_ = RaceLayer::create(this, *rules_, board_, playerFigure->getScale());
        if (race_) {
            addChild(race_, 2);
            RaceLayer::markPlayer(playerFigure, goalGate);
        }
    }
    return true;
}

void GameScene::buildDisplay() {
    // The background and the walls never change once built, so they are
    // drawn once into a texture and shown from it: one opaque quad a frame
    // instead of a full-screen picture and thousands of walls. The board
    // stands where the background and the walls would in the scene (under
    // everything else), so the picture is the same. The hint's route is a
    // batch of its own right over it: its blinking never draws the walls
    // again.
    mazeBoard_ = lv::Node::create();
    mazeBoard_->setRenderCache(true);
    mazeBoard_->setRenderCacheOpaque(true);
    addChild(mazeBoard_, 1);

    const lv::Vec2 bgScale = SafeareaManager::getInstance()->getBgScale();
    auto* background = lv::Sprite::create("ingame/background.png");
    background->setPosition(240, 400);
    background->setScale(bgScale.x, bgScale.y);
    background->setExtendsToWindow(true);
    // The picture is opaque: drawn without blending it costs less.
    background->setBlendFunc({lv::Blend::One, lv::Blend::Zero});
    mazeBoard_->addChild(background, 0);

    auto* header = lv::Sprite::create("stage/stage_tree.png");
    header->setPosition(240, kDesignHeight - header->getContentSize().height / 2);
    // The hedge goes on along a wide window's top, as the ground goes on under it.
    header->setExtendsToWindow(true);
    addChild(header, 2);

    auto* pause =
        lv::MenuItem::createTinted("ingame/pause.png", [this](lv::MenuItem* item) { callback_MenuBtn(item); });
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
        stageTimer_ = std::make_unique<StageTimerHud>(this, *band_);
        hint_ = std::make_unique<HintItem>(this, [this](lv::MenuItem* item) { callback_MenuBtn(item); });
        buildLevelNumber();
    } else if (mode() == GameMode::TimeAttack && !isNetwork()) {
        timeAttackClock_ = std::make_unique<TimeAttackHud>(this);
    } else if (mode() == GameMode::Dark && !isNetwork()) {
        darkItems_ = DarkItems::create(this, header->getBoundingBox(), *rules_);
        if (darkItems_) addChild(darkItems_, 2);
    }
    if (tutorialMode) tutorial_ = std::make_unique<TutorialGuide>(this, [this](bool on) { setTouchable(nullptr, on); });

    wallBatch = lv::SpriteBatch::create("white.png", 29);
    if (!wallBatch->getTexture())
        wallBatch = lv::SpriteBatch::createWithTexture(lv::TextureCache::instance().white(), 29);
    mazeBoard_->addChild(wallBatch, 1);
    routeBatch_ = lv::SpriteBatch::createWithTexture(wallBatch->getTexture(), 0);
    addChild(routeBatch_, 1);
    const float mazeHeight = float(band_->cellsUp) * board_.cellSize;
    const float mazeTop = board_.origin.y + mazeHeight;
    const lv::Vec2 o = board_.origin;
    if (o.x > 0 || o.y > 0) {
        addWallSprite(kDesignWidth / 2, o.y / 2, kDesignWidth, o.y, wallColour);
        addWallSprite(o.x / 2, o.y + mazeHeight / 2, o.x, mazeHeight, wallColour);
        addWallSprite(kDesignWidth - o.x / 2, o.y + mazeHeight / 2, o.x, mazeHeight, wallColour);
    }
    if (mazeTop < kDesignHeight)
        addWallSprite(kDesignWidth / 2, (mazeTop + kDesignHeight) / 2, kDesignWidth, kDesignHeight - mazeTop,
                      wallColour);

    playerFigure = lv::Sprite::create("ingame/1p_bug.png");
    playerFigure->setScale(board_.figureScale());
    auto* pulse = lv::ScaleBy::create(0.5f, 1.1f);
    playerFigure->runAction(lv::RepeatForever::create(lv::Sequence::create(pulse, pulse->reverse())));
    addChild(playerFigure, 3);
    playerView_ = FigureView(playerFigure, board_);

    playerTrail = lv::MotionTrail::create(1.0f, 1, 2, kTrailColour, "white.png");
    addChild(playerTrail, 1);
}

void GameScene::buildLevelNumber() {
    auto* badge = lv::Sprite::create("ingame/no.png");
    badge->setPosition(30, 663);
    addChild(badge, 2);
    const std::string digits = std::to_string(facts_.level);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        auto* digit = lv::Sprite::create(picture("ingame/num%c.png", digits[i]));
        digit->setScale(0.7f);
        digit->setPosition(60 + 15 * float(i), 662);
        addChild(digit, 3);
    }
}

// Takes the rectangle's centre and size and stretches the batch's texture over it. A 480 x 10
// strip from a 2 x 2 picture gets the scales 240 and 5. A picture without size is treated as one
// unit, which avoids a division by zero.
void GameScene::addWallSprite(float x, float y, float width, float height, const lv::Color3B& colour) {
    auto* wall = lv::Sprite::createWithTexture(wallBatch->getTexture());
    const lv::Size unit = wall->getContentSize();
    wall->setScale(unit.width > 0 ? width / unit.width : width, unit.height > 0 ? height / unit.height : height);
    wall->setPosition(x, y);
    wall->setColor(colour);
    wallBatch->addChild(wall);
}

void GameScene::initGame(int) {
    // The maze was read into the rules as the scene was built (loadMaze):
    // the HUD shows what they hold.
    drawMaze();
    moveRequest = 0;
    setCharacterPosition();
    controlType = knownControlType(PlayerInfo::getInstance()->getControlType());
    drawStartEffect();
}

void GameScene::loadMaze() {
    const std::vector<uint8_t> level = lv::Files::instance().readAll(levelResourcePath(facts_.level));
    if (rules_)
        *rules_ = PlayRules(playSetup(), level);
    else
        rules_ = std::make_unique<PlayRules>(playSetup(), level);
    rules_->setListener([this](const PlayEvent& e) { onPlayEvent(e); });
    if (playback_) playbackPlayer_ = std::make_unique<ReplayPlayer>(*playback_);
    if (mode() == GameMode::Dark && !isNetwork()) GameManager::getInstance()->setMoveCountLimit(rules_->moveLimit());
}

void GameScene::makeGhost() {
    // Beside a stage or time-attack game of the player's own (not the
    // tutorial, which a hand teaches, nor a replay watched).
    const PlaySetup setup = playSetup();
    if (playback_ || setup.isTutorial() || !(setup.isStageGame() || setup.isTimeAttack())) return;
    // A run the player asked to race shows whatever the ghost switch says.
    if (!ghostRun_ && !ReplayStore::isGhostShown()) return;
    const std::vector<uint8_t> levelFile = lv::Files::instance().readAll(levelResourcePath(facts_.level));
    std::optional<Replay> best = ghostRun_ ? std::optional<Replay>(*ghostRun_) : ReplayStore().best(setup, levelFile);
    if (best) ghost_ = GhostFigure::create(this, setup, levelFile, std::move(*best), board_);
}

void GameScene::drawMaze() {
    // Walls are drawn round the cell's exact centre, so that a wall shared
    // by two cells lies on the same line for both even when the cell size
    // is odd.
    const float half = board_.cellSize / 2;
    const float length = board_.cellSize + float(wallThickness);
    const float thick = float(wallThickness);
    const int before = int(wallBatch->getChildrenCount());
    const Maze& m = rules_->maze();
    for (int x = 0; x < m.cellsAcross; ++x) {
        for (int y = 0; y < m.cellsUp; ++y) {
            const MazeCube& c = m.cube(x, y);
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
    const Character& p = rules_->player();
    playerFigure->setPosition(cellCentre(p.cellX, p.cellY));
    playerTrail->reset();
    playerTrail->setPosition(playerFigure->getPosition());

    int gx = 0, gy = 0;
    if (!rules_->goalCell(gx, gy)) return;
    goalGate = lv::Sprite::create("ingame/gate_r000.png", {0, 0, 39, 39});
    goalGate->setPosition(cellCentre(gx, gy));
    if (board_.cellSize < 30) goalGate->setScale(board_.figureScale());
    auto* frames = lv::Animation::create(0.08f);
    for (int i = 0; i < 8; ++i) frames->addFrame(picture("ingame/gate_r%03d.png", i), {0, 0, 39, 39});
    goalGate->runAction(lv::RepeatForever::create(lv::Animate::create(frames)));
    addChild(goalGate, 1);
}

void GameScene::drawStartEffect() {
    // The slides show the start the rules time: input and the clock begin
    // as they leave (the rules' Started).
    auto* game = lv::Sprite::create("ingame/game.png");
    const float gameWidth = game->getContentSize().width;
    game->setPosition(-gameWidth, 400);
    addChild(game, 4);
    auto* start = lv::Sprite::create("ingame/start.png");
    const float startWidth = start->getContentSize().width;
    start->setPosition(kDesignWidth, 340);
    addChild(start, 3);

    const float slide = PlayRules::kStartSlideSeconds;
    game->runAction(
        lv::Sequence::create(lv::EaseOut::create(lv::MoveTo::create(slide, {190, 400}), 6),
                             lv::EaseIn::create(lv::MoveTo::create(slide, {kDesignWidth + gameWidth / 2, 400}), 6),
                             lv::RemoveSelf::create()));
    if (mode() == GameMode::Dark) {
        // The darkness starts closing in 1.2 s after the start effect begins.
        schedule(
            [this](float) {
                if (darkLayer_) darkLayer_->setDarkFadeIn(0);
            },
            0, 0, 2 * slide, "darkFadeIn");
    }
    start->runAction(lv::Sequence::create(lv::EaseOut::create(lv::MoveTo::create(slide, {290, 340}), 6),
                                          lv::EaseIn::create(lv::MoveTo::create(slide, {-startWidth / 2, 340}), 6),
                                          lv::RemoveSelf::create()));
}

void GameScene::drawRoad() {
    if (hint_) hint_->drawRoad(rules_->maze(), board_, routeBatch_);
}

void GameScene::setTouchable(lv::Node*, bool enabled) {
    // A finished game stays untouchable whatever late call-back asks; a
    // continue clears the finished flag before it enables touches.
    if (enabled && GameManager::getInstance()->isFinishGame()) return;
    touchable_ = enabled;
    if (touchListener_) touchListener_->setEnabled(enabled);
    if (controlType == kPadControl) {
        if (enabled)
            showControlPad();
        else
            hideControlPad();
    }
}

void GameScene::onEnter() {
    lv::Layer::onEnter();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (facts_.level > 2 && mode() == GameMode::Stage && !player->isShowControlPopup() && !isNetwork() && !playback_) {
        player->setControlPopup();
        if (auto* popup = ControlTypeChoicePopup::create()) addChild(popup, 100, kTagControlPopup);
    }
    auto& dispatcher = lv::Director::instance().getEventDispatcher();
    if (!touchListener_) touchListener_ = makeAllTouchesListener();
    touchListener_->setEnabled(touchable_);
    dispatcher.addSceneGraphListener(touchListener_.get(), this);
    dispatcher.addSceneGraphListener(keyListener_.get(), this);
}

// Tells by a timer on the running scene that the player has chosen to leave, and pauses this
// scene's nodes. The frame update, the stage clock and the end of a run each ask first and do
// nothing more on true, since any of them may be the first to run after the choice.
bool GameScene::freezeIfLeaving() {
    lv::Scene* running = lv::Director::instance().getRunningScene();
    if (!running || !running->isScheduled(ChoicePopup::kGotoMainKey)) return false;
    // The quit was confirmed and the main menu follows shortly: the game
    // stands still until then, so neither the clock nor a run can end it.
    walk([](lv::Node* n) { n->pause(); });
    return true;
}

// --- Every frame -------------------------------------------------------------------

void GameScene::update(float dt) {
    if (freezeIfLeaving()) return;
    GameManager* gm = GameManager::getInstance();
    const int stored = knownControlType(PlayerInfo::getInstance()->getControlType());
    if (stored != controlType) {
        controlType = stored;
        if (controlType == kPadControl)
            showControlPad();
        else
            hideControlPad();
    }
    if (mode() == GameMode::Dark && !gm->isFinishGame()) drawDark(dt);

    if (gm->isPause() && !isNetwork() && !getChildByTag(kTagResultLayer) && !getChildByTag(kTagPauseLayer))
        addChild(PauseLayer::create(), 100, kTagPauseLayer);

    playerTrail->setPosition(playerFigure->getPosition());
    if (mode() == GameMode::Stage && !isNetwork()) changeSearchItemIcon();

    if (race_) {
        race_->receiveEnemyCoordinate(dt);
        race_->keepGatesInView(playerFigure, goalGate);
        // In the dark the opponent carries its own light, and the cells it
        // walked stay lit for this player too.
        if (darkLayer_) setWayMask(race_->getOpponentX(), race_->getOpponentY());
    }

    // A race the session ended (the other side's messages) ends for the
    // rules too.
    if (gm->isFinishGame() && !rules_->isFinished()) rules_->endedElsewhere(gm->isWin());
    if (!gm->isFinishGame() && !playback_) moveCharacter(moveRequest, playerFigure, &rules_->player());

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
    if (tutorial_ && tutorial_->takeSecondWrongSwipe()) drawGuideLine();
    if (tutorial_) tutorial_->followControls(controlType == kPadControl);

    // The rules take the frame's time where the figure's runs and the
    // clocks always took it: after everything above.
    const bool clockWasRunning = rules_->isClockRunning();
    if (playbackPlayer_)
        playbackPlayer_->step(*rules_);
    else
        rules_->advance(dt);
    if (ghost_ && !rules_->isFinished()) ghost_->advance(dt);
    if (clockWasRunning && mode() == GameMode::TimeAttack) updateTime_timeattack(dt);
    playerView_.follow(*rules_);
}

// Goes through world space, because the race's nodes may hang under a parent other than this
// scene. A node without a parent is taken to have a world position.
lv::Vec2 GameScene::inSceneSpace(const lv::Node* node) const {
    const lv::Node* parent = node->getParent();
    const lv::Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return convertToNodeSpace(world);
}

void GameScene::drawDark(float dt) {
    if (!darkLayer_) {
        darkLayer_ = DarkLayer::create(int(std::lround(board_.cellSize)), isNetwork());
        if (!darkLayer_) return;
        addChild(darkLayer_, 1, kTagDarkness);
        if (goalGate) darkLayer_->setGoalGate(goalGate->getPosition());
        if (race_ && race_->getOpponentGate()) darkLayer_->setOpponentGate(inSceneSpace(race_->getOpponentGate()));
    }
    darkLayer_->setPlayerPosition(playerFigure->getPosition());
    if (race_ && race_->getOpponentFigure()) darkLayer_->setOpponentPosition(inSceneSpace(race_->getOpponentFigure()));
    darkLayer_->drawDark(dt);
}

void GameScene::setWayMask(int x, int y) {
    const Maze& m = rules_->maze();
    if (!darkLayer_ || !m.contains(x, y)) return;
    const std::size_t i = std::size_t(y) * std::size_t(m.cellsAcross) + std::size_t(x);
    if (wayPainted_.size() <= i) wayPainted_.resize(std::size_t(m.cellsAcross) * std::size_t(m.cellsUp));
    if (i >= wayPainted_.size() || wayPainted_[i]) return;
    // Marked only once it was really painted.
    if (darkLayer_->setWayMask(cellCentre(x, y))) wayPainted_[i] = true;
}

// --- What the rules report -----------------------------------------------------------

void GameScene::onPlayEvent(const PlayEvent& e) {
    switch (e.type) {
    case PlayEvent::Started: onStarted(); break;
    case PlayEvent::RunStarted:
        runLength_ = e.value;
        callback_makeFootmark(playerFigure);
        break;
    case PlayEvent::CellEntered:
        changeCharacterInfo(playerFigure, {float(e.x), float(e.y)}, e.direction);
        // Each cell but the last starts the next step.
        if (e.index + 1 < runLength_) callback_makeFootmark(playerFigure);
        break;
    case PlayEvent::RunEnded:
        callback_afterMove(playerFigure);
        moveCharacterWraper(playerFigure);
        break;
    case PlayEvent::MoveCounted:
        if (darkItems_) darkItems_->showMoves();
        break;
    case PlayEvent::MovesRunningOut:
        if (darkItems_) darkItems_->setBlinkMoveCount();
        break;
    case PlayEvent::Tick: updateTime_stage(0); break;
    case PlayEvent::Alarm:
    case PlayEvent::StarLost: break;  // shown by the second they come with
    case PlayEvent::TorchPlaced:
        if (darkItems_) darkItems_->torchUsed(e.index);
        if (darkLayer_) darkLayer_->setTorch(e.index, {e.px, e.py});
        break;
    case PlayEvent::FlashUsed: {
        GameManager::getInstance()->setFlashItemUse();
        lv::Sprite* white = darkItems_ ? darkItems_->flashUsed() : nullptr;
        if (!white) break;
        // Lifts the darkness shortly, brings it back later, stops a fade-in
        // under way and takes the overlay down with the lift.
        if (darkLayer_)
            darkLayer_->flash(white);
        else
            white->runAction(
                lv::Sequence::create(lv::DelayTime::create(DarkLayer::kFlashLift), lv::RemoveSelf::create()));
        break;
    }
    case PlayEvent::HintUsed: drawRoad(); break;
    case PlayEvent::TutorialStep:
        nextTutorialLevel();
        drawGuideLine();
        break;
    case PlayEvent::Finished: onFinished(e); break;
    case PlayEvent::Continued: onContinued(); break;
    }
}

void GameScene::onStarted() {
    setTouchable(nullptr, true);
    if (isNetwork()) return;
    if (darkItems_) darkItems_->drawTorchItemGuide();
    if (tutorialMode)
        drawGuideLine();
    else
        setTimer();
}

void GameScene::changeCharacterInfo(lv::Node*, lv::Vec2 cell, int direction) {
    const int x = int(cell.x), y = int(cell.y);
    if (mode() == GameMode::Dark) setWayMask(x, y);
    if (race_) race_->sendMyPosition(x, y, direction);
}

void GameScene::callback_makeFootmark(lv::Node*) { SoundManager::Instance()->playSound(SOUND_LIST::CURSOR_MOVE); }

void GameScene::callback_afterMove(lv::Node*) {
    if (GameManager::getInstance()->isFinishGame()) {
        playerFigure->stopAllActions();
        return;
    }
    moveRequest = 0;
    if (controlType == kPadControl) showControlPad();
    showGuideArrow();
}

void GameScene::moveCharacterWraper(lv::Node*) {
    // The run's end cleared the request: a new move needs a new input.
    moveCharacter(moveRequest, playerFigure, &rules_->player());
}

void GameScene::moveCharacter(int& request, lv::Sprite* figure, const Character* cell) {
    if (GameManager::getInstance()->isFinishGame()) {
        figure->stopAllActions();
        return;
    }
    if (!cell->movable || request == 0) return;
    switch (rules_->move(request)) {
    case MoveResult::Started: request = rules_->facing(); break;
    case MoveResult::Busy: break;
    case MoveResult::Walled:
        // A walled way is no move at all. The tap that asked for it hid the
        // pads; with no run to wait for they come straight back.
        request = 0;
        if (controlType == kPadControl) showControlPad();
        break;
    default: request = 0; break;
    }
}

void GameScene::callback_removeSelf(lv::Node* node) {
    if (node->getUserValue() == kEffectSparkle) SoundManager::Instance()->playSound(SOUND_LIST::HINT_ITEM_OUT);
    node->removeFromParent(true);
}

void GameScene::twinkle(lv::Vec2 position) {
    if (hint_) hint_->twinkle(position);
}

// --- Tutorial and guides ---------------------------------------------------------------

bool GameScene::passesTutorial(int direction) {
    if (rules_->tutorialAllows(direction)) return true;
    drawXsprite();
    return false;
}

void GameScene::nextTutorialLevel() {
    if (tutorial_) tutorial_->nextTutorialLevel();
}

void GameScene::drawGuideLine() {
    // Nothing teaches a finished game, and nothing may turn its input back on.
    if (!tutorial_ || GameManager::getInstance()->isFinishGame()) return;
    tutorial_->drawGuideLine(rules_->tutorialStep());
}

void GameScene::drawXsprite() {
    if (!tutorial_ || GameManager::getInstance()->isFinishGame()) return;
    tutorial_->drawXsprite();
}

void GameScene::showGuideArrow() {
    const Character& p = rules_->player();
    if (!guideArrows_ || rules_->isGoal(p.cellX, p.cellY) || !rules_->maze().contains(p.cellX, p.cellY)) return;
    // Where the figure stands once the run is over.
    guideArrows_->show(rules_->maze().cube(p.cellX, p.cellY), cellCentre(p.cellX, p.cellY), board_.cellSize);
}

const std::array<lv::Sprite*, 4>& GameScene::getControlArrows() const {
    return guideArrows_ ? guideArrows_->arrows() : kNoSprites;
}

void GameScene::changeSearchItemIcon() {
    if (hint_) hint_->changeSearchItemIcon();
}

void GameScene::useHint() {
    if (!hint_ || playback_ || GameManager::getInstance()->isFinishGame()) return;
    if (hint_->spend(routeBatch_)) rules_->useHint();
}

// --- Controls -------------------------------------------------------------------

int GameScene::swipeDirection(lv::Vec2 d) {
    // A movement shorter than the threshold has no direction yet and returns 0, which callers take
    // as no request.
    if (std::sqrt(d.x * d.x + d.y * d.y) < kDragThreshold) return 0;
    // The plane is cut along its diagonals, since 0.785 is about a quarter of pi and 2.355 about
    // three quarters. A drag of 10 across and 40 up has the angle 1.33 and means up; 40 down gives
    // -1.33, which passes the first three tests and means down. The upper diagonals themselves
    // count as up.
    const float a = std::atan2(d.y, d.x);
    if (a > -0.785f && a < 0.785f) return RouteDirection::Right;
    if (a >= 0.785f && a <= 2.355f) return RouteDirection::Up;
    if (a > 2.355f || a < -2.355f) return RouteDirection::Left;
    return RouteDirection::Down;
}

bool GameScene::hasOverlay() const {
    return getChildByTag(kTagPauseLayer) || getChildByTag(kTagResultLayer) || getChildByTag(kTagConfirmation) ||
           getChildByTag(kTagControlPopup);
}

void GameScene::onTouchesBegan(const std::vector<lv::Touch*>& touches, lv::Event*) {
    if (touches.empty() || playback_) return;
    const lv::Vec2 p = convertTouchToNodeSpace(touches.front());
    dragAnchor = touchStart = touchLast = p;
    itemTouch_ = darkItems_ && darkItems_->darkBtnBegan(p);
    if (itemTouch_) return;
    if (controlType == kPadControl) controlBegan(p);
}

void GameScene::onTouchesMoved(const std::vector<lv::Touch*>& touches, lv::Event*) {
    if (touches.empty() || playback_) return;
    const lv::Vec2 p = convertTouchToNodeSpace(touches.front());
    touchLast = p;
    if (darkItems_ && !pressedPad) darkItems_->darkBtnMoved(p);
    if (itemTouch_) return;
    if (controlType == kDragControl)
        dragControl(p.x, p.y);
    else
        controlMoved(p);
}

void GameScene::onTouchesEnded(const std::vector<lv::Touch*>& touches, lv::Event*) {
    if (touches.empty() || playback_) return;
    const lv::Vec2 p = convertTouchToNodeSpace(touches.front());
    moveRequest = 0;
    if (darkItems_ && !pressedPad) {
        switch (darkItems_->darkBtnEnded(p)) {
        case DarkItems::Use::Torch: torchItem(darkItems_->getDropPoint()); break;
        case DarkItems::Use::Flash: flashItem(); break;
        case DarkItems::Use::None: break;
        }
    }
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
    // The next direction is measured from here, so one unbroken drag can go up and then right
    // without lifting the finger. A direction refused by the tutorial leaves both the request and
    // the anchor as they were.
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
    // Sliding off the pad only takes back the pressed look; the pad stays held, and sliding back
    // presses it again.
    pressedPad->setScale(pressedPadBox_.containsPoint(p) ? 0.95f : 1.0f);
}

void GameScene::controlEnded(lv::Vec2 p) {
    if (!pressedPad) return;
    pressedPad->setScale(1.0f);
    // Saved first, as the press is cleared before callback_btn acts. A finger lifted outside the
    // pad's full box makes no move.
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
    // The pads stay away during the run. callback_afterMove brings them back, or moveCharacter
    // does if a wall blocks the way.
    hideControlPad();
    moveRequest = direction;
}

void GameScene::showControlPad() {
    for (lv::Sprite* pad : controlPads) {
        // An opposite fade still running would go on changing the opacity, so it is stopped first.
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

// Keys act on release; the press is only kept from going further.
void GameScene::onKeyPressed(lv::KeyCode, lv::Event* event) { event->stopPropagation(); }

void GameScene::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    const PlayAction::Type action = PlayKeys::actionFor(key, mode());
    if (action == PlayAction::Pause) {
        openPauseLayer();
        return;
    }
    // A replay plays its own moves.
    if (playback_) return;
    const bool live = touchable_ && !hasOverlay();
    switch (action) {
    case PlayAction::Up:
    case PlayAction::Left:
    case PlayAction::Down:
    case PlayAction::Right: requestMove(int(action)); break;
    case PlayAction::Hint:
        // The lens, whenever it could be tapped.
        if (hint_ && !hasOverlay()) callback_MenuBtn(hint_->getButton());
        break;
    case PlayAction::Torch:
        if (darkItems_ && live) torchItem(playerFigure->getPosition());
        break;
    case PlayAction::Flash:
        if (darkItems_ && live) flashItem();
        break;
    default: break;
    }
}

void GameScene::openPauseLayer() {
    // Keeps a second pause layer from opening and the key from acting under a result or a
    // question.
    if (hasOverlay()) return;
    addChild(PauseLayer::create(), 100, kTagPauseLayer);
}

// --- Dark items -------------------------------------------------------------------

void GameScene::torchItem(lv::Vec2 at) {
    if (!playback_) rules_->useTorch(at.x, at.y);
}

void GameScene::flashItem() {
    if (!playback_) rules_->useFlash();
}

// --- Clock and end ----------------------------------------------------------------

void GameScene::setTimer() {
    if (stageTimer_ && rules_->isClockRunning()) stageTimer_->startBar();
}

void GameScene::updateTime_stage(float) {
    // A frame is shorter than a second, so the clock stands on the second
    // that just passed.
    if (!stageTimer_) return;
    const int s = rules_->elapsedSeconds();
    if (s == StageClock::alarmSecond(*band_)) stageTimer_->ringAlarm();
    if (s == StageClock::threeStarSecond(*band_)) stageTimer_->loseMark(2);
    if (s == StageClock::twoStarSecond(*band_)) stageTimer_->loseMark(1);
    if (s == band_->stageTimeLimit) stageTimer_->loseMark(0);
}

void GameScene::updateTime_timeattack(float) {
    if (timeAttackClock_) timeAttackClock_->show(rules_->timeAttackClock());
}

void GameScene::finishGame(bool win) {
    if (GameManager::getInstance()->isFinishGame()) return;
    rules_->finish(win);
}

int GameScene::stageGrade(const LevelBand& band, int elapsedSeconds, bool win) {
    return StageClock::grade(band, elapsedSeconds, win);
}

void GameScene::onFinished(const PlayEvent& e) {
    GameManager* gm = GameManager::getInstance();
    if (e.reason == PlayEnd::Elsewhere) {
        playerFigure->stopAllActions();
        return;
    }
    setTouchable(nullptr, false);
    gm->setFinishGame();
    if (tutorial_) tutorial_->endControls();
    playerFigure->stopAllActions();
    if (e.win) gm->setWin();
    if (isNetwork()) {
        JNIManager::Instance()->cpp2java(JNIType::MATCH_FINISHED);
        return;
    }
    if (playback_) {
        showOutcomeOnly();
    } else if (mode() == GameMode::Stage) {
        recordStageResult(e.win);
    } else if (mode() == GameMode::Dark) {
        if (e.win) recordDarkClear();
    } else {
        gm->setTimeAttackClearTime(rules_->timeAttackClock());
    }
    if (stageTimer_) {
        stageTimer_->stop();
        if (e.reason == PlayEnd::TimeUp) stageTimer_->stopAlarm();
    }
    // They would show behind the result.
    if (darkItems_) darkItems_->removeGuides();
    keepReplay();
}

void GameScene::recordStageResult(bool win) {
    GameManager* gm = GameManager::getInstance();
    // The clear level and the grade are written as one step, so that a
    // crash leaves both as they were or both recorded.
    PlayerInfo::Batch record(PlayerInfo::getInstance());
    if (win) PlayerInfo::getInstance()->setClearLevel(facts_.level);
    // The grade is recorded for this game's level and mode, which a race
    // starting under this game may already have changed in the session:
    // record it for this game's, and leave the race's in place.
    const int sessionLevel = gm->getCurrentLevel();
    const GameMode::Type sessionMode = gm->getGameMode();
    gm->setCurrentLevel(facts_.level);
    gm->setGameMode(facts_.mode);
    gm->setClearGrade(rules_->grade());
    gm->setCurrentLevel(sessionLevel);
    gm->setGameMode(sessionMode);
    gm->setClearTime(rules_->elapsedSeconds());
}

void GameScene::recordDarkClear() {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    // Points, perfect mark and clear level are written as one step, so that
    // a crash leaves all of them as they were or all recorded.
    PlayerInfo::Batch record(player);
    const int stage = facts_.darkStage;
    gm->setTorchItemCount(rules_->torchesUsed());
    if (rules_->isPerfect()) {
        player->setDarkModePerfectClear(stage);
        player->setPerfect(true);
    }
    // Recorded for this game's stage and mode, whatever a race invitation
    // arriving meanwhile made of the session.
    const GameMode::Type sessionMode = gm->getGameMode();
    const int sessionStage = gm->getCUrrentLevelDarkMode();
    gm->setGameMode(GameMode::Dark);
    gm->setCurrentLevelDarkMode(stage);
    gm->setClearGrade(rules_->points());
    gm->setGameMode(sessionMode);
    gm->setCurrentLevelDarkMode(sessionStage);
    player->setClearLevelDarkMode(stage);
}

void GameScene::showOutcomeOnly() {
    GameManager* gm = GameManager::getInstance();
    const ReplayOutcome o = rules_->outcome();
    if (mode() == GameMode::Stage) {
        gm->showClearGrade(o.grade);
        gm->setClearTime(o.clearSeconds);
    } else if (mode() == GameMode::Dark) {
        gm->setTorchItemCount(o.torchesUsed);
        if (o.won) gm->showClearGrade(o.grade);
        PlayerInfo::getInstance()->setPerfect(rules_->isPerfect());
    } else {
        gm->showTimeAttackClearTime(o.clearTime);
    }
}

void GameScene::keepReplay() {
    if (playback_ || !rules_->isReplayable()) return;
    replay_ = std::make_unique<Replay>(rules_->replay());
    ReplayStore().record(*replay_);
}

void GameScene::setGameoverPopup(float) {
    // Both update and the delayed call may ask for the result; the second finds the layer and
    // leaves it alone.
    if (getChildByTag(kTagResultLayer)) return;
    auto* result = GameoverLayer::create(this);
    if (!result) return;
    addChild(result, 100, kTagResultLayer);
}

void GameScene::callback_MenuBtn(lv::MenuItem* sender) {
    if (!sender) return;
    // The lens and its empty form lead to the same place, so useHint has to deal with a player who
    // has no hint left.
    if (sender->getTag() == kTagHintButton || sender->getTag() == kTagHintEmpty) {
        useHint();
        return;
    }
    if (sender->getTag() != kTagPauseButton) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (!getChildByTag(kTagPauseLayer)) addChild(PauseLayer::create(), 100, kTagPauseLayer);
}

void GameScene::continueGame() {
    if (playback_) {
        // A replay goes on by itself, when its game did; asked from its
        // result screen, it stays where it ended and gives nothing.
        GameManager* gm = GameManager::getInstance();
        gm->setFinishGame();
        if (rules_->isWon()) gm->setWin();
        return;
    }
    rules_->continueGame();
    PlayerInfo::getInstance()->setSearchItem(1);
}

void GameScene::onContinued() {
    GameManager* gm = GameManager::getInstance();
    if (playback_) {
        // The result layer of the lost game goes, as the player's continue
        // took it down.
        gm->resetGame();
        removeChildByTag(kTagResultLayer);
    }
    if (stageTimer_) {
        stageTimer_->refill();
        setTimer();
    }
    if (darkItems_) {
        darkItems_->continueGame();
        // The session starts a continued game with fresh items; this game's
        // used ones stay used, so the result never shows a bonus the points
        // do not hold.
        if (!rules_->isFlashUnused()) gm->setFlashItemUse();
        gm->setTorchItemCount(rules_->torchesUsed());
    }
    setTouchable(nullptr, true);
}

lv::ProgressBar* GameScene::getTimeBar() const { return stageTimer_ ? stageTimer_->getTimeBar() : nullptr; }
lv::Sprite* GameScene::getClockIcon() const { return stageTimer_ ? stageTimer_->getClockIcon() : nullptr; }
lv::Sprite* GameScene::getStarMark(int i) const { return stageTimer_ ? stageTimer_->getStarMark(i) : nullptr; }
lv::Label* GameScene::getClockLabel() const { return timeAttackClock_ ? timeAttackClock_->getClockLabel() : nullptr; }
lv::Label* GameScene::getClockFractionLabel() const {
    return timeAttackClock_ ? timeAttackClock_->getClockFractionLabel() : nullptr;
}
