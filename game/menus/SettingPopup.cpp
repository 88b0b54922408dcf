#include "game/menus/SettingPopup.h"

#include "engine/Label.h"
#include "game/consent/GDPRPopup.h"
#include "game/consent/GdprManager.h"
#include "game/menus/Destinations.h"
#include "game/menus/MenuKit.h"
#include "game/platform/Adapter.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

namespace {
constexpr lv::Vec2 kDragTick{131, 210};
constexpr lv::Vec2 kPadTick{282, 210};
constexpr lv::Vec2 kSoundAt{0, 170};
constexpr float kRowStep = 90;
}  // namespace

SettingPopup* SettingPopup::create() {
    auto* popup = new SettingPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

lv::MenuItem* SettingPopup::optionItem(const char* file, int tag, lv::Vec2 at) {
    auto* item = MenuKit::grayItem(file, [this](lv::MenuItem* i) { callback_optionMenuBtn(i); });
    item->setTag(tag);
    item->setPosition(at);
    optionMenu_->addItem(item);
    return item;
}

bool SettingPopup::init() {
    if (!lv::Layer::init()) return false;
    auto cb = [this](lv::MenuItem* i) { callback_optionMenuBtn(i); };

    auto* dim = MenuKit::backdrop(cb);
    dim->setTag(kBtnBackground);
    addChild(lv::Menu::create({dim}), 0);

    auto* board = MenuKit::panel({400, 630});
    board->setPosition(0, -70);
    auto* closeItem = MenuKit::opacityItem("mainmenu/popup_close.png", 200, cb);
    closeItem->setTag(kBtnClose);
    closeItem->setPosition(207, 247);
    auto* frame = lv::Menu::create();
    frame->addChild(board, 0);
    frame->addChild(closeItem, 1);
    addChild(frame, 1);

    auto* version = lv::Label::createWithSystemFont(GameManager::getInstance()->getVersionName(), "", 15);
    version->setColor(lv::Color3B::black());
    version->setPosition(240, 40);
    addChild(version, 10, kTagVersion);

    optionMenu_ = lv::Menu::create();
    addChild(optionMenu_, 2, kTagOptionMenu);
    soundItem_ = optionItem("popup/sound_on.png", kBtnSoundOn, kSoundAt);
    // Under the sound item: consent where it applies, rating where a store
    // page can be reached, the social page where one is set; each takes the
    // next row, so the column has no hole.
    lv::Vec2 row = kSoundAt;
    auto next = [&row] { return row = {row.x, row.y - kRowStep}; };
    if (GdprManager::getInstance()->gdprApplies)
        consentItem_ = optionItem("res/gdpr/bt_option_gdpr.webp", kBtnConsent, next());
    if (Destinations::canRate()) rateItem_ = optionItem("popup/review.png", kBtnRate, next());
    if (Destinations::hasSocialPage()) socialItem_ = optionItem("popup/facebook.png", kBtnSocial, next());

    PlayerInfo* player = PlayerInfo::getInstance();
    if (player->isShowControlPopup()) {
        optionItem("popup/button_drag.png", kBtnDrag, {-75, -245});
        optionItem("popup/button_pad.png", kBtnPad, {75, -245});
        tick_ = lv::Sprite::create("popup/check.png");
        if (player->getControlType() == 4) tick_->setPosition(kDragTick);
        else if (player->getControlType() == 5) tick_->setPosition(kPadTick);
        addChild(tick_, 3, kTagTick);
    }
    scheduleUpdate();
    return true;
}

void SettingPopup::update(float) {
    const bool on = PlayerInfo::getInstance()->isSound();
    const int showing = soundItem_->getTag();
    if (on == (showing == kBtnSoundOn)) return;
    lv::RefPtr<lv::MenuItem> old(soundItem_);
    optionMenu_->removeChild(soundItem_);
    soundItem_ = on ? optionItem("popup/sound_on.png", kBtnSoundOn, kSoundAt)
                    : optionItem("popup/sound_off.png", kBtnSoundOff, kSoundAt);
    keys_.focus().replaced(old.get(), soundItem_);
}

void SettingPopup::onBack() {
    // The consent popup over this one hears the back key first and keeps it.
    if (!getChildByTag(kTagConsentPopup)) close();
}

void SettingPopup::callback_optionMenuBtn(lv::MenuItem* sender) {
    PlayerInfo* player = PlayerInfo::getInstance();
    SoundManager* sound = SoundManager::Instance();
    switch (sender->getTag()) {
    case kBtnClose:
        sound->playSound(SOUND_LIST::BUTTON);
        close();
        break;
    case kBtnBackground:
        close();
        break;
    case kBtnSoundOn:
        player->setSound(false);
        sound->stopAllSound();
        break;
    case kBtnSoundOff:
        player->setSound(true);
        sound->playSound(SOUND_LIST::BUTTON);
        sound->playBgm(BGM_LIST::TITLE);
        break;
    case kBtnDrag:
        sound->playSound(SOUND_LIST::BUTTON);
        player->setControlType(4);
        if (tick_) tick_->setPosition(kDragTick);
        break;
    case kBtnPad:
        sound->playSound(SOUND_LIST::BUTTON);
        player->setControlType(5);
        if (tick_) tick_->setPosition(kPadTick);
        break;
    case kBtnSocial:
        Adapter::getInstance()->send(MESSAGE::SOCIAL_PAGE);
        break;
    case kBtnRate:
        Adapter::getInstance()->send(MESSAGE::STORE_PAGE, kPackageId);
        break;
    case kBtnConsent:
        if (lv::Node* consent = GDPRPopup::create()) addChild(consent, 100, kTagConsentPopup);
        break;
    default:
        break;
    }
}
