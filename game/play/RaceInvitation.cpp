#include "game/play/RaceInvitation.h"

#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/app/PendingScenes.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/SoundManager.h"
#include "game/ui/StringUtil.h"

bool RaceInvitation::showIfInvited(lv::Node* parent) {
    GameManager* gm = GameManager::getInstance();
    if (!parent || !gm->isInvited()) return false;
    gm->setInvited(false);
    if (parent->getChildByTag(kTag)) return false;
    RaceInvitation* popup = create();
    if (!popup) return false;
    parent->addChild(popup, 200, kTag);
    return true;
}

void RaceInvitation::checkRunningScene() {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    if (!scene) return;
    // The play scene checks itself. The logo scene goes on its own after a
    // few seconds and the terms and consent must be answered first: the
    // invitation waits for the next screen rather than vanish with them.
    const std::string& name = scene->getName();
    if (name.empty() || name == "GameScene" || name == PendingScenes::kAgreeScene ||
        name == PendingScenes::kConsentScene)
        return;
    showIfInvited(scene);
}

RaceInvitation* RaceInvitation::create() {
    auto* p = new RaceInvitation();
    if (p->init()) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool RaceInvitation::init() {
    if (!SBPopup::init()) return false;
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_CHOICE_SHOWN);
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_POPUP);
    auto* dim = lv::Sprite::createSolid({480, 800}, {0, 0, 0});
    dim->setOpacity(150);
    dim->setPosition(240, 400);
    addChild(dim, 0);
    auto* panel = lv::Sprite::createSolid({392, 253}, {250, 244, 228});
    panel->setPosition(240, 400);
    addChild(panel, 1);

    const std::string who = GameManager::getInstance()->getEnemyName();
    auto* name = lv::Label::createWithSystemFont(who, "", 26);
    if (name) {
        name->setColor({60, 45, 30});
        name->setPosition(240, 480);
        addChild(name, 2);
    }
    auto* question = lv::Label::createWithSystemFont(StringUtil::Instance()->getText("INVITED_FRIEND"), "", 20,
                                                     {340, 0}, lv::TextHAlign::Center);
    if (question) {
        question->setColor({60, 45, 30});
        question->setPosition(240, 420);
        addChild(question, 2);
    }
    if (auto* yes = Button::create("popup/en/yes.png", [this](Button* b) { callback_btn(b, kTagYes); })) {
        yes->setPosition(160, 330);
        addChild(yes, 2);
        addButton(yes);
    }
    if (auto* no = Button::create("popup/en/no.png", [this](Button* b) { callback_btn(b, kTagNo); })) {
        no->setPosition(320, 330);
        addChild(no, 2);
        addButton(no);
    }
    return true;
}

void RaceInvitation::accept() {
    GameManager* gm = GameManager::getInstance();
    // A plain race unless the platform layer says the match is dark (119).
    gm->setGameMode(GameMode::Stage);
    gm->setNetWork(true);
    gm->makeRandomMapLevel();
    JNIManager* jni = JNIManager::Instance();
    jni->cpp2java(PlayerInfo::getInstance()->isUseDarkMode() ? JNIType::MATCH_DARK : JNIType::MATCH_PLAIN);
    jni->cpp2java(JNIType::ACCEPT_INVITATION);
}

void RaceInvitation::callback_btn(Button*, TAG_BTN tag) {
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_CHOICE_GONE);
    if (tag == kTagYes) accept();
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
    removeFromParent();
}
