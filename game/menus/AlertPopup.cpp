#include "game/menus/AlertPopup.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/ChoicePopup.h"
#include "game/play/GameManager.h"
#include "game/ui/SoundManager.h"

AlertPopup* AlertPopup::create() {
    auto* popup = new AlertPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool AlertPopup::init() {
    if (!lv::Layer::init()) return false;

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
    panel->setContentSize({400, 370});
    auto* panelItem = lv::MenuItem::create(panel, nullptr, lv::MenuItem::Callback());
    panelItem->setPosition(240, 400);
    auto* panelMenu = lv::Menu::create({panelItem});
    panelMenu->setPosition(0, 0);
    addChild(panelMenu, 1);

    label_ = lv::Label::createWithTTF("", "fonts/arial.ttf", 24, {370, 200},
                                      lv::TextHAlign::Center, lv::TextVAlign::Center);
    label_->setColor(lv::Color3B::black());
    label_->setPosition(240, 440);
    addChild(label_, 2);

    ok_ = lv::MenuItem::createTinted(ChoicePopup::languagePicture("popup/%s/ok.png"),
                                     [this](lv::MenuItem* item) { callback_closePopup(item); });
    ok_->setTag(0);
    ok_->setPosition(240, 270);
    auto* menu = lv::Menu::create({ok_});
    menu->setPosition(0, 0);
    addChild(menu, 2);
    return true;
}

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
    if (closed_) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    close();
}

void AlertPopup::close() {
    closed_ = true;
    removeFromParent();
}

void AlertPopup::onEnter() {
    lv::Layer::onEnter();
    keys_ = makeKeyboardListener();
    lv::Director::instance().getEventDispatcher().addFixedListener(keys_.get(), ChoicePopup::takeKeyPriority(),
                                                                   this);
    focus_.attach();
}

void AlertPopup::onExit() {
    focus_.detach();
    if (keys_) {
        lv::Director::instance().getEventDispatcher().removeListener(keys_.get());
        keys_ = nullptr;
        ChoicePopup::returnKeyPriority();
    }
    lv::Layer::onExit();
}

void AlertPopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (closed_) return;
    // OK is the only answer, so Enter gives it at once.
    if ((key == lv::KeyCode::Enter || key == lv::KeyCode::Space) && !focus_.isShown())
        focus_.setFocus(ok_);
    focus_.keyPressed(key);
}

void AlertPopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (closed_) return;
    if (key == lv::KeyCode::Back)
        close();
    else
        focus_.keyReleased(key);
}
