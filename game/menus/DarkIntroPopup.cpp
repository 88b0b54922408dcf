#include "game/menus/DarkIntroPopup.h"

#include <algorithm>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "game/menus/MenuKit.h"
#include "game/ui/GameText.h"
#include "game/ui/KeyBindings.h"
#include "game/ui/NotePanel.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr lv::Size kPanel{440, 540};
constexpr float kTitleY = 625, kFirstRowY = 545, kRowStep = 110, kOkY = 185;
constexpr float kIconX = 64, kTextLeft = 100, kTextWidth = 330;

}  // namespace

bool DarkIntroPopup::isDue() { return !lv::Settings::instance().getBool(kStoreKey, false); }

DarkIntroPopup* DarkIntroPopup::create(std::function<void()> play) {
    auto* popup = new DarkIntroPopup();
    popup->play_ = std::move(play);
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool DarkIntroPopup::init() {
    if (!lv::Layer::init()) return false;
    addChild(lv::Menu::create({MenuKit::backdrop(nullptr), MenuKit::panel(kPanel)}), 0);
    lv::Label* title = MenuKit::inkLabel(GameText::get("DARK_INTRO_TITLE"), 28, kPanel.width - 40);
    title->setPosition(240, kTitleY);
    addChild(title, 2);

    KeyBindings& keys = KeyBindings::instance();
    struct Row {
        const char* picture;
        std::string text;
    };
    const Row rows[] = {
        {"ingame/move.png", GameText::get("DARK_INTRO_MOVES")},
        {"ingame/item_light-bulb.png",
         GameText::format("DARK_INTRO_TORCH", {{"key", KeyBindings::keyName(keys.key(GameAction::Torch))}})},
        {"ingame/item_lightning.png",
         GameText::format("DARK_INTRO_FLASH", {{"key", KeyBindings::keyName(keys.key(GameAction::Flash))}})},
    };
    float y = kFirstRowY;
    for (const Row& r : rows) {
        auto* icon = lv::Sprite::create(r.picture);
        const float side = std::max(icon->getContentSize().width, icon->getContentSize().height);
        if (side > 0) icon->setScale(44 / side);
        icon->setPosition(kIconX, y);
        addChild(icon, 2);
        auto* text = lv::Label::createWithSystemFont(r.text, "", 18, {kTextWidth, 0}, lv::TextHAlign::Left,
                                                     lv::TextVAlign::Center);
        text->setColor(NotePanel::kInk);
        text->setAnchorPoint({0, 0.5f});
        text->setPosition(kTextLeft, y);
        addChild(text, 2);
        y -= kRowStep;
    }

    ok_ = MenuKit::grayItem(MenuKit::localized("popup/%s/ok.png"), [this](lv::MenuItem* i) { callback_btn(i); });
    ok_->setTag(kBtnOk);
    ok_->setPosition(0, kOkY - 400);
    addChild(lv::Menu::create({ok_}), 2);
    keys_.setOffered(ok_);
    return true;
}

void DarkIntroPopup::callback_btn(lv::MenuItem*) {
    if (isAnswered()) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    auto& settings = lv::Settings::instance();
    settings.setBool(kStoreKey, true);
    settings.flush();
    std::function<void()> play = std::move(play_);
    close();
    if (play) play();
}
