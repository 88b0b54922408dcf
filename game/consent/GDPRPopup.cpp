#include "game/consent/GDPRPopup.h"

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/consent/GdprManager.h"

GDPRPopup* GDPRPopup::create() {
    auto* popup = new GDPRPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool GDPRPopup::init() {
    if (!SBPopup::init()) return false;
    const lv::Size win = lv::Director::instance().getVisibleSize();
    const float w = win.width, h = win.height;
    auto* shade = lv::Sprite::createSolid({w, h}, {0, 0, 0});
    shade->setPosition(w / 2, h / 2);
    shade->setOpacity(204);
    addChild(shade);

    auto* board = lv::Sprite::create("res/gdpr/board.webp");
    board->setPosition(w * 0.5f, h * 0.5f);
    addChild(board, 5);
    title_ = lv::Sprite::create("res/gdpr/title_gdpr.webp");
    title_->setPosition(w * 0.5f, h * 0.72f);
    addChild(title_, 5);
    text_ = lv::Sprite::create("res/gdpr/content_gdpr.webp");
    text_->setPosition(w * 0.5f, h * 0.58f);
    addChild(text_, 5);

    auto* details = Button::create("res/gdpr/learnmore.webp", [this](Button* b) { callback_btn(b, kTagDetails); });
    left_ = Button::create("res/gdpr/bt_agree_b.webp", [this](Button* b) { callback_btn(b, kTagLeft); });
    right_ = Button::create("res/gdpr/bt_disagree.webp", [this](Button* b) { callback_btn(b, kTagRight); });
    for (auto [button, x, y] :
         {std::tuple{details, 0.81f, 0.46f}, std::tuple{left_, 0.26f, 0.34f}, std::tuple{right_, 0.74f, 0.34f}}) {
        // A button that was not created is skipped, so left_ or right_ can stay null and must be
        // tested before use.
        if (!button) continue;
        button->setPosition(w * x, h * y);
        addChild(button, 10);
        addButton(button);
    }
    return true;
}

void GDPRPopup::close() { removeFromParent(); }

void GDPRPopup::callback_btn(Button*, TAG_BTN tag) {
    if (leaving_) return;
    switch (tag) {
    case kTagDetails: GdprManager::getInstance()->goDetailView(); break;
    case TagBtn::Close: close(); break;
    case kTagLeft:
        if (!noticeShown) {
            close();
        } else {
            GdprManager::getInstance()->setDisAgree();
            leaving_ = true;
            scheduleOnce(&GDPRPopup::quitApp, kQuitDelay);
        }
        break;
    case kTagRight:
        if (!noticeShown) {
            noticeShown = true;
            title_->setTexture("res/gdpr/title_notice.webp");
            text_->setTexture("res/gdpr/content_notice.webp");
            if (left_) left_->setButton("res/gdpr/bt_yes.webp", "");
            if (right_) right_->setButton("res/gdpr/bt_no.webp", "");
        } else {
            close();
        }
        break;
    default: break;
    }
}

void GDPRPopup::quitApp(float) { lv::Director::instance().end(); }
