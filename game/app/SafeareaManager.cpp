#include "game/app/SafeareaManager.h"

SafeareaManager* SafeareaManager::getInstance() {
    // Never destroyed: scenes may still ask for the scales while the process ends.
    static SafeareaManager* instance = new SafeareaManager();
    return instance;
}
