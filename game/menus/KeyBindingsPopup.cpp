#include "game/menus/KeyBindingsPopup.h"

#include "engine/Event.h"
#include "game/menus/MenuKit.h"
#include "game/ui/GameText.h"
#include "game/ui/SoundManager.h"

namespace {

constexpr lv::Vec2 kCentre{240, 400};
constexpr lv::Size kPanel{420, 620};
constexpr float kTitleY = 665, kFirstRowY = 610, kRowStep = 50, kNoteY = 195, kDefaultsY = 130;
constexpr float kLabelX = 62, kKeyX = 362;
constexpr lv::Size kKeyPill{140, 38};
constexpr lv::Size kDefaultsPill{220, 40};

lv::Vec2 inMenu(float x, float y) { return {x - kCentre.x, y - kCentre.y}; }

}  // namespace

KeyBindingsPopup* KeyBindingsPopup::create() {
    auto* popup = new KeyBindingsPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool KeyBindingsPopup::init() {
    if (!lv::Layer::init()) return false;
    auto cb = [this](lv::MenuItem* i) { callback_btn(i); };
    // A click off the panel stops waiting for a key; it does not close.
    addChild(lv::Menu::create({MenuKit::backdrop([this](lv::MenuItem*) { stopWaiting(); })}), 0);
    auto* menu = lv::Menu::create({MenuKit::panel(kPanel)});
    addChild(menu, 1);
    auto* close = MenuKit::opacityItem("mainmenu/popup_close.png", 200, cb);
    close->setTag(kTagClose);
    close->setPosition(kPanel.width / 2 - 3, kPanel.height / 2 - 3);
    menu->addItem(close);

    lv::Label* title = MenuKit::inkLabel(GameText::get("KEYS_TITLE"), 28, kPanel.width - 80);
    title->setPosition(240, kTitleY);
    addChild(title, 2);

    for (int i = 0; i < KeyBindings::kActions; ++i) {
        const float y = kFirstRowY - kRowStep * static_cast<float>(i);
        const GameAction action = KeyBindings::kAll[static_cast<size_t>(i)];
        lv::Label* name = MenuKit::inkLabel(GameText::get(KeyBindings::nameKey(action)), 20,
                                            kKeyX - kKeyPill.width / 2 - 10 - kLabelX);
        name->setAnchorPoint({0, 0.5f});
        name->setPosition(kLabelX, y);
        addChild(name, 2);
        lv::MenuItem* key = MenuKit::pillItem("", kKeyPill, cb);
        key->setTag(kTagFirstKey + i);
        key->setPosition(inMenu(kKeyX, y));
        menu->addItem(key);
        buttons_[static_cast<size_t>(i)] = key;
    }

    note_ = lv::Label::createWithSystemFont("", "", 16, {kPanel.width - 60, 0}, lv::TextHAlign::Center,
                                            lv::TextVAlign::Center);
    note_->setPosition(240, kNoteY);
    addChild(note_, 2);

    defaults_ = MenuKit::pillItem(GameText::get("KEYS_RESET"), kDefaultsPill, cb);
    defaults_->setTag(kTagDefaults);
    defaults_->setPosition(inMenu(240, kDefaultsY));
    menu->addItem(defaults_);
    showKeys();
    return true;
}

void KeyBindingsPopup::showKeys() {
    KeyBindings& bindings = KeyBindings::instance();
    for (int i = 0; i < KeyBindings::kActions; ++i) {
        const bool waiting = i == waiting_;
        const lv::KeyCode key = bindings.key(KeyBindings::kAll[static_cast<size_t>(i)]);
        MenuKit::setPillText(buttons_[static_cast<size_t>(i)], waiting ? "\u2026" : KeyBindings::keyName(key));
    }
    note_->setString(GameText::get(isWaiting() ? "KEYS_PRESS" : "KEYS_FIXED"));
    note_->setColor(isWaiting() ? lv::Color3B{200, 60, 30} : lv::Color3B{74, 46, 22});
}

void KeyBindingsPopup::wait(int index) {
    waiting_ = index;
    showKeys();
}

void KeyBindingsPopup::stopWaiting() {
    if (!isWaiting()) return;
    waiting_ = -1;
    showKeys();
}

void KeyBindingsPopup::callback_btn(lv::MenuItem* sender) {
    const int tag = sender->getTag();
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (tag == kTagClose) {
        close();
    } else if (tag == kTagDefaults) {
        waiting_ = -1;
        KeyBindings::instance().reset();
        showKeys();
    } else if (tag >= kTagFirstKey && tag < kTagFirstKey + KeyBindings::kActions) {
        // A second press on the waiting row stops waiting.
        if (waiting_ == tag - kTagFirstKey)
            stopWaiting();
        else
            wait(tag - kTagFirstKey);
    }
}

void KeyBindingsPopup::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    if (!isWaiting() || key == lv::KeyCode::Back) {
        MenuPopup::onKeyPressed(key, event);
        return;
    }
    event->stopPropagation();
    // Only keys that can take this action end the wait; the arrows keep
    // steering and P pausing.
    if (!KeyBindings::canBind(waitingFor(), key)) return;
    KeyBindings::instance().bind(waitingFor(), key);
    swallowRelease_ = key;
    waiting_ = -1;
    showKeys();
}

void KeyBindingsPopup::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    if (key != lv::KeyCode::None && key == swallowRelease_) {
        // The new key's own release: no button must fire with it.
        swallowRelease_ = lv::KeyCode::None;
        event->stopPropagation();
        return;
    }
    if (isWaiting() && key != lv::KeyCode::Back) {
        event->stopPropagation();
        return;
    }
    MenuPopup::onKeyReleased(key, event);
}

void KeyBindingsPopup::onBack() {
    if (isWaiting())
        stopWaiting();
    else
        close();
}
