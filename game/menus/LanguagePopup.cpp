#include "game/menus/LanguagePopup.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "game/menus/MainLayer.h"
#include "game/menus/MenuKit.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr lv::Vec2 kCentre{240, 400};
constexpr lv::Size kPanel{420, 600};
constexpr float kTitleY = 665, kSystemY = 612, kFirstRowY = 560, kRowStep = 46;
constexpr lv::Size kSystemPill{360, 38};
constexpr lv::Size kPill{176, 38};
constexpr float kLeftX = 146, kRightX = 334;

lv::Vec2 inMenu(float x, float y) { return {x - kCentre.x, y - kCentre.y}; }

}  // namespace

LanguagePopup* LanguagePopup::create() {
    auto* popup = new LanguagePopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool LanguagePopup::init() {
    if (!lv::Layer::init()) return false;
    auto cb = [this](lv::MenuItem* i) { callback_btn(i); };
    addChild(lv::Menu::create({MenuKit::backdrop([this](lv::MenuItem*) { close(); })}), 0);
    auto* menu = lv::Menu::create({MenuKit::panel(kPanel)});
    addChild(menu, 1);
    auto* closeItem = MenuKit::opacityItem("mainmenu/popup_close.png", 200, cb);
    closeItem->setTag(kTagClose);
    closeItem->setPosition(kPanel.width / 2 - 3, kPanel.height / 2 - 3);
    menu->addItem(closeItem);

    lv::Label* title = MenuKit::inkLabel(GameText::get("SET_LANGUAGE"), 28, kPanel.width - 80);
    title->setPosition(240, kTitleY);
    addChild(title, 2);

    const std::string chosen = GameLanguage::chosen();
    lv::MenuItem* system = MenuKit::pillItem(GameText::get("SET_SYSTEM_LANGUAGE"), kSystemPill, cb, chosen.empty());
    system->setTag(kTagSystem);
    system->setPosition(inMenu(240, kSystemY));
    menu->addItem(system);
    buttons_.push_back(system);
    const auto& all = GameLanguage::all();
    for (size_t i = 0; i < all.size(); ++i) {
        const float y = kFirstRowY - kRowStep * static_cast<float>(i / 2);
        lv::MenuItem* pill = MenuKit::pillItem(all[i].name, kPill, cb, chosen == all[i].code);
        pill->setTag(kTagFirstLanguage + static_cast<int>(i));
        pill->setPosition(inMenu(i % 2 == 0 ? kLeftX : kRightX, y));
        menu->addItem(pill);
        buttons_.push_back(pill);
    }
    return true;
}

lv::MenuItem* LanguagePopup::button(const std::string& code) const {
    if (code.empty()) return buttons_.front();
    const auto& all = GameLanguage::all();
    for (size_t i = 0; i < all.size(); ++i)
        if (code == all[i].code) return buttons_[i + 1];
    return nullptr;
}

void LanguagePopup::callback_btn(lv::MenuItem* sender) {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    const int tag = sender->getTag();
    if (tag == kTagClose) {
        close();
        return;
    }
    const auto& all = GameLanguage::all();
    const std::string code = tag == kTagSystem ? "" : all[static_cast<size_t>(tag - kTagFirstLanguage)].code;
    setAnswered();
    GameLanguage::choose(code);
    // Everything on screen was built in the old language.
    lv::Director::instance().replaceScene(MainLayer::createScene(MainLayer::Open::Settings));
}
