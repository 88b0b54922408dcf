#include "game/menus/Destinations.h"

#include "game/platform/JNIManager.h"
#include "game/promo/MoreManager.h"

namespace Destinations {

bool canRate() { return JNIManager::Instance()->hasDestination(JNIType::STORE_PAGE); }

bool hasMakerPage() { return JNIManager::Instance()->hasDestination(JNIType::MAKER_APPS); }

bool hasSocialPage() { return JNIManager::Instance()->hasDestination(JNIType::SOCIAL_PAGE); }

bool hasVideoPage() { return JNIManager::Instance()->hasDestination(JNIType::VIDEO_CHANNEL); }

bool hasMoreGames() { return MoreManager::getInstance()->catalogueReady || hasMakerPage(); }

}  // namespace Destinations
