#include "game/app/PendingScenes.h"

#include <functional>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/MenuKit.h"
#include "game/platform/JNIManager.h"
#include "game/ui/FocusNavigator.h"
#include "game/ui/SoundManager.h"
#include "game/ui/StringUtil.h"

namespace {

bool g_consentPending = false;
bool g_showConsent = false;
bool g_gdprApplies = false;
bool g_moreViewOk = false;

// A scene with the screen's name on a dark board, built like every screen of
// the game: one layer, scaled by the screen scale.
lv::Scene* placeholder(const char* name) {
    auto* scene = lv::Scene::create();
    scene->setName(name);
    auto* layer = lv::Layer::create();
    lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
    layer->setScale(s.x, s.y);
    scene->addChild(layer);

    auto* board = lv::Sprite::createSolid({480, 800}, {40, 48, 64});
    board->setPosition(240, 400);
    layer->addChild(board);

    auto* label = lv::Label::createWithSystemFont(name, "", 36);
    label->setPosition(240, 400);
    layer->addChild(label, 1);
    return scene;
}

// The smallest yes/no (or OK) popup that lets the main menu's buttons be
// followed to their end.
class StandInPopup : public lv::Layer {
public:
    static StandInPopup* create(const char* textKey, bool question, std::function<void()> yes) {
        auto* p = new StandInPopup();
        p->init();
        p->autorelease();
        p->yes_ = std::move(yes);
        p->addChild(lv::Menu::create({MenuKit::backdrop(nullptr)}), 0);
        // A question stands low on the screen, an alert in its middle.
        auto* board = MenuKit::panel(question ? lv::Size{460, 370} : lv::Size{400, 370});
        board->setPosition(0, question ? -200 : 0);
        p->addChild(lv::Menu::create({board}), 1);
        const char* text = textKey ? StringUtil::Instance()->getText(textKey) : "";
        auto* label = lv::Label::createWithSystemFont(text ? text : "Load fail", "", 24, {380, 200},
                                                      lv::TextHAlign::Center, lv::TextVAlign::Center);
        label->setColor(lv::Color3B::black());
        label->setPosition(240, question ? 250 : 440);
        p->addChild(label, 2);
        auto* menu = lv::Menu::create();
        menu->setPosition(0, 0);
        auto* ok = MenuKit::grayItem(MenuKit::localized(question ? "popup/%s/yes.png" : "popup/%s/ok.png"), [p](lv::MenuItem*) {
            SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
            lv::RefPtr<lv::Node> keep(p);
            if (p->yes_) p->yes_();
            p->removeFromParent();
        });
        ok->setPosition(240 + (question ? 80 : 0), question ? 80 : 270);
        menu->addItem(ok);
        if (question) {
            auto* no = MenuKit::grayItem(MenuKit::localized("popup/%s/no.png"), [p](lv::MenuItem*) {
                SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
                p->removeFromParent();
            });
            no->setPosition(160, 80);
            menu->addItem(no);
        }
        p->addChild(menu, 2);
        return p;
    }
    void onEnter() override {
        lv::Layer::onEnter();
        keys_ = makeKeyboardListener();
        lv::Director::instance().getEventDispatcher().addFixedListener(keys_.get(), -1, this);
        focus_.attach();
    }
    void onExit() override {
        focus_.detach();
        lv::Director::instance().getEventDispatcher().removeListener(keys_.get());
        lv::Layer::onExit();
    }
    void onKeyPressed(lv::KeyCode key, lv::Event* e) override {
        e->stopPropagation();
        focus_.keyPressed(key);
    }
    void onKeyReleased(lv::KeyCode key, lv::Event* e) override {
        e->stopPropagation();
        if (!focus_.keyReleased(key) && key == lv::KeyCode::Back) removeFromParent();
    }

private:
    std::function<void()> yes_;
    lv::RefPtr<lv::KeyboardListener> keys_;
    FocusNavigator focus_{this};
};

}  // namespace

namespace PendingScenes {

lv::Scene* agreeScene() { return placeholder(kAgreeScene); }
lv::Scene* consentScene() { return placeholder(kConsentScene); }
lv::Scene* moreScene() { return placeholder(kMoreScene); }
lv::Scene* stageScene() { return placeholder(kStageScene); }
lv::Scene* darkStageScene() { return placeholder(kDarkStageScene); }
lv::Scene* gameScene() { return placeholder(kGameScene); }

lv::Node* choicePopup(int kind) {
    if (kind == kChoiceQuit)
        return StandInPopup::create("QUIT_APPLICATION", true, [] { lv::Director::instance().end(); });
    if (kind == kChoiceInvitation)
        return StandInPopup::create("INVITED_FRIEND", true,
                                    [] { JNIManager::Instance()->cpp2java(JNIType::ACCEPT_INVITATION); });
    return nullptr;
}

lv::Node* alertPopup(int kind) {
    if (kind != kAlertDarkLocked) return nullptr;
    SoundManager::Instance()->playSound(SOUND_LIST::WARNING_POPUP);
    auto* popup = StandInPopup::create(nullptr, false, nullptr);
    auto* picture = lv::Sprite::create("mainmenu/darkmode_unlock000.png");
    picture->setPosition(240, 410);
    popup->addChild(picture, 2);
    return popup;
}

bool checkGdprOn() {
    g_showConsent = g_consentPending;
    return g_showConsent;
}
bool showConsent() { return g_showConsent; }
bool gdprApplies() { return g_gdprApplies; }
lv::Node* consentPopup() { return nullptr; }
bool isMoreViewOk() { return g_moreViewOk; }

void setConsentPending(bool pending) { g_consentPending = pending; }
void setGdprApplies(bool applies) { g_gdprApplies = applies; }
void setMoreViewOk(bool ok) { g_moreViewOk = ok; }

}  // namespace PendingScenes
