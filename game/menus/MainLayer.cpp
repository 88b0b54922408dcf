#include "game/menus/MainLayer.h"

#include <cstdlib>
#include <string>

#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Sprite.h"
#include "game/app/GameRandom.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/AlertPopup.h"
#include "game/menus/AttendancePopup.h"
#include "game/menus/ChoicePopup.h"
#include "game/menus/Destinations.h"
#include "game/menus/GPlusPopup.h"
#include "game/menus/MenuKit.h"
#include "game/menus/SettingPopup.h"
#include "game/menus/StageScene_dark.h"
#include "game/menus/StageScene_myscroll.h"
#include "game/platform/Adapter.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"
#include "game/ui/Toast.h"

lv::Scene* MainLayer::createScene(Open open) {
    auto* scene = lv::Scene::create();
    scene->setName(kSceneName);
    if (auto* layer = MainLayer::create()) {
        const lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
        if (open == Open::Settings)
            if (auto* popup = SettingPopup::create()) layer->addChild(popup, 100, kPopupSettings);
    }
    return scene;
}

MainLayer* MainLayer::create() {
    auto* layer = new MainLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Needs menu_ to exist. The anchor says which point of the item lands on the given position: {0,
// 1} hangs the exit button by its top left corner at the left edge, while the default centres the
// item.
lv::MenuItem* MainLayer::addButton(lv::MenuItem* item, int tag, lv::Vec2 at, lv::Vec2 anchor) {
    item->setTag(tag);
    item->setAnchorPoint(anchor);
    item->setPosition(at);
    menu_->addItem(item);
    return item;
}

// Changes the look only: the item can still be pressed, and callback_menuBtn compares the cleared
// level again to decide what a press does.
void MainLayer::lock(lv::MenuItem* item) {
    // Only the looks are greyed, so the lock keeps its own colours.
    for (lv::Node* look : {item->getNormalImage(), item->getPressedImage()})
        if (look) look->setColor(lv::Color3B::gray());
    auto* padlock = lv::Sprite::create("mainmenu/lock.png");
    padlock->setScale(0.8f);
    const lv::Size size = item->getContentSize();
    // Item coordinates start at its lower left corner, so half the size is the middle; a 200 by
    // 100 item gets its lock at 100, 70.
    padlock->setPosition(size.width / 2, size.height / 2 + 20);
    item->addChild(padlock, 2, kTagLock);
}

bool MainLayer::init() {
    if (!lv::Layer::init()) return false;
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    SoundManager::Instance()->playBgm(BGM_LIST::TITLE);
    scheduleUpdate();

    // The picture is opaque and goes on beyond the layout on a wide window:
    // no ground colour is needed under it.
    auto* picture = lv::Sprite::create("mainmenu/main_bg.png");
    picture->setPosition(240, 400);
    SafeareaManager::getInstance()->fitBackground(picture);
    addChild(picture, 0);

    auto* title = lv::Sprite::create(MenuKit::localized("mainmenu/%s/title.png"));
    title->setPosition(240, 610);
    addChild(title, 0);

    menu_ = lv::Menu::create();
    menu_->setPosition(0, 0);
    addChild(menu_, 1, kTagMenu);
    auto menuBtn = [this](lv::MenuItem* i) { callback_menuBtn(i); };

    stageBtn_ = addButton(MenuKit::grayItem(MenuKit::localized("mainmenu/%s/mainmenu_stage.png"), menuBtn), kBtnStage,
                          {130, 445});
    auto* time = addButton(MenuKit::grayItem(MenuKit::localized("mainmenu/%s/mainmenu_time.png"), menuBtn),
                           kBtnTimeAttack, {350, 445});
    auto* dark = addButton(MenuKit::grayItem(MenuKit::localized("mainmenu/%s/mainmenu_dark.png"), menuBtn), kBtnDark,
                           {240, 280});
    achieveBtn_ = addButton(MenuKit::grayItem("mainmenu/mainmenu_achive.png", menuBtn), kBtnAchievements, {95, 150});
    leaderBtn_ = addButton(MenuKit::grayItem("mainmenu/mainmenu_leader.png", menuBtn), kBtnLeaderboards, {385, 150});
    moreBtn_ = addButton(MenuKit::opacityItem("mainmenu/mainmenu_more.png", 200, menuBtn), kBtnMore, {240, 150});
    addButton(MenuKit::grayItem("mainmenu/button_back.png", [this](lv::MenuItem* i) { callback_exitgame(i); }),
              kBtnExit, {0, 720}, {0, 1});
    addButton(MenuKit::grayItem("mainmenu/button_option.png", menuBtn), kBtnSettings, {480, 720}, {1, 1});
    moreImageBtn_ =
        addButton(MenuKit::fadeItem("res/etc/more_480.webp", [this](lv::MenuItem* i) { callback_moregames(i); }),
                  kBtnMoreImage, {13, 12}, {0, 0});
    shareBtn_ = addButton(MenuKit::fadeItem("mainmenu/main_share.png", menuBtn), kBtnShare, {180, 30});

    // The video and the social page take turns, one per build of the menu;
    // when the one whose turn it is leads nowhere, the other stands in.
    const int social = gm->getSocialBtnindex();
    gm->increateSocialBtnIndex();
    const bool video = Destinations::hasVideoPage(), community = Destinations::hasSocialPage();
    if (video && (social % 2 == 0 || !community))
        pageBtn_ = addButton(MenuKit::fadeItem("res/etc/youtube_480x800.webp", menuBtn), kBtnVideo, {310, 30});
    else if (community)
        pageBtn_ = socialBtn_ =
            addButton(MenuKit::fadeItem("mainmenu/facebook-btn.png", menuBtn), kBtnSocial, {310, 30});

    addButton(MenuKit::fadeItem("mainmenu/main_control000.png", [this](lv::MenuItem* i) { callback_gplus(i); }),
              player->isLoginGPlus() ? kBtnSignedIn : kBtnSignedOut, {472, 30}, {1, 0.5f});

    makerPage_ = Destinations::hasMakerPage();
    layOutMoreGames();

    if (player->getClearLevel() < kTimeAttackUnlock) lock(time);
    if (player->getClearLevel() < kDarkUnlock) lock(dark);

    MenuKit::usageEvent("MainLayer", "VIEW", "MORE_IMAGE");
    return true;
}

void MainLayer::onEnter() {
    lv::Layer::onEnter();
    // Before the daily reward comes up over it, so that the reward is the
    // front of the two.
    keys_.attach();
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);

    const int today = AttendancePopup::today();
    if (today > PlayerInfo::getInstance()->getLastAttendanceDay()) {
        PlayerInfo::getInstance()->attendance(today);
        if (auto* popup = AttendancePopup::create()) addChild(popup, 100, kPopupAttendance);
    }
}

void MainLayer::onExit() {
    keys_.detach();
    lv::Layer::onExit();
}

bool MainLayer::isPopupOpen() const {
    // The range has to cover every value in Popup; a popup with a tag above 7 would go unnoticed
    // and the menu would react to keys behind it. Some button tags have the same numbers, but
    // those items are children of menu_, not of this layer, and menu_ itself has tag 1000.
    for (int tag = 0; tag <= 7; ++tag)
        if (getChildByTag(tag)) return true;
    return false;
}

void MainLayer::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    if (!isPopupOpen() && keys_.keyPressed(key)) event->stopPropagation();
}

void MainLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (isPopupOpen()) return;
    if (keys_.keyReleased(key)) return;
    if (key == lv::KeyCode::Back) callback_exitgame(nullptr);
}

void MainLayer::layOutMoreGames() {
    moreGames_ = MoreManager::getInstance()->catalogueReady || makerPage_;
    moreBtn_->setVisible(moreGames_);
    moreImageBtn_->setVisible(moreGames_);
    // The round buttons close up around the middle; the small ones at the
    // bottom take the places from the left, the sign-in button keeps its
    // corner.
    std::vector<lv::MenuItem*> round = {achieveBtn_, leaderBtn_};
    if (moreGames_) round.insert(round.begin() + 1, moreBtn_);
    const std::vector<float> x = MenuKit::spread(static_cast<int>(round.size()), 240, kRoundStep);
    for (size_t i = 0; i < round.size(); ++i) round[i]->setPositionX(x[i]);

    std::vector<lv::MenuItem*> small;
    if (moreGames_) small.push_back(moreImageBtn_);
    small.push_back(shareBtn_);
    if (pageBtn_) small.push_back(pageBtn_);
    for (size_t i = 0; i < small.size(); ++i) {
        lv::MenuItem* item = small[i];
        const float left = kStripSlots[i] - item->getContentSize().width * item->getScaleX() / 2;
        item->setPositionX(left + item->getContentSize().width * item->getScaleX() * item->getAnchorPoint().x);
    }
}

void MainLayer::update(float) {
    // The catalogue may become ready while the menu shows.
    if (moreGames_ != (MoreManager::getInstance()->catalogueReady || makerPage_)) layOutMoreGames();
    changeBanner();
    GameManager* gm = GameManager::getInstance();
    if (gm->isInvited()) {
        if (auto* popup = ChoicePopup::create()) {
            popup->setPopupType(ChoicePopupType::INVITED_FRIEND);
            addChild(popup, 200);
        }
        gm->setInvited(false);
    }
    if (gm->isGPlusTouchAble() && !menu_->isEnabled()) menu_->setEnabled(true);
}

// Reacts to changes, not to the state: signedIn_ holds what was seen last. It starts false, so a
// player who is already signed in has the achievements sent on the first frame. Signing out resets
// it, and the next sign-in sends them again.
void MainLayer::changeBanner() {
    PlayerInfo* player = PlayerInfo::getInstance();
    if (player->isLoginGPlus() && !signedIn_) {
        signedIn_ = true;
        player->sendAllAchievement();
    } else if (!player->isLoginGPlus() && signedIn_) {
        signedIn_ = false;
    }
}

// Shared by the more button and the picture link, so both fall back to the platform's list when
// the catalogue can't be shown.
void MainLayer::openMore() {
    if (MoreManager::getInstance()->isMoreViewOk())
        lv::Director::instance().replaceScene(MoreScene::createScene());
    else
        JNIManager::Instance()->cpp2java(JNIType::MAKER_APPS);
}

void MainLayer::callback_menuBtn(lv::MenuItem* sender) {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    SoundManager* sound = SoundManager::Instance();
    lv::Director& director = lv::Director::instance();
    switch (sender->getTag()) {
    case kBtnStage:
        sound->playSound(SOUND_LIST::BUTTON);
        gm->setStartStartPosition();
        gm->setNetWork(false);
        gm->setGameMode(GameMode::Stage);
        director.replaceScene(StageScene_myscroll::scene());
        break;
    case kBtnTimeAttack:
        sound->playSound(SOUND_LIST::BUTTON);
        if (player->getClearLevel() < kTimeAttackUnlock) {
            // Says why, and points the player at the stages that unlock it.
            Toast::show(GameText::format("LOCKED_TIME_ATTACK", {{"n", std::to_string(kTimeAttackUnlock)}}));
            stageBtn_->stopActionByTag(kTagPulse);
            stageBtn_->setScale(1.0f);
            auto* pulse = lv::Sequence::create(lv::ScaleTo::create(0.2f, 1.1f), lv::ScaleTo::create(0.2f, 1.0f));
            auto* pulses = lv::Repeat::create(pulse, 4);
            pulses->setTag(kTagPulse);
            stageBtn_->runAction(pulses);
            break;
        }
        GameRandom::reseed();
        {
            const long n = lrand48();
            gm->setGameMode(GameMode::TimeAttack);
            gm->setStartStartPosition();
            gm->setNetWork(false);
            gm->setCurrentLevel(501 + static_cast<int>(n % 500));
        }
        director.replaceScene(GameScene::scene());
        break;
    case kBtnDark:
        if (player->getClearLevel() < kDarkUnlock) {
            if (auto* alert = AlertPopup::create()) {
                alert->setPopupType(AlertPopupType::DARKMODE_LOCKED);
                addChild(alert, 100, kPopupDarkLocked);
            }
            break;
        }
        sound->playSound(SOUND_LIST::BUTTON);
        gm->setStartStartPosition();
        gm->setNetWork(false);
        gm->setGameMode(GameMode::Dark);
        director.replaceScene(StageScene_dark::scene());
        break;
    case kBtnSettings:
        sound->playSound(SOUND_LIST::BUTTON);
        if (auto* popup = SettingPopup::create()) addChild(popup, 100, kPopupSettings);
        break;
    case kBtnShare:
        sound->playSound(SOUND_LIST::BUTTON);
        MenuKit::usageEvent("MainLayer", "SELECT", "SHARED");
        JNIManager::Instance()->cpp2java(JNIType::SHARE);
        break;
    case kBtnLeaderboards:
        sound->playSound(SOUND_LIST::BUTTON);
        if (player->isLoginGPlus()) {
            MenuKit::usageEvent("MainLayer", "SELECT", "MAIN_LEADERBOARDS");
            JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
        } else {
            JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
        }
        break;
    case kBtnAchievements:
        sound->playSound(SOUND_LIST::BUTTON);
        if (player->isLoginGPlus()) {
            MenuKit::usageEvent("MainLayer", "SELECT", "MAIN_ACHIEVEMENTS");
            JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
        } else {
            JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
        }
        break;
    case kBtnMore: openMore(); break;
    case kBtnSocial:
        MenuKit::usageEvent("MainLayer", "SELECT", "FACEBOOK");
        JNIManager::Instance()->cpp2java(JNIType::SOCIAL_PAGE);
        break;
    case kBtnVideo: Adapter::getInstance()->send(MESSAGE::VIDEO_CHANNEL); break;
    default: break;
    }
}

void MainLayer::callback_moregames(lv::MenuItem*) {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    MenuKit::usageEvent("MainLayer", "SELECT", "MORE_IMAGE");
    openMore();
}

// The sender is not used, which lets the back key call this with null.
void MainLayer::callback_exitgame(lv::MenuItem*) {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (auto* popup = ChoicePopup::create()) {
        popup->setPopupType(ChoicePopupType::QUIT_APPLICATION);
        addChild(popup, 100, kPopupExit);
    }
}

void MainLayer::callback_gplus(lv::MenuItem*) {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (auto* panel = GPlusPopup::create()) addChild(panel, 100, kPopupSignIn);
    MenuKit::usageEvent("MainLayer", "SELECT", "GOOGLEGAME");
}

// Static, so it needs no live menu when the match begins. The network flag goes up before
// GameScene is built, for the same reason as in callback_menuBtn.
void MainLayer::callback_startMulti(float) {
    GameManager::getInstance()->setNetWork(true);
    lv::Director::instance().replaceScene(GameScene::scene());
}
