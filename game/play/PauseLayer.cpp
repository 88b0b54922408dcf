#include "game/play/PauseLayer.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "game/app/PendingScenes.h"
#include "game/app/SafeareaManager.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

namespace {

const lv::Vec2 kSoundPlace{0, 200};
const lv::Vec2 kParked{0, 1450};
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
    delete p;
    return nullptr;
}

PauseLayer::PauseLayer() {
    if (!isNetwork()) lv::Director::instance().pause();
}

PauseLayer::~PauseLayer() {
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
    menu_ = lv::Menu::create({soundOn_, soundOff_, button("popup/menu.png", Quit, {0, 100}),
                              button("popup/retry.png", Retry, {0, 0}),
                              button("popup/continue.png", Continue, {0, -100})});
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
    refreshKeys();
}

void PauseLayer::refreshKeys() {
    // The focus walks the buttons on screen, top to bottom.
    std::vector<lv::MenuItem*> order;
    order.push_back(PlayerInfo::getInstance()->isSound() ? soundOn_ : soundOff_);
    for (int tag : {int(Quit), int(Retry), int(Continue), int(Drag), int(Pad)})
        if (auto* item = dynamic_cast<lv::MenuItem*>(menu_->getChildByTag(tag))) order.push_back(item);
    menuKeys_ = MenuKeys(order);
}

void PauseLayer::onEnter() {
    lv::Layer::onEnter();
    keys_ = makeKeyboardListener();
    lv::Director::instance().getEventDispatcher().addFixedListener(keys_.get(), -1, this);
}

void PauseLayer::onExit() {
    if (keys_) lv::Director::instance().getEventDispatcher().removeListener(keys_.get());
    keys_.reset();
    lv::Layer::onExit();
}

void PauseLayer::onKeyPressed(lv::KeyCode, lv::Event* event) { event->stopPropagation(); }

void PauseLayer::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (key == lv::KeyCode::Back) {
        if (getChildByTag(0) || getChildByTag(1)) return;
        removeFromParent();
        return;
    }
    menuKeys_.handle(key);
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
        sound->stopAllSound();
        placeSoundButtons(false);
        break;
    case Quit: {
        sound->playSound(SOUND_LIST::BUTTON);
        // Temporary: leaves at once; the quit confirmation (ChoicePopup of
        // kind 1, the results engineer's) takes this place when it lands.
        lv::Director& d = lv::Director::instance();
        if (d.isPaused()) d.resume();
        JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
        if (lv::Node* game = getParent())
            game->scheduleOnce([](float) { lv::Director::instance().replaceScene(PendingScenes::mainMenuScene()); },
                               0.5f, "pause:quit");
        break;
    }
    case Retry:
        sound->playSound(SOUND_LIST::BUTTON);
        // Temporary: retries at once; the retry confirmation (ChoicePopup of
        // kind 2) takes this place when it lands.
        lv::Director::instance().replaceScene(GameScene::scene());
        break;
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
