/*
 * Feeds the stored settings to the catalogue in a fixed order: start() sets the network before any
 * other call, then reports the installed packages one by one, and passes the game's own facts
 * last.
 */
#include "desktop/platform/DesktopCatalogue.h"

MoreNetwork DesktopCatalogue::networkFrom(PlatformStore& store) {
    MoreNetwork net;
    net.host = store.getSetting("catalogue_host");
    net.plainHttpHost = store.getSetting("catalogue_http_host");
    net.caFile = store.getSetting("catalogue_ca_file");
    return net;
}

void DesktopCatalogue::start(PlatformStore& store, const std::string& country, const std::string& versionName) {
    MoreManager::setNetwork(networkFrom(store));
    // Empty ids are skipped, so an empty setting reports no package.
    for (const std::string& id : MoreManager::parse(store.getSetting("installed_packages"), '|'))
        if (!id.empty()) Java_com_quintar_util_MoreManager_NativeInstallPackage(nullptr, nullptr, id.c_str());
    // The game is a portrait one: the catalogue's column layout, WebP pictures.
    Java_com_quintar_util_MoreManager_NativeMoreSet(nullptr, nullptr, "AOS_PACKAGE", "webp", country.c_str(), kPackage,
                                                    versionName.c_str(), 1, 0);
}
