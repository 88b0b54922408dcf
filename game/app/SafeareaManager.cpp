#include "game/app/SafeareaManager.h"

SafeareaManager* SafeareaManager::getInstance() {
    // Never destroyed: scenes may still ask for the scales while the process ends.
    static SafeareaManager* instance = new SafeareaManager();
    return instance;
}

void SafeareaManager::fitBackground(lv::Sprite* background) const {
    if (!background) return;
    background->setScale(bgScale_.x, bgScale_.y);
    background->setExtendsToWindow(true);
}
