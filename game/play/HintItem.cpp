// The hint item of a stage game: the lens button with its count, and the
// route it shows for a few seconds.
#include <cmath>
#include <vector>

#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/SplineActions.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"

void GameScene::buildHintButton() {
    auto* normal = lv::Sprite::create("ingame/ui_lens.png");
    auto* pressed = lv::Sprite::create("ingame/ui_lens.png");
    pressed->setScale(0.95f);
    hintButton = lv::MenuItem::create(normal, pressed, [this](lv::MenuItem* item) { callback_MenuBtn(item); });
    hintButton->setPosition(140, 280);
    auto* menu = lv::Menu::create({hintButton});
    menu->setPosition(240, 400);
    addChild(menu, 2);

    shownHintCount = PlayerInfo::getInstance()->getSearchItem();
    hintCountNumber = SpriteNumber::create(shownHintCount, "ingame/ea0", "png");
    hintCountNumber->setPosition(380, 658);
    hintCountNumber->setVisibleNum(shownHintCount > 0);
    addChild(hintCountNumber, 3);
    hintButton->setTag(shownHintCount >= 1 ? kTagHintButton : kTagHintEmpty);
}

void GameScene::changeSearchItemIcon() {
    if (!hintButton || !hintCountNumber) return;
    const int n = PlayerInfo::getInstance()->getSearchItem();
    if (n != shownHintCount) {
        shownHintCount = n;
        hintCountNumber->setNum(n);
        hintCountNumber->setVisibleNum(n > 0);
    }
    hintButton->setTag(n >= 1 ? kTagHintButton : kTagHintEmpty);
}

void GameScene::useHint() {
    if (!hintButton || GameManager::getInstance()->isFinishGame()) return;
    SoundManager* sound = SoundManager::Instance();
    PlayerInfo* player = PlayerInfo::getInstance();
    sound->playSound(SOUND_LIST::BUTTON);
    // With no item left the lens only answers the press: the route stays
    // hidden and the count cannot go below zero.
    if (player->getSearchItem() < 1) return;
    sound->playSound(SOUND_LIST::USED_ITEM);
    // A second press while the route shows costs nothing.
    if (wallBatch->getChildByTag(kTagRouteSegment)) return;
    player->setSearchItem(-1);
    drawRoad();
}

void GameScene::drawHintButtonGlint() {
    if (!hintButton) return;
    // A small closed circle through nine points that starts and ends where
    // the button stands.
    std::vector<lv::Vec2> circle;
    constexpr float kRadius = 0.1f;
    for (int k = 0; k <= 8; ++k) {
        const float a = float(k) * 3.14159265f / 4;
        circle.push_back({kRadius * std::cos(a) - kRadius, kRadius * std::sin(a)});
    }
    hintButton->runAction(lv::Repeat::create(lv::CardinalSplineBy::create(0.9f, circle, 0, true), 11));
    twinkle({9, 16});
    twinkle({50, 13});
    twinkle({30, 33});
}
