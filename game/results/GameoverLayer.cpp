#include "game/results/GameoverLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NineSlice.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/MainLayer.h"
#include "game/menus/ReviewRecommandPopup.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/results/DarkModeResult.h"
#include "game/results/PlaySceneStart.h"
#include "game/results/RaceResult.h"
#include "game/results/ResultDigits.h"
#include "game/results/ResultEffects.h"
#include "game/results/TimeAttackResult.h"
#include "game/ui/GameText.h"
#include "game/ui/NotePanel.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr lv::Rect kStarFrame{0, 0, 168, 163};
constexpr float kStarY = 390;
constexpr float kFirstStarX = 155;
constexpr float kStarStep = 85;

// Where the bar's buttons stand for each outcome; x 600 is off the screen,
// so such a button exists but can be neither seen nor touched.
struct BarLayout {
    lv::Vec2 menu, retry, next, share;
};
constexpr BarLayout kNetworkBar{{160, 125}, {300, 125}, {600, 125}, {600, 125}};
constexpr BarLayout kTimeAttackBar{{160, 125}, {300, 125}, {600, 125}, {430, 550}};
constexpr BarLayout kWonBar{{110, 125}, {240, 125}, {370, 125}, {400, 600}};
constexpr BarLayout kLostBar{{160, 125}, {300, 125}, {600, 125}, {600, 600}};

bool isTimeAttack(const GameManager* gm) {
    return gm->getGameMode() != GameMode::Stage && gm->getGameMode() != GameMode::Dark;
}

}  // namespace

GameoverLayer* GameoverLayer::create(GameScene* scene) {
    auto* layer = new GameoverLayer();
    layer->gameScene_ = scene;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GameoverLayer::isRace() const {
    return gameScene_ ? gameScene_->getRaceLayer() != nullptr : GameManager::getInstance()->isNetWork();
}

bool GameoverLayer::init() {
    if (!lv::Layer::init()) return false;
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    const bool won = gm->isWin();

    auto* backdropLook = lv::Sprite::create("white.png");
    backdropLook->setExtendsToWindow(true);
    auto* backdrop =
        lv::MenuItem::create(backdropLook, nullptr, [this](lv::MenuItem* item) { callback_MenuBtn(item); });
    lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    backdrop->setScale(480 * bg.x, 800 * bg.y);
    if (!won) backdrop->setColor(lv::Color3B::black());
    backdrop->setOpacity(200);
    backdrop->setPosition(240, 400);
    auto* backMenu = lv::Menu::create({backdrop});
    backMenu->setPosition(0, 0);
    addChild(backMenu, 0);

    drawClearMenu();
    if (won) SoundManager::Instance()->playSound(SOUND_LIST::WIN_AND_CLEAR);

    if (isRace()) {
        if (won) {
            player->win();
            drawWin();
        } else {
            player->lose();
            drawLose();
        }
        schedule(&GameoverLayer::watchTheOtherPlayer);
    } else if (isTimeAttack(gm)) {
        drawTimeAttackResult();
    } else if (gm->getGameMode() == GameMode::Dark) {
        if (won) {
            drawDarkModeClear();
        } else {
            drawDarkModeGameOver();
            offerContinue();
        }
    } else if (won) {
        drawStageClear();
    } else {
        drawGameOver();
        offerContinue();
    }

    player->sendAllAchievement();
    return true;
}

void GameoverLayer::drawClearMenu() {
    GameManager* gm = GameManager::getInstance();
    const BarLayout& bar = isRace()           ? kNetworkBar
                           : isTimeAttack(gm) ? kTimeAttackBar
                           : gm->isWin()      ? kWonBar
                                              : kLostBar;
    const char* pictures[4] = {"ingame/button_menu.png", "ingame/button_retry.png", "ingame/button_next.png",
                               "ingame/Share.png"};
    const lv::Vec2 places[4] = {bar.menu, bar.retry, bar.next, bar.share};
    auto* menu = lv::Menu::create();
    menu->setPosition(0, 0);
    for (int tag = 0; tag < 4; ++tag) {
        auto* item =
            lv::MenuItem::createTinted(pictures[tag], [this](lv::MenuItem* sender) { callback_MenuBtn(sender); });
        item->setTag(tag);
        item->setPosition(places[tag]);
        if (tag == kTagShare) item->setScale(0.8f);
        // Parked off the screen: it exists, but nothing may reach it, not
        // even the keyboard focus.
        if (places[tag].x > 480) item->setVisible(false);
        menu->addItem(item);
        buttons_[tag] = item;
    }
    addChild(menu, 3);
}

lv::MenuItem* GameoverLayer::getButton(ButtonTag tag) const {
    switch (tag) {
    case kTagMenu:
    case kTagRetry:
    case kTagNext:
    case kTagShare: return buttons_[tag];
    case kTagCloseOffer: return continueOffer_ ? closeOffer_ : nullptr;
    case kTagContinue: return continueOffer_ ? continueButton_ : nullptr;
    }
    return nullptr;
}

void GameoverLayer::callback_MenuBtn(lv::MenuItem* sender) {
    if (leaving_ || !sender) return;
    GameManager* gm = GameManager::getInstance();
    JNIManager* jni = JNIManager::Instance();
    if (sender->getTag() >= kTagMenu && sender->getTag() <= kTagContinue)
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    switch (sender->getTag()) {
    case kTagMenu:
        if (isRace()) jni->cpp2java(JNIType::LEAVE_MATCH);
        leaveForMain();
        break;
    case kTagRetry:
        if (isRace()) {
            if (gm->isEnemyLeft()) return;
            // The platform layer starts the rematch; this screen stays until
            // then and says whom it waits for.
            gm->makeRandomMapLevel();
            sender->setEnabled(false);
            sender->setColor(lv::Color3B::gray());
            jni->cpp2java(JNIType::REMATCH);
            showRaceNote(GameText::get("REMATCH_WAITING"));
            return;
        }
        if (isTimeAttack(gm)) PlaySceneStart::drawTimeAttackRetry();
        startPlayScene();
        break;
    case kTagNext:
        gm->nextLevel();
        startPlayScene();
        break;
    case kTagShare: jni->cpp2java(JNIType::SHARE); break;
    case kTagCloseOffer: closeContinueOffer(); break;
    case kTagContinue:
        if (PlayerInfo::getInstance()->getFreeContinueCount() >= 1) {
            gm->setContinue(true);
            PlayerInfo::getInstance()->setContinueFreeCount(0);
        }
        break;
    default: break;
    }
}

void GameoverLayer::leaveForMain() {
    leaving_ = true;
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
    // A timer of this layer: if another choice or the platform replaced the
    // scene first, it goes with the scene and never fires.
    scheduleOnce(&GameoverLayer::gotoMain, kLeaveDelay);
}

void GameoverLayer::gotoMain(float) { lv::Director::instance().replaceScene(MainLayer::createScene()); }

void GameoverLayer::startPlayScene() {
    leaving_ = true;
    unschedule(&GameoverLayer::gotoMain);
    lv::Director::instance().replaceScene(PlaySceneStart::newPlayScene());
}

// --- Stage mode ------------------------------------------------------------

void GameoverLayer::drawStageClear() {
    clearGrade_ = std::clamp(GameManager::getInstance()->getClearGrade(), 0, 2);
    auto* title = lv::Sprite::create("ingame/stageclear.png");
    title->setPosition(240, 500);
    addChild(title, 2);
    for (int i = 0; i < 3; ++i) {
        auto* frame = lv::Sprite::create("ingame/starbg.png");
        frame->setPosition(kFirstStarX + kStarStep * static_cast<float>(i), kStarY);
        addChild(frame, 2);
    }
    starCount_ = 0;
    starsPlaced_ = 0;
    schedule(&GameoverLayer::drawStar, kStarInterval, static_cast<unsigned>(clearGrade_));
    drawClearTime_Stage();
}

void GameoverLayer::drawStar(float) {
    // Each star takes the next frame by its own index, whatever the light
    // animations of the earlier stars have done by now.
    if (starsPlaced_ > clearGrade_) return;
    const int index = starsPlaced_++;
    const lv::Vec2 at{kFirstStarX + kStarStep * static_cast<float>(index), kStarY};
    auto* frames = lv::Animation::create(0.1f);
    frames->addFrame("ingame/star000.png", kStarFrame);
    frames->addFrame("ingame/star001.png", kStarFrame);
    auto* star = lv::Sprite::createWithFrame(frames->getFrames().front().get());
    star->setPosition(at);
    addChild(star, 3);
    star->runAction(lv::Sequence::create(
        lv::Animate::create(frames), lv::CallFuncN::create([this, at](lv::Node* node) { drawStarLight(node, at); })));
    SoundManager::Instance()->playSound(SOUND_LIST::STAGE_STAR);
}

void GameoverLayer::drawStarLight(lv::Node*, const lv::Vec2& position) {
    auto* frames = lv::Animation::create(0.08f);
    char name[32];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "ingame/starlight00%d.png", i);
        frames->addFrame(name, kStarFrame);
    }
    // An empty last frame, so the light vanishes when it is over.
    auto* gone = lv::SpriteFrame::create("ingame/starlight005.png", kStarFrame);
    gone->setRect(lv::Rect());
    frames->addFrame(gone);
    auto* light = lv::Sprite::createWithFrame(frames->getFrames().front().get());
    light->setPosition(position);
    addChild(light, 3);
    light->runAction(lv::Sequence::create(lv::Animate::create(frames), lv::CallFunc::create([this] { ++starCount_; })));
}

void GameoverLayer::drawClearTime_Stage() {
    auto* caption = lv::Sprite::create("ingame/cleartime.png");
    caption->setPosition(240, 310);
    addChild(caption, 2);
    auto [minutes, seconds] = ResultDigits::stageClockTexts(GameManager::getInstance()->getClearTime());
    ResultDigits::addRow(this, seconds, ResultDigits::kWhite, {335, 310}, 20, 2);
    ResultDigits::addRowRightAligned(this, minutes, ResultDigits::kWhite, {280, 310}, 20, 2);
}

void GameoverLayer::drawGameOver() {
    auto* game = lv::Sprite::create("ingame/game.png");
    game->setPosition(220, 480);
    addChild(game, 3);
    game->runAction(ResultEffects::pulse(0.5f, 1.05f));
    auto* over = lv::Sprite::create("ingame/over.png");
    over->setPosition(240, 400);
    addChild(over, 2);
    over->runAction(ResultEffects::pulse(0.5f, 1.05f));
}

// --- The continue offer ------------------------------------------------------

void GameoverLayer::offerContinue() {
    // A replay goes on by itself where its game did: a continue offered over
    // it would only spend the player's free continue on a game already played.
    if (gameScene_ && gameScene_->isReplayPlayback()) return;
    drawContinuePopup();
}

void GameoverLayer::drawContinuePopup() {
    scheduleUpdate();
    const bool dark = GameManager::getInstance()->getGameMode() == GameMode::Dark;
    const bool free = PlayerInfo::getInstance()->getFreeContinueCount() >= 1;

    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panel->setContentSize({420, 300});
    auto* title = lv::Sprite::create("ingame/continue.png");
    title->setPosition(210, 250);
    panel->addChild(title);
    lv::Node* body = dark ? DarkModeResult::continueBody() : lv::Sprite::create("ingame/continue_full.png");
    body->setPosition(210, 165);
    panel->addChild(body);
    auto* panelItem = lv::MenuItem::create(panel, nullptr, lv::MenuItem::Callback());
    panelItem->setPosition(0, -230);
    auto* panelMenu = lv::Menu::create({panelItem});

    auto pressed = [this](lv::MenuItem* item) { callback_MenuBtn(item); };
    closeOffer_ = lv::MenuItem::createTinted("mainmenu/popup_close.png", pressed);
    closeOffer_->setTag(kTagCloseOffer);
    closeOffer_->setPosition(215, -75);
    continueButton_ = lv::MenuItem::createTinted("ingame/continue_button.png", pressed);
    continueButton_->setTag(kTagContinue);
    continueButton_->setPosition(0, -320);
    // Centred on the button's lower band, under its own lettering: free
    // while the free continue is left; once it is spent (nothing else
    // grants one on the desktop) the button stays, greyed and idle, and its
    // band says why.
    const std::string band = GameText::get(free ? "CONTINUE_FREE" : "CONTINUE_USED");
    for (lv::Node* look : {continueButton_->getNormalImage(), continueButton_->getPressedImage()}) {
        auto* label = lv::Label::createWithSystemFont(band, "", free ? 20 : 16);
        label->setPosition(look->getContentSize().width / 2, look->getContentSize().height * 0.3f);
        look->addChild(label, 0, kTagContinueBand);
    }
    if (!free) {
        continueButton_->setColor(lv::Color3B::gray());
        continueButton_->setEnabled(false);
    }
    auto* buttons = lv::Menu::create({closeOffer_, continueButton_});
    // Both menus stand at the screen centre, the default of a new menu.
    for (lv::Node* b : {static_cast<lv::Node*>(closeOffer_), static_cast<lv::Node*>(continueButton_)})
        b->setLocalZOrder(10);

    continueOffer_ = lv::Node::create();
    continueOffer_->addChild(panelMenu, 100);
    continueOffer_->addChild(buttons, 110);
    addChild(continueOffer_, 100);
    offerFocus_ = std::make_unique<FocusNavigator>(continueOffer_);
    if (isRunning()) offerFocus_->attach();
}

void GameoverLayer::closeContinueOffer() {
    if (!continueOffer_) return;
    // Enter on the close button gets here from inside the offer's own
    // navigator, so it is only detached now and goes with the layer.
    offerFocus_->detach();
    retiredFocus_ = std::move(offerFocus_);
    continueOffer_->removeFromParent();
    continueOffer_ = nullptr;
    closeOffer_ = nullptr;
    continueButton_ = nullptr;
}

void GameoverLayer::showRaceNote(const std::string& text) {
    if (lv::Node* old = getChildByTag(kTagRaceNote)) old->removeFromParent();
    lv::Node* note = NotePanel::create(text);
    note->setPosition(kRaceNoteAt);
    addChild(note, 5, kTagRaceNote);
}

void GameoverLayer::watchTheOtherPlayer(float) {
    // Once the other player has gone no rematch can come: the retry button
    // greys and the note says so, whatever was asked before.
    if (!GameManager::getInstance()->isEnemyLeft()) return;
    unschedule(&GameoverLayer::watchTheOtherPlayer);
    lv::MenuItem* retry = buttons_[kTagRetry];
    retry->setEnabled(false);
    retry->setColor(lv::Color3B::gray());
    showRaceNote(GameText::get("REMATCH_LEFT"));
}

void GameoverLayer::update(float) {
    GameManager* gm = GameManager::getInstance();
    if (isRace() || isTimeAttack(gm) || !gm->isContinue()) return;
    gm->setContinue(false);
    if (!gameScene_ || leaving_) return;
    // The session reset starts a game with fresh items, but a continued game
    // keeps the items it used: a used flash must not come back as +100.
    const bool flashUsed = !gm->hasFlashItem();
    const int torchesUsed = gm->getTorchItemCount();
    GameScene* scene = gameScene_;
    gm->resetGame();
    if (flashUsed) gm->setFlashItemUse();
    gm->setTorchItemCount(torchesUsed);
    scene->continueGame();
    removeFromParent();
}

// --- Other modes ---------------------------------------------------------------

void GameoverLayer::drawWin() { RaceResult::drawWin(this); }
void GameoverLayer::drawLose() { RaceResult::drawLose(this); }

void GameoverLayer::drawDarkModeClear() {
    DarkModeResult::drawClear(this);
    if (PlayerInfo::getInstance()->isNewRecord()) drawNewRecord();
}

void GameoverLayer::drawDarkModeGameOver() { DarkModeResult::drawGameOver(this); }

void GameoverLayer::drawTimeAttackResult() {
    TimeAttackResult::draw(this);
    if (PlayerInfo::getInstance()->isNewRecord()) drawNewRecord();
}

void GameoverLayer::drawNewRecord() {
    auto* badge = lv::Sprite::create("ingame/newrecord.png");
    bool dark = GameManager::getInstance()->getGameMode() == GameMode::Dark;
    // Dark: above the title, clear of the points panel and the share
    // button. Time attack: under the clear time, clear of its caption.
    badge->setPosition(dark ? kDarkRecordAt : kTimeAttackRecordAt);
    addChild(badge, 3);
    badge->runAction(lv::RepeatForever::create(
        lv::Sequence::create(lv::FadeIn::create(0.2f), lv::DelayTime::create(0.1f), lv::FadeOut::create(0.2f))));
}

// --- Entering, keys and focus ------------------------------------------------------

void GameoverLayer::onEnter() {
    lv::Layer::onEnter();
    // The layer's keys first, then the offer's navigator, so that it is the
    // front one; a review prompt opened now comes after both and hears the
    // keys first.
    keys_.attach();
    if (offerFocus_) offerFocus_->attach();
    ReviewRecommandPopup::openIfDue(this);
}

void GameoverLayer::onExit() {
    if (offerFocus_) offerFocus_->detach();
    keys_.detach();
    lv::Layer::onExit();
}

void GameoverLayer::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (leaving_ || getChildByTag(kTagReviewPopup)) return;
    FocusNavigator& focus = frontFocus();
    if (!focus.isShown()) {
        const bool arrow = key == lv::KeyCode::Left || key == lv::KeyCode::Right || key == lv::KeyCode::Up ||
                           key == lv::KeyCode::Down || key == lv::KeyCode::Tab;
        // The focus first shows on the natural next step; Enter takes it at once.
        if (arrow) {
            focus.setFocus(defaultButton());
            return;
        }
        if (key == lv::KeyCode::Enter || key == lv::KeyCode::Space) focus.setFocus(defaultButton());
    }
    focus.keyPressed(key);
}

void GameoverLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (leaving_ || getChildByTag(kTagReviewPopup)) return;
    switch (key) {
    case lv::KeyCode::Back:
        if (continueOffer_) {
            closeContinueOffer();
        } else {
            // Leaving a race's result by the back key leaves its match too,
            // as the menu button does, so the other side is not kept waiting.
            if (isRace()) JNIManager::Instance()->cpp2java(JNIType::LEAVE_MATCH);
            leaveForMain();
        }
        break;
    default: frontFocus().keyReleased(key); break;
    }
}

FocusNavigator& GameoverLayer::frontFocus() { return offerFocus_ ? *offerFocus_ : keys_.focus(); }

lv::MenuItem* GameoverLayer::defaultButton() const {
    if (continueOffer_) return continueButton_->isEnabled() ? continueButton_ : closeOffer_;
    lv::MenuItem* next = buttons_[kTagNext];
    return next && next->isVisible() ? next : buttons_[kTagRetry];
}

lv::MenuItem* GameoverLayer::getFocusedButton() const {
    const FocusNavigator& focus = offerFocus_ ? *offerFocus_ : keys_.focus();
    if (focus.isShown())
        if (auto* item = dynamic_cast<lv::MenuItem*>(focus.focused())) return item;
    return defaultButton();
}
