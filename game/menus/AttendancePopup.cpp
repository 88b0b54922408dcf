#include "game/menus/AttendancePopup.h"

#include <string>

#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/MenuKit.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/GameText.h"
#include "game/ui/NotePanel.h"
#include "game/ui/SoundManager.h"

namespace {

// Zero means that no test time is set, so today() reads the wall clock.
std::time_t testNow = 0;

// Leap years from 1900 up to and including `year`.
int leapYearsThrough(int year) { return year / 4 - year / 100 + year / 400; }

}  // namespace

// A leap day in the current year is already part of tm_yday, so only earlier years are added. For
// 31 December 2024 this gives 124 * 365 + 30 + 365 = 45655, and for 1 January 2025 it gives 125 *
// 365 + 31 + 0 = 45656. Without the leap term the two dates would share the number 45625.
int AttendancePopup::dayNumber(const std::tm& local) {
    // 29 Februaries of the years before this one.
    const int leapDaysBefore = leapYearsThrough(1900 + local.tm_year - 1) - leapYearsThrough(1899);
    return local.tm_year * 365 + leapDaysBefore + local.tm_yday;
}

int AttendancePopup::today() {
    const std::time_t now = testNow ? testNow : std::time(nullptr);
    std::tm local{};
    // Local time makes the day change at the player's own midnight rather than at midnight UTC.
    localtime_r(&now, &local);
    return dayNumber(local);
}

void AttendancePopup::setNowForTests(std::time_t now) { testNow = now; }

lv::Node* AttendancePopup::giftNote() {
    // What the gift held, on a small panel under it: the lens of the hint
    // item and the count the player now has.
    lv::Node* note = NotePanel::create(
        GameText::format("GIFT_RECEIVED", {{"n", std::to_string(PlayerInfo::getInstance()->getSearchItem())}}), 440,
        lv::Sprite::create("ingame/ui_lens.png"));
    note->setPosition(240, 212);
    return note;
}

AttendancePopup* AttendancePopup::create() {
    auto* popup = new AttendancePopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool AttendancePopup::init() {
    if (!lv::Layer::init()) return false;
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    auto* ground = lv::Sprite::createSolid({480, 800}, {143, 196, 61});
    ground->setPosition(240, 400);
    ground->setScale(bg.x, bg.y);
    ground->setExtendsToWindow(true);
    addChild(ground);

    // The picture is an item without action: it takes every touch.
    auto* board = lv::Menu::create({lv::MenuItem::create("mainmenu/main_bg.png", "", nullptr)});
    addChild(board, 0);

    auto* gift = lv::Sprite::create("mainmenu/item.png");
    gift->setPosition(240, 350);
    addChild(gift, 2);
    auto* shine = lv::Sprite::create("mainmenu/shine.png");
    shine->setPosition(225, 370);
    shine->runAction(lv::RepeatForever::create(lv::RotateBy::create(2.0f, 360)));
    addChild(shine, 1, kTagShine);
    addChild(giftNote(), 3, kTagGiftNote);

    auto* headline = lv::Sprite::create("mainmenu/everyday.png");
    headline->setPosition(240, 600);
    addChild(headline, 1);

    auto* get = MenuKit::grayItem("mainmenu/get.png", [this](lv::MenuItem* i) { callback_menuBtn(i); });
    get->setTag(kBtnGet);
    auto* menu = lv::Menu::create({get});
    menu->setPosition(240, 120);
    addChild(menu, 1);
    // "Get" is the only button, so Enter takes the gift at once.
    keys_.setOffered(get);

    SoundManager::Instance()->playSound(SOUND_LIST::HINT_CHECK);
    return true;
}

void AttendancePopup::callback_menuBtn(lv::MenuItem* sender) {
    if (sender->getTag() != kBtnGet) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    close();
}
