#include "game/menus/AlertPopup.h"

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/menus/MenuKit.h"
#include "game/ui/SoundManager.h"

AlertPopup* AlertPopup::create() {
    auto* popup = new AlertPopup();
    // A popup whose init() fails is deleted here, so callers get either a fully built popup or
    // null.
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool AlertPopup::init() {
    if (!lv::Layer::init()) return false;
    addChild(lv::Menu::create({MenuKit::backdrop(nullptr)}), 0);
    addChild(lv::Menu::create({MenuKit::panel({400, 370})}), 1);

    label_ =
        lv::Label::createWithTTF("", "fonts/arial.ttf", 24, {370, 200}, lv::TextHAlign::Center, lv::TextVAlign::Center);
    label_->setColor(lv::Color3B::black());
    label_->setPosition(240, 440);
    addChild(label_, 2);

    ok_ = MenuKit::grayItem(MenuKit::localized("popup/%s/ok.png"),
                            [this](lv::MenuItem* item) { callback_closePopup(item); });
    ok_->setTag(0);
    ok_->setPosition(0, -130);
    addChild(lv::Menu::create({ok_}), 2);
    // OK is the only answer, so Enter gives it at once.
    keys_.setOffered(ok_);
    return true;
}

// Only the locked kind has content; another kind is just recorded and leaves the message blank.
// Call it once per popup, since a repeated call with the locked kind adds another picture and
// plays the sound again.
void AlertPopup::setPopupType(AlertPopupType::Type kind) {
    kind_ = kind;
    if (kind == AlertPopupType::DARKMODE_LOCKED) {
        SoundManager::Instance()->playSound(SOUND_LIST::WARNING_POPUP);
        label_->setString("");
        auto* picture = lv::Sprite::create(kLockedPicture);
        picture->setPosition(240, 410);
        addChild(picture, 2);
    }
}

void AlertPopup::callback_closePopup(lv::MenuItem*) {
    if (isAnswered()) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    close();
}
