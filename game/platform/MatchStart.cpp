#include "platform/MatchStart.h"

#include <utility>

#include "play/GameManager.h"

namespace {
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}
bool pending = false;
}  // namespace

void MatchStart::setHandler(std::function<void()> h) { handler() = std::move(h); }

void MatchStart::schedule() { pending = true; }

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
