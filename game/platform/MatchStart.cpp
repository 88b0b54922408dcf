#include "game/platform/MatchStart.h"

#include <utility>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/play/GameManager.h"

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
bool pending = false;
}  // namespace

void MatchStart::setHandler(std::function<void()> h) { handler() = std::move(h); }

void MatchStart::schedule() {
    pending = true;
    lv::Director& director = lv::Director::instance();
    // Keyed by the running scene, as the menu's own call-backs are; the
    // pending flag makes a second timer (after a scene change) harmless.
    const void* target = director.getRunningScene();
    if (!target) target = &pending;
    director.getScheduler().schedule([](float) { MatchStart::runPending(); }, target, "callback_startMulti",
                                     lv::TimerSpec::once());
}

bool MatchStart::isPending() { return pending; }

bool MatchStart::runPending() {
    if (!pending) return false;
    pending = false;
    if (handler())
        handler()();
    else
        GameManager::getInstance()->setNetWork(true);
    return true;
}
