#include "game/menus/ReviewRecommandPopup.h"

#include "engine/Label.h"
#include "engine/Menu.h"
#include "game/menus/Destinations.h"
#include "game/menus/MenuKit.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/StringUtil.h"

bool ReviewRecommandPopup::openIfDue(lv::Node* resultLayer) {
    GameManager* gm = GameManager::getInstance();
    PlayerInfo* player = PlayerInfo::getInstance();
    if (!resultLayer || gm->getGameMode() != GameMode::Stage || gm->isNetWork() || gm->getCurrentLevel() != kLevel ||
        player->isShowReviewPopup())
        return false;
    // Settled either way, so the between-games notice it holds back flows
    // from here on; asked only where the player can rate.
    player->setReviewPopup();
    if (!Destinations::canRate()) return false;
    if (auto* popup = create()) resultLayer->addChild(popup, 100, kTag);
    return true;
}

ReviewRecommandPopup* ReviewRecommandPopup::create() {
    auto* popup = new ReviewRecommandPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    // init() failed before autorelease() was called, so nothing else owns the object and it is
    // deleted here.
    delete popup;
    return nullptr;
}

bool ReviewRecommandPopup::init() {
    if (!lv::Layer::init()) return false;
    auto cb = [this](lv::MenuItem* i) { callback_btn(i); };
    addChild(lv::Menu::create({MenuKit::backdrop(nullptr)}), 0);

    auto* board = MenuKit::panel({400, 370});
    board->setPosition(0, -200);
    auto* closeItem = MenuKit::opacityItem("mainmenu/popup_close.png", 200, cb);
    closeItem->setTag(kBtnClose);
    closeItem->setPosition(205, -12);
    addChild(lv::Menu::create({board, closeItem}), 5);

    // A text the table lacks shows as "Load fail", like every missing text.
    const char* request = StringUtil::Instance()->getText("REVIEW_RECOMMAND");
    auto* text = lv::Label::createWithSystemFont(request ? request : "Load fail", "", 24, {370, 200},
                                                 lv::TextHAlign::Center, lv::TextVAlign::Center);
    text->setColor(lv::Color3B::black());
    text->setPosition(240, 250);
    addChild(text, 10, kTagText);

    auto* ok = MenuKit::grayItem(MenuKit::localized("popup/%s/ok.png"), cb);
    ok->setTag(kBtnOk);
    ok->setPosition(0, -315);
    addChild(lv::Menu::create({ok}), 10);
    keys_.setOffered(ok);
    return true;
}

void ReviewRecommandPopup::callback_btn(lv::MenuItem* sender) {
    switch (sender->getTag()) {
    case kBtnOk:
        JNIManager::Instance()->cpp2javaString(JNIType::STORE_PAGE, kPackageId);
        close();
        break;
    case kBtnClose: close(); break;
    default: break;
    }
}
