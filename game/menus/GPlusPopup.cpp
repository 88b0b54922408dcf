#include "game/menus/GPlusPopup.h"

#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/InstantActions.h"
#include "engine/IntervalActions.h"
#include "engine/Sprite.h"
#include "game/menus/MenuKit.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/OutlinedText.h"
#include "game/ui/SoundManager.h"

namespace {
constexpr float kBoardX = 45;
constexpr float kBorderWidth = 20;
constexpr float kItemX = 55;  // the middle of the board and its closing border
constexpr lv::Vec2 kSignAt{kItemX, -250};
// The head of the board: its plate, the name beside the bug, the pencil.
constexpr lv::Size kHeadSize{300, 150};
constexpr lv::Vec2 kHeadAt{60, 285};
constexpr lv::Vec2 kNameAt{195, 75};
constexpr lv::Vec2 kPencilAt{272, 28};
constexpr float kNameWidth = 170;
constexpr lv::Color3B kGold{255, 210, 63};
}  // namespace

GPlusPopup* GPlusPopup::create() {
    auto* popup = new GPlusPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

// Adds to itemMenu_, so that menu must exist first. Both init and update build the sign item
// through here, which gives a replacement the same callback as the first one.
lv::MenuItem* GPlusPopup::item(const std::string& file, int tag, lv::Vec2 at) {
    auto* i = MenuKit::grayItem(file, [this](lv::MenuItem* s) { callback_GPlusPopupBtn(s); });
    i->setTag(tag);
    i->setPosition(at);
    itemMenu_->addItem(i);
    return i;
}

bool GPlusPopup::init() {
    if (!lv::Layer::init()) return false;
    auto* dim = MenuKit::backdrop([this](lv::MenuItem* s) { callback_GPlusPopupBtn(s); });
    dim->setTag(kBtnBackground);
    addChild(lv::Menu::create({dim}), 0);

    // The board picture stops at its cut right side, which would sit on the
    // screen edge; its left border, mirrored, closes it inside the screen.
    auto* board = lv::MenuItem::create("mainmenu/slide.png", "", nullptr);
    board->setPosition(kBoardX, 0);
    slideMenu_ = lv::Menu::create({board});
    auto* rightBorder = lv::Sprite::create("mainmenu/slide.png", lv::Rect(0, 0, kBorderWidth, 800));
    rightBorder->setFlippedX(true);
    rightBorder->setPosition(kBoardX + 175 + kBorderWidth / 2, 0);
    slideMenu_->addChild(rightBorder);
    slideMenu_->setPosition(kOut);
    addChild(slideMenu_, 1);

    itemMenu_ = lv::Menu::create();
    itemMenu_->setPosition(kOut);
    addChild(itemMenu_, 2);
    // Always the sign-in item: the first frame turns it into sign-out for a
    // signed-in player and, on the way, sends the achievements the platform
    // has not confirmed yet (before anything is drawn).
    signItem_ = item("mainmenu/slide_signin.png", kBtnSignIn, kSignAt);
    leaderItem_ = item(MenuKit::localized("mainmenu/%s/slide_leader.png"), kBtnLeaderboards, {kItemX, 30});
    achieveItem_ = item(MenuKit::localized("mainmenu/%s/slide_achieve.png"), kBtnAchievements, {kItemX, 110});
    raceItem_ = item(MenuKit::localized("mainmenu/%s/slide_race.png"), kBtnRace, {kItemX, -50});
    nameItem_ =
        lv::MenuItem::create(nameLook(false), nameLook(true), [this](lv::MenuItem* s) { callback_GPlusPopupBtn(s); });
    nameItem_->setTag(kBtnName);
    nameItem_->setPosition(kHeadAt);
    itemMenu_->addItem(nameItem_);
    showName();

    slideMenu_->runAction(lv::MoveTo::create(kSlideSeconds, kIn));
    itemMenu_->runAction(lv::MoveTo::create(kSlideSeconds, kIn));
    scheduleUpdate();
    return true;
}

void GPlusPopup::onEnter() {
    lv::Layer::onEnter();
    keys_.attach();
}

void GPlusPopup::onExit() {
    keys_.detach();
    lv::Layer::onExit();
}

lv::Node* GPlusPopup::nameLook(bool pressed) const {
    auto* look = lv::Node::create();
    look->setContentSize(kHeadSize);
    look->setCascadeOpacityEnabled(true);
    if (!shownName_.empty()) {
        lv::Node* name = OutlinedText::create(shownName_, 34, kGold, kNameWidth);
        name->setPosition(kNameAt);
        look->addChild(name);
    }
    auto* pencil = lv::Sprite::create("mainmenu/slide_edit.png");
    pencil->setPosition(kPencilAt);
    look->addChild(pencil);
    if (pressed) {
        look->setOpacity(200);
        look->setScale(0.97f);
    }
    return look;
}

void GPlusPopup::showName() {
    const std::string name = GameManager::getInstance()->getMyName();
    if (name == shownName_) return;
    shownName_ = name;
    nameItem_->setNormalImage(nameLook(false));
    nameItem_->setPressedImage(nameLook(true));
}

void GPlusPopup::update(float) {
    showName();
    PlayerInfo* player = PlayerInfo::getInstance();
    const bool in = player->isLoginGPlus();
    const int shown = signItem_->getTag();
    if (in && shown == kBtnSignIn) {
        lv::RefPtr<lv::MenuItem> old(signItem_);
        itemMenu_->removeChild(signItem_);
        signItem_ = item("mainmenu/slide_signout.png", kBtnSignOut, kSignAt);
        keys_.focus().replaced(old.get(), signItem_);
        player->sendAllAchievement();
    } else if (!in && shown == kBtnSignOut) {
        lv::RefPtr<lv::MenuItem> old(signItem_);
        itemMenu_->removeChild(signItem_);
        signItem_ = item("mainmenu/slide_signin.png", kBtnSignIn, kSignAt);
        keys_.focus().replaced(old.get(), signItem_);
    }
    if (!slidingOut_ && GameManager::getInstance()->isGPlusTouchAble() && !itemMenu_->isEnabled())
        itemMenu_->setEnabled(true);
}

void GPlusPopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    if (keys_.keyPressed(key)) event->stopPropagation();
}

void GPlusPopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    if (keys_.keyReleased(key)) {
        event->stopPropagation();
        return;
    }
    if (key != lv::KeyCode::Back) return;
    event->stopPropagation();
    slideOut();
}

void GPlusPopup::slideOut() {
    if (slidingOut_) return;
    slidingOut_ = true;
    // Nothing on the panel answers while it leaves.
    itemMenu_->setEnabled(false);
    keys_.focus().clear();
    itemMenu_->runAction(lv::MoveTo::create(kSlideSeconds, kOut));
    slideMenu_->runAction(lv::Sequence::create(lv::MoveTo::create(kSlideSeconds, kOut),
                                               lv::CallFunc::create([this] { callback_GPlusPopupClose(); })));
}

void GPlusPopup::callback_GPlusPopupClose() { removeFromParent(); }

void GPlusPopup::gplusLoginPopup() { JNIManager::Instance()->cpp2java(JNIType::SIGN_IN); }

void GPlusPopup::gplus_touchAble(float) {
    itemMenu_->setEnabled(true);
    GameManager* gm = GameManager::getInstance();
    if (!gm->isGPlusTouchAble()) gm->setGPlusTouchAble(true);
}

void GPlusPopup::callback_GPlusPopupBtn(lv::MenuItem* sender) {
    const bool in = PlayerInfo::getInstance()->isLoginGPlus();
    JNIManager* jni = JNIManager::Instance();
    switch (sender->getTag()) {
    case kBtnAchievements:
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        if (in) {
            MenuKit::usageEvent("SIDEBAR", "SELECT", "SIDE_ACHIEVEMENTS");
            jni->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
        } else {
            gplusLoginPopup();
        }
        break;
    case kBtnLeaderboards:
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        if (in) {
            MenuKit::usageEvent("SIDEBAR", "SELECT", "SIDE_LEADERBOARDS");
            jni->cpp2java(JNIType::SHOW_LEADERBOARDS);
        } else {
            gplusLoginPopup();
        }
        break;
    case kBtnSignIn:
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        gplusLoginPopup();
        break;
    case kBtnName:
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        jni->cpp2java(JNIType::OPEN_PROFILE);
        break;
    case kBtnRace:
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        jni->cpp2java(JNIType::OPEN_RACE_PAGE);
        break;
    case kBtnSignOut:
        SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
        jni->cpp2java(JNIType::SIGN_OUT);
        break;
    case kBtnBackground: slideOut(); break;
    default: break;
    }
}
