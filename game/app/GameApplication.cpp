#include "game/app/GameApplication.h"

#include "engine/Director.h"
#include "game/app/IntroScene.h"
#include "game/consent/AgreeScene.h"
#include "game/consent/GDPRScene.h"
#include "game/consent/GdprManager.h"
#include "game/menus/MainLayer.h"
#include "game/platform/JNIManager.h"
#include "game/platform/MatchStart.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "game/ui/Fullscreen.h"

namespace {
GameApplication* g_app = nullptr;
}  // namespace

GameApplication* GameApplication::enter() {
    // Deleting null does nothing, so the first call needs no check. A pointer kept from an earlier
    // enter() dangles after this.
    delete g_app;
    g_app = new GameApplication();
    lv::debugLog("main", "the game library is loaded");
    return g_app;
}

void GameApplication::leave() {
    delete g_app;
    g_app = nullptr;
}

GameApplication* GameApplication::current() { return g_app; }

void GameApplication::onBeforeSurfaceCreated() {
    lv::SurfaceAttributes a;
    a.red = a.green = a.blue = a.alpha = 8;
    // No pass tests depth or stencil: buffers for them would only be
    // allocated and cleared for nothing.
    a.depth = 0;
    a.stencil = 0;
    a.multisamples = 0;
    setSurfaceAttributes(a);
}

bool GameApplication::onLaunched() {
    if (!hasView() && !createView(kViewName)) return false;
    lv::Director& d = lv::Director::instance();
    d.setFrameInterval(kFrameInterval);
    // A desktop window takes any shape: the layout keeps its proportions and
    // the backgrounds fill the rest.
    d.setDesignResolution({kDesignWidth, kDesignHeight}, lv::ResolutionPolicy::ShowAll);

    // The platform layer answers both inside the call, so the language is
    // known before the first scene is chosen.
    JNIManager::Instance()->cpp2java(JNIType::COUNTRY);
    JNIManager::Instance()->cpp2java(JNIType::LANGUAGE);

    GameManager::getInstance()->makeRandomMapLevel();
    PlayerInfo* player = PlayerInfo::getInstance();
    player->load();
    Fullscreen::applyStored();
    GdprManager* gdpr = GdprManager::getInstance();
    gdpr->checkGdprOn();

    // A match the platform layer starts is switched to on the frame after
    // its call, never inside it.
    MatchStart::setHandler([] { MainLayer::callback_startMulti(0); });
    d.getScheduler().scheduleUpdate([](float) { MatchStart::runPending(); }, this);

    lv::Scene* first = nullptr;
    if (GameManager::getInstance()->isKorLan() && !player->isUseAgree())
        first = AgreeScene::createScene();
    else if (gdpr->showConsent)
        first = GDPRScene::createScene();
    else
        first = IntroScene::createScene();
    d.runWithScene(first);
    return true;
}

void GameApplication::onEnterBackground() { lv::Director::instance().stopAnimation(); }

void GameApplication::onEnterForeground() {
    // Stopping first makes the restart clean even when the loop was never
    // stopped.
    lv::Director& d = lv::Director::instance();
    d.stopAnimation();
    d.startAnimation();
}

void GameApplication::onScreenSizeChanged(int width, int height) {
    if (width < 1 || height < 1) return;
    if (!hasView()) return;
    lv::Director& d = lv::Director::instance();
    const lv::Size frame = d.getFrameSize();
    if (frame.width == float(width) && frame.height == float(height)) return;
    d.setFrameSize(float(width), float(height));
    lv::ResolutionPolicy policy = d.getResolutionPolicy();
    if (policy == lv::ResolutionPolicy::Unknown) policy = lv::ResolutionPolicy::ShowAll;
    d.setDesignResolution({kDesignWidth, kDesignHeight}, policy);
}
