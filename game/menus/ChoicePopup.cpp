#include "game/menus/ChoicePopup.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/NineSlice.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/menus/MainLayer.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/app/SafeareaManager.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"
#include "game/results/PlaySceneStart.h"
#include "game/ui/SoundManager.h"
#include "game/ui/StringUtil.h"

namespace {

const char* textKeyFor(ChoicePopupType::Type kind) {
    switch (kind) {
    case ChoicePopupType::QUIT_GAME: return "QUIT_GAME";
    case ChoicePopupType::RETRY: return "RETRY";
    case ChoicePopupType::QUIT_APPLICATION: return "QUIT_APPLICATION";
    case ChoicePopupType::INVITED_FRIEND: return "INVITED_FRIEND";
    default: return nullptr;
    }
}

constexpr int kFirstPopupPriority = -2;
int popupGravity = 0;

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

std::string ChoicePopup::languagePicture(const char* pattern) {
    char name[96];
    std::snprintf(name, sizeof name, pattern,
                  languageFolder(GameManager::getInstance()->getLanguage()).c_str());
    return name;
}

std::string ChoicePopup::languageFolder(const std::string& code) {
    if (code == "ko") return "kr";
    if (code == "ja") return "jp";
    return "en";
}

bool ChoicePopup::init() {
    if (!lv::Layer::init()) return false;

    JNIManager::Instance()->cpp2java(JNIType::NOTICE_POPUP);
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_CHOICE_SHOWN);

    auto* backdropLook = lv::Sprite::create("white.png");
    backdropLook->setExtendsToWindow(true);
    auto* backdrop = lv::MenuItem::create(backdropLook, nullptr, lv::MenuItem::Callback());
    lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    backdrop->setScale(480 * bg.x, 800 * bg.y);
    backdrop->setColor(lv::Color3B::black());
    backdrop->setOpacity(200);
    backdrop->setPosition(240, 400);
    auto* backMenu = lv::Menu::create({backdrop});
    backMenu->setPosition(0, 0);
    addChild(backMenu, 0);

    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panel->setContentSize({460, 370});
    auto* panelItem = lv::MenuItem::create(panel, nullptr, lv::MenuItem::Callback());
    panelItem->setPosition(240, 200);
    auto* panelMenu = lv::Menu::create({panelItem});
    panelMenu->setPosition(0, 0);
    addChild(panelMenu, 1);

    label_ = lv::Label::createWithSystemFont("", "", 24, {380, 200}, lv::TextHAlign::Center,
                                             lv::TextVAlign::Center);
    label_->setColor(lv::Color3B::black());
    label_->setPosition(240, 250);
    addChild(label_, 2);

    auto pressed = [this](lv::MenuItem* item) { callback_btn(item); };
    yes_ = lv::MenuItem::createTinted(languagePicture("popup/%s/yes.png"), pressed);
    yes_->setTag(0);
    yes_->setPosition(320, 80);
    no_ = lv::MenuItem::createTinted(languagePicture("popup/%s/no.png"), pressed);
    no_->setTag(0);
    no_->setPosition(160, 80);
    menu_ = lv::Menu::create({yes_, no_});
    menu_->setPosition(0, 0);
    addChild(menu_, 2);
    return true;
}

ChoicePopup::~ChoicePopup() { JNIManager::Instance()->cpp2java(JNIType::NOTICE_CHOICE_GONE); }

void ChoicePopup::setPopupType(ChoicePopupType::Type kind) {
    kind_ = kind;
    const char* key = textKeyFor(kind);
    const char* text = key ? StringUtil::Instance()->getText(key) : nullptr;
    label_->setString(text ? text : "Load fail");
    yes_->setTag(static_cast<int>(kind));
    if (kind == ChoicePopupType::QUIT_APPLICATION && !more_) {
        label_->setPosition(240, 210);
        yes_->setPosition(400, 80);
        no_->setPosition(80, 80);
        more_ = lv::MenuItem::createTinted("popup/more.png",
                                           [this](lv::MenuItem* item) { callback_btn(item); });
        more_->setTag(kTagMoreGames);
        more_->setPosition(240, 80);
        menu_->addItem(more_);
    }
}

void ChoicePopup::callback_btn(lv::MenuItem* sender) {
    if (sender) answer(sender->getTag());
}

bool ChoicePopup::isRace() const {
    for (const lv::Node* n = getParent(); n; n = n->getParent())
        if (auto* game = dynamic_cast<const GameScene*>(n)) return game->getRaceLayer() != nullptr;
    return GameManager::getInstance()->isNetWork();
}

void ChoicePopup::answer(int tag) {
    if (leaving_) return;
    JNIManager* jni = JNIManager::Instance();
    GameManager* gm = GameManager::getInstance();
    lv::Director& director = lv::Director::instance();
    switch (tag) {
    case ChoicePopupType::QUIT_GAME: {
        leaving_ = true;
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
        leaving_ = true;
        if (gm->getGameMode() == GameMode::TimeAttack) PlaySceneStart::drawTimeAttackRetry();
        director.replaceScene(PlaySceneStart::newPlayScene());
        break;
    case ChoicePopupType::QUIT_APPLICATION:
        leaving_ = true;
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
        jni->cpp2java(PlayerInfo::getInstance()->isUseDarkMode() ? JNIType::MATCH_DARK
                                                                 : JNIType::MATCH_PLAIN);
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        jni->cpp2java(JNIType::ACCEPT_INVITATION);
        close();
        break;
    case kTagMoreGames:
        jni->cpp2javaString3(JNIType::USAGE_EVENT, "MainLayer", "SELECT", "END_CALLSHOP");
        if (MoreManager::getInstance()->isMoreViewOk()) {
            leaving_ = true;
            director.replaceScene(MoreScene::createScene());
        } else {
            jni->cpp2java(JNIType::MAKER_APPS);
        }
        break;
    default:
        jni->cpp2java(JNIType::NOTICE_CHOICE_GONE);
        jni->cpp2java(JNIType::NOTICE_SCREEN);
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        close();
        break;
    }
}

void ChoicePopup::gotoMain(float) {
    lv::Director::instance().replaceScene(MainLayer::createScene());
}

void ChoicePopup::close() {
    leaving_ = true;
    removeFromParent();
}

int ChoicePopup::takeKeyPriority() { return kFirstPopupPriority + popupGravity--; }

void ChoicePopup::returnKeyPriority() { ++popupGravity; }

void ChoicePopup::onEnter() {
    lv::Layer::onEnter();
    keys_ = makeKeyboardListener();
    lv::Director::instance().getEventDispatcher().addFixedListener(keys_.get(), takeKeyPriority(),
                                                                   this);
    focus_.attach();
}

void ChoicePopup::onExit() {
    focus_.detach();
    if (keys_) {
        lv::Director::instance().getEventDispatcher().removeListener(keys_.get());
        keys_ = nullptr;
        returnKeyPriority();
    }
    lv::Layer::onExit();
}

lv::MenuItem* ChoicePopup::getFocusedButton() const {
    if (focus_.isShown())
        if (auto* item = dynamic_cast<lv::MenuItem*>(focus_.focused())) return item;
    return yes_;
}

void ChoicePopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (leaving_) return;
    // The focus starts on yes: the first arrow shows it there, and Enter
    // before any arrow answers yes.
    if (!focus_.isShown()) {
        const bool arrow = key == lv::KeyCode::Left || key == lv::KeyCode::Right ||
                           key == lv::KeyCode::Up || key == lv::KeyCode::Down || key == lv::KeyCode::Tab;
        if (arrow) {
            focus_.setFocus(yes_);
            return;
        }
        if (key == lv::KeyCode::Enter || key == lv::KeyCode::Space) focus_.setFocus(yes_);
    }
    focus_.keyPressed(key);
}

void ChoicePopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (leaving_) return;
    switch (key) {
    case lv::KeyCode::Back:
        JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
        close();
        break;
    case lv::KeyCode::Quit:
        answer(ChoicePopupType::QUIT_APPLICATION);
        break;
    default:
        focus_.keyReleased(key);
        break;
    }
}
