#include "game/menus/ChoicePopup.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/menus/Destinations.h"
#include "game/menus/MainLayer.h"
#include "game/menus/MenuKit.h"
#include "game/menus/RaceWaitNote.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/results/PlaySceneStart.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"
#include "game/ui/StringUtil.h"

namespace {

// Null means the kind has no text of its own; setPopupType() then shows its fallback message.
const char* textKeyFor(ChoicePopupType::Type kind) {
    switch (kind) {
    case ChoicePopupType::QUIT_GAME: return "QUIT_GAME";
    case ChoicePopupType::RETRY: return "RETRY";
    case ChoicePopupType::QUIT_APPLICATION: return "QUIT_APPLICATION";
    case ChoicePopupType::INVITED_FRIEND: return "INVITED_FRIEND";
    default: return nullptr;
    }
}

}  // namespace

ChoicePopup* ChoicePopup::create() {
    auto* popup = new ChoicePopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool ChoicePopup::init() {
    if (!lv::Layer::init()) return false;

    JNIManager::Instance()->cpp2java(JNIType::NOTICE_POPUP);
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_CHOICE_SHOWN);

    addChild(lv::Menu::create({MenuKit::backdrop(nullptr)}), 0);
    auto* panel = MenuKit::panel({460, 370});
    panel->setPosition(0, -200);
    addChild(lv::Menu::create({panel}), 1);

    label_ = lv::Label::createWithSystemFont("", "", 24, {380, 200}, lv::TextHAlign::Center, lv::TextVAlign::Center);
    label_->setColor(lv::Color3B::black());
    label_->setPosition(240, 250);
    addChild(label_, 2);

    auto pressed = [this](lv::MenuItem* item) { callback_btn(item); };
    yes_ = MenuKit::grayItem(MenuKit::localized("popup/%s/yes.png"), pressed);
    yes_->setTag(0);
    yes_->setPosition(320, 80);
    no_ = MenuKit::grayItem(MenuKit::localized("popup/%s/no.png"), pressed);
    no_->setTag(0);
    no_->setPosition(160, 80);
    menu_ = lv::Menu::create({yes_, no_});
    menu_->setPosition(0, 0);
    addChild(menu_, 2);
    keys_.setOffered(yes_);
    return true;
}

// Covers every way the popup can end, including the back key and a replaced scene. Several answers
// send this notice as well, so the platform layer can receive it twice for one popup.
ChoicePopup::~ChoicePopup() { JNIManager::Instance()->cpp2java(JNIType::NOTICE_CHOICE_GONE); }

void ChoicePopup::setPopupType(ChoicePopupType::Type kind) {
    kind_ = kind;
    const char* key = textKeyFor(kind);
    const char* text = key ? StringUtil::Instance()->getText(key) : nullptr;
    label_->setString(text ? text : "Load fail");
    // The player who opened the race is not invited to it: the other player
    // has joined.
    if (kind == ChoicePopupType::INVITED_FRIEND && JNIManager::Instance()->isRaceHost())
        label_->setString(GameText::format("RACE_JOINED", {{"name", GameManager::getInstance()->getEnemyName()}}));
    yes_->setTag(static_cast<int>(kind));
    if (kind == ChoicePopupType::QUIT_APPLICATION && !more_) {
        label_->setPosition(240, 210);
        // The maker's other games only where they can be reached; three
        // buttons stand a little smaller, so that all stay inside the panel.
        if (Destinations::hasMoreGames()) {
            more_ = MenuKit::grayItem("popup/more.png", [this](lv::MenuItem* item) { callback_btn(item); });
            more_->setTag(kTagMoreGames);
            menu_->addItem(more_);
            const std::vector<float> x = MenuKit::spread(3, 240, kThreeButtonStep);
            lv::MenuItem* row[3] = {no_, more_, yes_};
            for (int i = 0; i < 3; ++i) {
                row[i]->setPosition(x[i], 80);
                row[i]->setScale(kThreeButtonScale);
            }
        }
    }
}

void ChoicePopup::onEnter() {
    MenuPopup::onEnter();
    // An invitation that comes over a finished race is its rival asking to
    // play again, and says so.
    if (kind_ == ChoicePopupType::INVITED_FRIEND && isRace() && GameManager::getInstance()->isFinishGame())
        label_->setString(GameText::format("REMATCH_ASKED", {{"name", GameManager::getInstance()->getEnemyName()}}));
}

void ChoicePopup::callback_btn(lv::MenuItem* sender) {
    if (sender) answer(sender->getTag());
}

// Climbs from the popup's parent to the nearest GameScene and asks that scene for its race layer.
// The popup must still be attached for this: after close() the climb finds nothing and the session
// flag answers instead.
bool ChoicePopup::isRace() const {
    for (const lv::Node* n = getParent(); n; n = n->getParent())
        if (auto* game = dynamic_cast<const GameScene*>(n)) return game->getRaceLayer() != nullptr;
    return GameManager::getInstance()->isNetWork();
}

void ChoicePopup::answer(int tag) {
    if (isAnswered()) return;
    JNIManager* jni = JNIManager::Instance();
    GameManager* gm = GameManager::getInstance();
    lv::Director& director = lv::Director::instance();
    switch (tag) {
    case ChoicePopupType::QUIT_GAME: {
        setAnswered();
        if (isRace()) jni->cpp2java(JNIType::LEAVE_MATCH);
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        jni->cpp2java(JNIType::NOTICE_BREAK);
        // The engine must run again for the delayed jump (and so that the
        // main menu is not frozen), but the game under the question stays
        // stopped: its clock cannot run out in the last half second.
        if (director.isPaused()) director.resume();
        if (lv::Scene* scene = director.getRunningScene()) {
            for (lv::Node* child : scene->getChildren()) child->walk([](lv::Node* n) { n->pause(); });
            // The timer belongs to the scene, so it goes with it: a scene
            // that is replaced first never jumps to the main menu afterwards.
            scene->scheduleOnce(&ChoicePopup::gotoMain, kLeaveDelay, kGotoMainKey);
        }
        break;
    }
    case ChoicePopupType::RETRY:
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        if (isRace()) {
            jni->cpp2java(JNIType::GIVE_UP);
            gm->setFinishGame();
            close();
            return;
        }
        setAnswered();
        if (gm->getGameMode() == GameMode::TimeAttack) PlaySceneStart::drawTimeAttackRetry();
        director.replaceScene(PlaySceneStart::newPlayScene());
        break;
    case ChoicePopupType::QUIT_APPLICATION:
        setAnswered();
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        director.end();
        break;
    case ChoicePopupType::INVITED_FRIEND:
        gm->setGameMode(GameMode::Stage);
        gm->setStartStartPosition();
        gm->setNetWork(true);
        gm->makeRandomMapLevel();
        gm->setEnemyLeft(false);
        jni->cpp2java(PlayerInfo::getInstance()->isUseDarkMode() ? JNIType::MATCH_DARK : JNIType::MATCH_PLAIN);
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        jni->cpp2java(JNIType::ACCEPT_INVITATION);
        close();
        // Until the other player accepts too; the race's start replaces
        // the screen and the note with it.
        RaceWaitNote::show();
        break;
    case kTagMoreGames:
        jni->cpp2javaString3(JNIType::USAGE_EVENT, "MainLayer", "SELECT", "END_CALLSHOP");
        if (MoreManager::getInstance()->isMoreViewOk()) {
            setAnswered();
            director.replaceScene(MoreScene::createScene());
        } else {
            jni->cpp2java(JNIType::MAKER_APPS);
        }
        break;
    default:
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        jni->cpp2java(JNIType::NOTICE_SCREEN);
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        // A declined race is left, so the other player does not wait for
        // an answer that never comes.
        if (kind_ == ChoicePopupType::INVITED_FRIEND) jni->cpp2java(JNIType::LEAVE_MATCH);
        close();
        break;
    }
}

void ChoicePopup::gotoMain(float) { lv::Director::instance().replaceScene(MainLayer::createScene()); }

lv::MenuItem* ChoicePopup::getFocusedButton() const { return dynamic_cast<lv::MenuItem*>(keys_.pressTarget()); }

void ChoicePopup::onBack() {
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
    // Backing out of a race declines it, as no does.
    if (kind_ == ChoicePopupType::INVITED_FRIEND) JNIManager::Instance()->cpp2java(JNIType::LEAVE_MATCH);
    close();
}

void ChoicePopup::onOtherKey(lv::KeyCode key) {
    // Q answers only the question it stands for: on "Retry?" it must not
    // end the application.
    if (key == lv::KeyCode::Quit && kind_ == ChoicePopupType::QUIT_APPLICATION)
        answer(ChoicePopupType::QUIT_APPLICATION);
}
