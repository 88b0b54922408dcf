#include "game/results/DarkModeResult.h"

#include <string>

#include "engine/Label.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/results/ResultDigits.h"
#include "game/results/ResultEffects.h"
#include "game/ui/GameText.h"
#include "game/ui/OutlinedText.h"

namespace {

// The points badge sits centred on the bottom edge of its icon.
void addBadge(lv::Sprite* icon, const char* picture) {
    // Child coordinates start at the icon's lower left corner, so y 0 is its bottom edge.
    auto* badge = lv::Sprite::create(picture);
    badge->setPosition(icon->getContentSize().width / 2, 0);
    icon->addChild(badge);
}

}  // namespace

namespace DarkModeResult {

void drawClear(lv::Node* layer) {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();

    bool perfect = player->isPerfect();
    auto* title = lv::Sprite::create(perfect ? "ingame/perfect.png" : "ingame/stageclear.png");
    title->setPosition(240, 515);
    layer->addChild(title, perfect ? 4 : 2);

    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panel->setContentSize({392, 253});
    panel->setPosition(240, 300);
    layer->addChild(panel, 2);

    auto* flash = lv::Sprite::create("ingame/item_lightning.png");
    flash->setPosition(kFlashX, kIconY);
    layer->addChild(flash, 3);
    if (gm->hasFlashItem())
        addBadge(flash, "ingame/point100.png");
    else
        flash->setColor(lv::Color3B::gray());

    int torchesUsed = gm->getTorchItemCount();
    for (int i = 0; i < 3; ++i) {
        auto* torch = lv::Sprite::create("ingame/item_light-bulb.png");
        torch->setPosition(kTorchX[i], kIconY);
        layer->addChild(torch, 3);
        if (i < torchesUsed)
            torch->setColor(lv::Color3B::gray());
        else
            addBadge(torch, "ingame/point30.png");
    }

    auto* points = lv::Sprite::create("ingame/point.png");
    points->setPosition(190, 288);
    layer->addChild(points, 3);
    ResultDigits::addRow(layer, std::to_string(gm->getClearGrade()), ResultDigits::kWhite, {265, 285}, 25, 3);

    auto* best = lv::Sprite::create("ingame/bestpoint.png");
    best->setPosition(190, 225);
    layer->addChild(best, 3);
    ResultDigits::addRow(layer, std::to_string(player->getDarkModeBestPoint(gm->getCUrrentLevelDarkMode())),
                         ResultDigits::kBest, {288, 225}, 25, 3);
}

void drawGameOver(lv::Node* layer) {
    // "GAME OVER" stands a little higher than in stage mode, so that the
    // row of the moves used fits between it and the continue offer.
    auto* game = lv::Sprite::create("ingame/game.png");
    game->setPosition(kGameAt);
    layer->addChild(game, 3);
    game->runAction(ResultEffects::pulse(0.5f, 1.05f));
    auto* over = lv::Sprite::create("ingame/over.png");
    over->setPosition(kOverAt);
    layer->addChild(over, 2);
    over->runAction(ResultEffects::pulse(0.5f, 1.05f));

    // The warning, the footprint and the count beside it, as the game's
    // own move counter shows them.
    auto* warning = lv::Sprite::create("ingame/warning.png");
    warning->setPosition(kMovesAt.x - 50, kMovesAt.y);
    layer->addChild(warning, 2);
    warning->runAction(ResultEffects::pulse(0.1f, 1.2f));
    auto* move = lv::Sprite::create("ingame/move.png");
    move->setPosition(kMovesAt);
    layer->addChild(move, 2);

    int limit = GameManager::getInstance()->getMoveCountLimit();
    std::string used = std::to_string(limit) + "/" + std::to_string(limit);
    auto* count = lv::Label::createWithSystemFont(used, "", 24);
    count->setAnchorPoint({0, 0.5f});
    count->setPosition(kMovesAt.x + move->getContentSize().width / 2 + 6, kMovesAt.y);
    layer->addChild(count, 2);
    count->runAction(ResultEffects::blink(0.2f, 0.2f));
}

lv::Node* continueBody() {
    // The stage offer's picture says "+1 hint", which dark mode never uses:
    // this one is drawn from the player's texts.
    auto* body = lv::Node::create();
    auto* plate = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    plate->setContentSize({380, 116});
    plate->setColor({214, 210, 245});
    body->addChild(plate);
    auto* bulb = lv::Sprite::create("ingame/item_light-bulb.png");
    bulb->setScale(1.9f);
    bulb->setPosition(-118, 0);
    body->addChild(bulb, 1);
    lv::Node* keep = OutlinedText::create(GameText::get("CONTINUE_KEEP_MAZE"), 26, {255, 244, 214}, 250);
    keep->setPosition(40, 20);
    body->addChild(keep, 1, kTagKeepMaze);
    lv::Node* offer = OutlinedText::create(GameText::get("CONTINUE_OFFER_DARK"), 19, {255, 240, 160}, 272);
    offer->setPosition(40, -22);
    body->addChild(offer, 1, kTagOffer);
    return body;
}

}  // namespace DarkModeResult
