#include "game/menus/SettingPopup.h"

#include <algorithm>
#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "game/consent/GDPRPopup.h"
#include "game/consent/GdprManager.h"
#include "game/menus/Destinations.h"
#include "game/menus/HelpScene.h"
#include "game/menus/KeyBindingsPopup.h"
#include "game/menus/LanguagePopup.h"
#include "game/menus/MenuKit.h"
#include "game/platform/Adapter.h"
#include "game/play/GameManager.h"
#include "game/play/ReplayStore.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/Fullscreen.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace {

// Design coordinates; the option menu stands at the window centre.
constexpr lv::Vec2 kCentre{240, 400};
constexpr float kSoundY = 570;
constexpr float kTopHeight = 78;  // the upper column's pictures
constexpr float kControlHeight = 112;
constexpr float kGap = 14;
// The drag and pad buttons stand where the control question has them, and
// the tick sits on the chosen one's upper left.
constexpr float kDragX = 165, kPadX = 315;
constexpr lv::Vec2 kTickOffset{-34, 55};
// A volume row: the minus button, the steps of the bar, the plus button.
constexpr float kMinusX = 236, kFirstStepX = 262, kStepStep = 13, kPlusX = 404;
// The rows' buttons, a little lower than the rows stand apart.
constexpr float kPillGap = 6;
constexpr float kSmallPillWidth = 40, kWidePillWidth = 130;
constexpr float kLabelX = 62;

// The spacing of the upper column and the size of its pictures, the rows'
// spacing and the control pictures' size. The looser layouts first; the
// first one whose rows end above the version name is used (the last one
// regardless).
struct Layout {
    float topStep, topScale, rowStep, controlScale;
};
constexpr Layout kLayouts[] = {
    {90, 1, 42, 1},         {90, 1, 42, 0.62f},     {76, 0.85f, 40, 0.62f},
    {76, 0.85f, 38, 0.62f}, {70, 0.78f, 36, 0.55f}, {64, 0.72f, 34, 0.5f},
};

lv::Vec2 inMenu(float x, float y) { return {x - kCentre.x, y - kCentre.y}; }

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

lv::MenuItem* SettingPopup::optionItem(const char* file, int tag, lv::Vec2 at, float scale) {
    auto* item = MenuKit::grayItem(file, [this](lv::MenuItem* i) { callback_optionMenuBtn(i); });
    item->setTag(tag);
    item->setPosition(at);
    item->setScale(scale);
    optionMenu_->addItem(item);
    return item;
}

lv::MenuItem* SettingPopup::pill(const std::string& text, int tag, lv::Vec2 at, const lv::Size& size, bool on) {
    auto* item = MenuKit::pillItem(
        text, size, [this](lv::MenuItem* i) { callback_optionMenuBtn(i); }, on);
    item->setTag(tag);
    item->setPosition(at);
    optionMenu_->addItem(item);
    return item;
}

void SettingPopup::rowLabel(const char* key, float y, float widest) {
    lv::Label* label = MenuKit::inkLabel(GameText::get(key), 20, widest);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(kLabelX, y);
    addChild(label, 2);
}

void SettingPopup::volumeRow(int which, const char* key, float y, int downTag, int upTag) {
    rowLabel(key, y, kMinusX - kSmallPillWidth / 2 - 8 - kLabelX);
    const lv::Size small{kSmallPillWidth, pillHeight_};
    pill("\u2212", downTag, inMenu(kMinusX, y), small);
    pill("+", upTag, inMenu(kPlusX, y), small);
    for (int i = 0; i < SoundManager::kVolumeSteps; ++i) {
        auto* step = lv::Sprite::create("ui/level.png");
        step->setPosition(kFirstStepX + kStepStep * static_cast<float>(i), y);
        addChild(step, 2);
        steps_[which].push_back(step);
    }
    showVolume(which);
}

void SettingPopup::showVolume(int which) {
    SoundManager* sound = SoundManager::Instance();
    const int level = which == 0 ? sound->getMusicVolume() : sound->getEffectVolume();
    for (size_t i = 0; i < steps_[which].size(); ++i)
        steps_[which][i]->setColor(static_cast<int>(i) < level ? lv::Color3B::white() : lv::Color3B::gray());
}

void SettingPopup::showGhost() {
    const bool shown = ReplayStore::isGhostShown();
    const lv::Vec2 at = ghostItem_->getPosition();
    lv::RefPtr<lv::MenuItem> old(ghostItem_);
    optionMenu_->removeChild(ghostItem_);
    ghostItem_ = pill(GameText::get(shown ? "SET_ON" : "SET_OFF"), kBtnGhost, at, {kWidePillWidth, pillHeight_}, shown);
    keys_.focus().replaced(old.get(), ghostItem_);
}

void SettingPopup::showFullscreen() {
    fullscreenShown_ = Fullscreen::isOn();
    const lv::Vec2 at = fullscreenItem_ ? fullscreenItem_->getPosition() : lv::Vec2{};
    lv::RefPtr<lv::MenuItem> old(fullscreenItem_);
    if (fullscreenItem_) optionMenu_->removeChild(fullscreenItem_);
    fullscreenItem_ = pill(GameText::get(fullscreenShown_ ? "SET_ON" : "SET_OFF"), kBtnFullscreen, at,
                           {kWidePillWidth, pillHeight_}, fullscreenShown_);
    if (old) keys_.focus().replaced(old.get(), fullscreenItem_);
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
    version->setPosition(240, kVersionY);
    addChild(version, 10, kTagVersion);
    optionMenu_ = lv::Menu::create();
    addChild(optionMenu_, 2, kTagOptionMenu);

    // The upper column: sound, then consent where it applies, rating where
    // a store page can be reached, the social page where one is set, each
    // on the next row, so the column has no hole.
    std::vector<std::pair<const char*, int>> column;
    if (GdprManager::getInstance()->gdprApplies) column.push_back({"res/gdpr/bt_option_gdpr.webp", kBtnConsent});
    if (Destinations::canRate()) column.push_back({"popup/review.png", kBtnRate});
    if (Destinations::hasSocialPage()) column.push_back({"popup/facebook.png", kBtnSocial});
    const bool control = PlayerInfo::getInstance()->isShowControlPopup();
    constexpr int kRows = 6;

    Layout layout = kLayouts[std::size(kLayouts) - 1];
    for (const Layout& l : kLayouts) {
        const float topBottom = kSoundY - l.topStep * static_cast<float>(column.size()) - kTopHeight * l.topScale / 2;
        float bottom = topBottom - kGap - l.rowStep * kRows;
        if (control) bottom -= kGap + kControlHeight * l.controlScale;
        if (bottom >= kVersionY + 16) {
            layout = l;
            break;
        }
    }
    topScale_ = layout.topScale;
    pillHeight_ = std::min(34.0f, layout.rowStep - kPillGap);
    soundAt_ = inMenu(240, kSoundY);
    soundItem_ = optionItem("popup/sound_on.png", kBtnSoundOn, soundAt_, topScale_);
    float y = kSoundY;
    for (const auto& [picture, tag] : column) {
        y -= layout.topStep;
        lv::MenuItem* item = optionItem(picture, tag, inMenu(240, y), topScale_);
        if (tag == kBtnConsent) consentItem_ = item;
        if (tag == kBtnRate) rateItem_ = item;
        if (tag == kBtnSocial) socialItem_ = item;
    }

    // The rows below: music, effects, fullscreen, the ghost of the best
    // run, the language, then the keys and the how-to-play screen.
    y -= kTopHeight * topScale_ / 2 + kGap + layout.rowStep / 2;
    volumeRow(0, "SET_MUSIC", y, kBtnMusicDown, kBtnMusicUp);
    y -= layout.rowStep;
    volumeRow(1, "SET_EFFECTS", y, kBtnEffectsDown, kBtnEffectsUp);
    y -= layout.rowStep;
    const lv::Size wide{kWidePillWidth, pillHeight_};
    const float wideX = kInnerRight - wide.width / 2;
    rowLabel("SET_FULLSCREEN", y, wideX - wide.width / 2 - 8 - kLabelX);
    fullscreenItem_ = pill("", kBtnFullscreen, inMenu(wideX, y), wide);
    showFullscreen();
    y -= layout.rowStep;
    rowLabel("SET_GHOST", y, wideX - wide.width / 2 - 8 - kLabelX);
    ghostItem_ = pill("", kBtnGhost, inMenu(wideX, y), wide);
    showGhost();
    y -= layout.rowStep;
    const lv::Size languagePill{wide.width + 50, wide.height};
    const float languageX = kInnerRight - languagePill.width / 2;
    rowLabel("SET_LANGUAGE", y, languageX - languagePill.width / 2 - 8 - kLabelX);
    const std::string chosen = GameLanguage::chosen();
    pill(chosen.empty() ? GameText::get("SET_SYSTEM") : GameLanguage::of(chosen).name, kBtnLanguage,
         inMenu(languageX, y), languagePill);
    y -= layout.rowStep;
    // The keys and the how-to-play screen, side by side.
    const float half = (kInnerRight - kLabelX - 12) / 2;
    pill(GameText::get("SET_KEYS"), kBtnKeys, inMenu(kLabelX + half / 2, y), {half, wide.height});
    pill(GameText::get("SET_HELP"), kBtnHelp, inMenu(kInnerRight - half / 2, y), {half, wide.height});

    if (control) {
        const float s = layout.controlScale;
        y -= layout.rowStep / 2 + kGap + kControlHeight * s / 2;
        optionItem("popup/button_drag.png", kBtnDrag, inMenu(kDragX, y), s);
        optionItem("popup/button_pad.png", kBtnPad, inMenu(kPadX, y), s);
        dragTick_ = {kDragX + kTickOffset.x * s, y + kTickOffset.y * s};
        padTick_ = {kPadX + kTickOffset.x * s, y + kTickOffset.y * s};
        tick_ = lv::Sprite::create("popup/check.png");
        tick_->setScale(s);
        const int type = PlayerInfo::getInstance()->getControlType();
        if (type == 4)
            tick_->setPosition(dragTick_);
        else if (type == 5)
            tick_->setPosition(padTick_);
        addChild(tick_, 3, kTagTick);
    }
    scheduleUpdate();
    return true;
}

void SettingPopup::update(float) {
    if (Fullscreen::isOn() != fullscreenShown_) showFullscreen();
    const bool on = PlayerInfo::getInstance()->isSound();
    const int showing = soundItem_->getTag();
    if (on == (showing == kBtnSoundOn)) return;
    lv::RefPtr<lv::MenuItem> old(soundItem_);
    optionMenu_->removeChild(soundItem_);
    soundItem_ = on ? optionItem("popup/sound_on.png", kBtnSoundOn, soundAt_, topScale_)
                    : optionItem("popup/sound_off.png", kBtnSoundOff, soundAt_, topScale_);
    keys_.focus().replaced(old.get(), soundItem_);
}

void SettingPopup::onBack() {
    // A popup over this one hears the back key first and keeps it.
    if (!getChildByTag(kTagConsentPopup) && !getChildByTag(kTagKeysPopup) && !getChildByTag(kTagLanguagePopup)) close();
}

void SettingPopup::callback_optionMenuBtn(lv::MenuItem* sender) {
    PlayerInfo* player = PlayerInfo::getInstance();
    SoundManager* sound = SoundManager::Instance();
    switch (sender->getTag()) {
    case kBtnClose:
        sound->playSound(SOUND_LIST::BUTTON);
        close();
        break;
    case kBtnBackground: close(); break;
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
        if (tick_) tick_->setPosition(dragTick_);
        break;
    case kBtnPad:
        sound->playSound(SOUND_LIST::BUTTON);
        player->setControlType(5);
        if (tick_) tick_->setPosition(padTick_);
        break;
    case kBtnSocial: Adapter::getInstance()->send(MESSAGE::SOCIAL_PAGE); break;
    case kBtnRate: Adapter::getInstance()->send(MESSAGE::STORE_PAGE, kPackageId); break;
    case kBtnConsent:
        if (lv::Node* consent = GDPRPopup::create()) addChild(consent, 100, kTagConsentPopup);
        break;
    case kBtnMusicDown:
    case kBtnMusicUp:
        sound->setMusicVolume(sound->getMusicVolume() + (sender->getTag() == kBtnMusicUp ? 1 : -1));
        showVolume(0);
        break;
    case kBtnEffectsDown:
    case kBtnEffectsUp:
        sound->setEffectVolume(sound->getEffectVolume() + (sender->getTag() == kBtnEffectsUp ? 1 : -1));
        showVolume(1);
        // The click itself says how loud the effects now are.
        sound->playSound(SOUND_LIST::BUTTON);
        break;
    case kBtnFullscreen:
        sound->playSound(SOUND_LIST::BUTTON);
        Fullscreen::set(!Fullscreen::isOn());
        showFullscreen();
        break;
    case kBtnKeys:
        sound->playSound(SOUND_LIST::BUTTON);
        if (lv::Node* keys = KeyBindingsPopup::create()) addChild(keys, 100, kTagKeysPopup);
        break;
    case kBtnGhost:
        sound->playSound(SOUND_LIST::BUTTON);
        ReplayStore::setGhostShown(!ReplayStore::isGhostShown());
        showGhost();
        break;
    case kBtnLanguage:
        sound->playSound(SOUND_LIST::BUTTON);
        if (lv::Node* languages = LanguagePopup::create()) addChild(languages, 100, kTagLanguagePopup);
        break;
    case kBtnHelp:
        sound->playSound(SOUND_LIST::BUTTON);
        setAnswered();
        lv::Director::instance().replaceScene(HelpScene::scene(HelpScene::Next::MainMenu));
        break;
    default: break;
    }
}
