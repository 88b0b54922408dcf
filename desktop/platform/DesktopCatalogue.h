// Starts the cross-promotion catalogue at launch, as the phone app's own
// layer does: the catalogue's network from the platform settings, the
// maker's installed applications, then the game's own facts.
//
//   DesktopCatalogue::start(store, "de", "1.0.0");   // after the launch handler ran
//
// Settings of platform.db (all empty by default):
// - "catalogue_host": the catalogue server, "host" or "host:port"; the index
//   is https://<host>/moregame/main.json. Empty: the catalogue is never
//   ready and the game always goes to the main menu.
// - "catalogue_http_host": a loopback "127.0.0.1:port" that may be spoken to
//   over plain http (tests); anything else is https only.
// - "catalogue_ca_file": a PEM file of certificate authorities to trust
//   instead of the system's (a local test server's own authority).
// - "installed_packages": package ids separated by "|", reported as
//   installed (shown dimmed with a badge).
// scripts/serve-catalogue sets them for a sample catalogue on this machine.
#pragma once

#include <string>

#include "desktop/platform/PlatformStore.h"
#include "game/promo/MoreManager.h"

class DesktopCatalogue {
public:
    // The game's store id, the one its catalogue entries name.
    static constexpr const char* kPackage = "com.quintar.lumivale";

    static MoreNetwork networkFrom(PlatformStore& store);
    // `country` is two lower-case letters or "" when the locale has none.
    static void start(PlatformStore& store, const std::string& country, const std::string& versionName);
};
