/*
 * Turns the end of a race into a recorded result and a choice of two ways on. The outcome is
 * booked while the layer is built, and button taps then arrive in callback_btn. There waiting_
 * marks that a rematch has been asked for, and leaving_ that the way to the menu has begun.
 * GameManager's win flag has to be settled before create, since it is read just once.
 */
#include "game/play/RaceResultLayer.h"

#include <string>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/menus/MainLayer.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

// Each call that gets through init books one win or loss, so a race needs exactly one of these
// layers.
RaceResultLayer* RaceResultLayer::create() {
    auto* l = new RaceResultLayer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

void RaceResultLayer::drawWin(lv::Node* layer) {
    auto* banner = lv::Sprite::create("ingame/win.png");
    banner->setPosition(240, 400);
    layer->addChild(banner, 2);
    // Sparkles 1 to 4 start after 0, 0.3, 0.2 and 0.6 s.
    const float delays[4] = {0, 0.3f, 0.2f, 0.6f};
    // The timers fire after the loop has ended, so i is captured by value.
    for (int i = 0; i < 4; ++i)
        layer->scheduleOnce([layer, i](float) { drawTwinkle(layer, i); }, delays[i],
                            "race:twinkle" + std::to_string(i + 1));
}

void RaceResultLayer::drawTwinkle(lv::Node* layer, int index) {
    // Both position tables hold four entries, so this check must come before they are read.
    if (index < 0 || index > 3) return;
    auto* sparkle = lv::Sprite::create("ingame/win_twinkle.png");
    sparkle->setPosition(kTwinkleX[index], kTwinkleY[index]);
    sparkle->setOpacity(255);
    sparkle->setScale(0.5f);
    layer->addChild(sparkle, 3);
    auto* fade = lv::Sequence::create(lv::FadeOut::create(0.8f), lv::DelayTime::create(1.0f));
    auto* grow = lv::Sequence::create(lv::ScaleTo::create(0.8f, 1.3f), lv::ScaleTo::create(0.1f, 0.5f));
    sparkle->runAction(lv::RepeatForever::create(lv::Spawn::create(fade, grow)));
}

void RaceResultLayer::drawLose(lv::Node* layer) {
    auto* banner = lv::Sprite::create("ingame/lose.png");
    banner->setPosition(240, 400);
    layer->addChild(banner, 2);
    // Each 0.6 s cycle ends at the scale it started from, so the pulse repeats without a jump.
    banner->runAction(lv::RepeatForever::create(
        lv::Sequence::create(lv::ScaleTo::create(0.3f, 1.1f), lv::ScaleTo::create(0.3f, 1.0f))));
}

bool RaceResultLayer::init() {
    if (!SBLayer::init()) return false;
    GameManager* gm = GameManager::getInstance();
    auto* dim = lv::Sprite::createSolid({480, 800}, {0, 0, 0});
    dim->setOpacity(120);
    dim->setPosition(240, 400);
    addChild(dim, 0);

    if (gm->isWin()) {
        PlayerInfo::getInstance()->win();
        drawWin(this);
    } else {
        PlayerInfo::getInstance()->lose();
        drawLose(this);
    }

    if (!gm->isEnemyLeft()) {
        if (auto* retry = Button::create("ingame/button_retry.png", [this](Button* b) { callback_btn(b, kTagRetry); })) {
            retry->setPosition(160, 200);
            addChild(retry, 4);
            addButton(retry);
        }
    }
    if (auto* menu = Button::create("ingame/button_menu.png", [this](Button* b) { callback_btn(b, kTagMenu); })) {
        // With retry at 160, menu at 320 balances it around the centre of the 480 wide screen;
        // alone, it takes the centre, 240.
        menu->setPosition(gm->isEnemyLeft() ? 240 : 320, 200);
        addChild(menu, 4);
        addButton(menu);
    }
    return true;
}

void RaceResultLayer::callback_btn(Button*, TAG_BTN tag) {
    GameManager* gm = GameManager::getInstance();
    // Tested before the sound, so taps during the delay before the menu are silent too.
    if (leaving_) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    // The opponent may leave while the retry button is already showing, so the flag is read again
    // here.
    if (tag == kTagRetry && !waiting_ && !gm->isEnemyLeft()) {
        // The new maze is chosen first: the platform layer reads it when the
        // other player agrees.
        gm->makeRandomMapLevel();
        JNIManager::Instance()->cpp2java(JNIType::REMATCH);
        std::string text = std::string("Waiting for ") + gm->getEnemyName() + "...";
        waiting_ = lv::Label::createWithSystemFont(text, "", 22);
        if (waiting_) {
            waiting_->setPosition(240, 280);
            addChild(waiting_, 4);
        }
        return;
    }
    if (tag == kTagMenu || tag == TagBtn::Close) {
        // Set before the 0.4 s delay starts, so that a second tap cannot send the leaving messages
        // again.
        leaving_ = true;
        JNIManager::Instance()->cpp2java(JNIType::LEAVE_MATCH);
        JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
        // GameManager outlives this scene, and the flag would otherwise carry over into the next
        // game.
        gm->setNetWork(false);
        scheduleOnce([](float) { lv::Director::instance().replaceScene(MainLayer::createScene()); }, 0.4f,
                     "race:leave");
    }
}
