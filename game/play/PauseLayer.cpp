#include "game/play/PauseLayer.h"

#include "engine/Director.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/ChoicePopup.h"
#include "game/play/GameManager.h"
#include "game/play/PlayKeys.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

namespace {

// Relative to the menu, which stands at (240, 400): the sound button in use shows at (240, 600),
// the parked one at (240, 1850), far above the 800 high screen.
const lv::Vec2 kSoundPlace{0, 200};
const lv::Vec2 kParked{0, 1450};
// The check marks are children of the layer, not of the menu, so these are layer positions. The
// drag button stands at (240 - 75, 400 - 235) = (165, 165), and its mark at (131, 220) lies up and
// to the left of it.
const lv::Vec2 kDragCheck{131, 220};
const lv::Vec2 kPadCheck{282, 220};

bool isNetwork() { return GameManager::getInstance()->isNetWork(); }

}  // namespace

PauseLayer* PauseLayer::create() {
    auto* p = new PauseLayer();
    if (p->init()) {
        p->autorelease();
        return p;
    }
    // Deleting after a failed init runs the destructor too, so the director does not stay stopped.
    delete p;
    return nullptr;
}

PauseLayer::PauseLayer() {
    if (!isNetwork()) lv::Director::instance().pause();
}

PauseLayer::~PauseLayer() {
    // The network flag is asked again here, so it must keep its value while the layer lives, or
    // pause and resume no longer pair up.
    if (!isNetwork()) {
        lv::Director::instance().resume();
        GameManager::getInstance()->resume_app();
    }
}

bool PauseLayer::init() {
    if (!lv::Layer::init()) return false;
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    auto* black = lv::Sprite::create("white.png");
    const lv::Size unit = black->getContentSize();
    if (unit.width > 0 && unit.height > 0) black->setScale(480 * bg.x / unit.width, 800 * bg.y / unit.height);
    black->setExtendsToWindow(true);
    auto* backdropItem = lv::MenuItem::create(black, nullptr, lv::MenuItem::Callback());
    // A menu item passes its tint on to its look.
    backdropItem->setColor({0, 0, 0});
    backdropItem->setPosition(240, 400);
    auto* backdrop = lv::Menu::create({backdropItem});
    backdrop->setPosition(0, 0);
    addChild(backdrop, 0);

    auto press = [this](lv::MenuItem* item) { callback_menuBtn(item); };
    auto button = [&](const char* picture, int tag, lv::Vec2 at) {
        auto* item = lv::MenuItem::createTinted(picture, press);
        item->setTag(tag);
        item->setPosition(at);
        return item;
    };
    soundOn_ = button("popup/sound_on.png", SoundOff, kParked);
    soundOff_ = button("popup/sound_off.png", SoundOn, kParked);
    lv::MenuItem* resume = button("popup/continue.png", Continue, {0, -100});
    menu_ = lv::Menu::create({soundOn_, soundOff_, button("popup/menu.png", Quit, {0, 100}),
                              button("popup/retry.png", Retry, {0, 0}), resume});
    // Enter before any arrow goes back to the game.
    keys_.setOffered(resume);
    PlayerInfo* player = PlayerInfo::getInstance();
    if (player->isShowControlPopup()) {
        menu_->addItem(button("popup/button_drag.png", Drag, {-75, -235}));
        menu_->addItem(button("popup/button_pad.png", Pad, {75, -235}));
        check_ = lv::Sprite::create("popup/check.png");
        const int type = player->getControlType();
        check_->setPosition(type == 4 ? kDragCheck : type == 5 ? kPadCheck : lv::Vec2{0, 0});
        addChild(check_, 2);
    }
    menu_->setPosition(240, 400);
    addChild(menu_, 1);
    placeSoundButtons(player->isSound());
    return true;
}

void PauseLayer::placeSoundButtons(bool soundOn) {
    soundOn_->setPosition(soundOn ? kSoundPlace : kParked);
    soundOff_->setPosition(soundOn ? kParked : kSoundPlace);
    // The parked one is out of sight; hidden, the keyboard focus skips it too.
    soundOn_->setVisible(soundOn);
    soundOff_->setVisible(!soundOn);
}

void PauseLayer::onEnter() {
    lv::Layer::onEnter();
    keys_.attach();
}

void PauseLayer::onExit() {
    keys_.detach();
    lv::Layer::onExit();
}

void PauseLayer::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    keys_.keyPressed(key);
}

void PauseLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    // The key that paused the game resumes it (the back key, Pause, the
    // player's pause key, a controller's Start).
    if (PlayKeys::actionFor(key, GameManager::getInstance()->getGameMode()) == PlayAction::Pause) {
        if (getChildByTag(0) || getChildByTag(1)) return;
        removeFromParent();
        return;
    }
    keys_.keyReleased(key);
}

void PauseLayer::callback_menuBtn(lv::MenuItem* sender) {
    if (!sender) return;
    SoundManager* sound = SoundManager::Instance();
    PlayerInfo* player = PlayerInfo::getInstance();
    const bool dark = GameManager::getInstance()->getGameMode() == GameMode::Dark;
    switch (sender->getTag()) {
    case SoundOn:
        player->setSound(true);
        sound->playSound(SOUND_LIST::BUTTON);
        sound->playBgm(dark ? BGM_LIST::DARK_BGM : BGM_LIST::BGM);
        placeSoundButtons(true);
        break;
    case SoundOff:
        player->setSound(false);
        // The one button without a click sound, as it silences everything.
        sound->stopAllSound();
        placeSoundButtons(false);
        break;
    case Quit: {
        sound->playSound(SOUND_LIST::BUTTON);
        auto* ask = ChoicePopup::create();
        ask->setPopupType(ChoicePopupType::QUIT_GAME);
        addChild(ask, 10, 0);
        break;
    }
    case Retry: {
        sound->playSound(SOUND_LIST::BUTTON);
        auto* ask = ChoicePopup::create();
        ask->setPopupType(ChoicePopupType::RETRY);
        addChild(ask, 10, 1);
        break;
    }
    case Continue:
        sound->playSound(SOUND_LIST::BUTTON);
        removeFromParent();
        break;
    case Drag:
        sound->playSound(SOUND_LIST::BUTTON);
        player->setControlType(4);
        if (check_) check_->setPosition(kDragCheck);
        break;
    case Pad:
        sound->playSound(SOUND_LIST::BUTTON);
        player->setControlType(5);
        if (check_) check_->setPosition(kPadCheck);
        break;
    default: break;
    }
}
