// The cross-promotion catalogue: downloads the index and this application's
// category catalogue, keeps the entries meant for the player's country,
// caches their pictures and declares the catalogue ready once every picture
// is stored and decodes.
//
//   MoreNetwork net;
//   net.host = "cdn.example.org";                   // "" = no catalogue at all
//   MoreManager::setNetwork(net);                   // before the platform layer starts it
//   Java_com_quintar_util_MoreManager_NativeMoreSet(nullptr, nullptr, "AOS_PACKAGE", "webp",
//                                                   "de", "com.quintar.lumivale", "", 1, 0);
//   ... frames: the engine's HTTP client answers ...
//   if (MoreManager::getInstance()->isMoreViewOk()) replaceScene(MoreScene::createScene());
//
// The index is "https://<host>/moregame/main.json". Every address, the
// index's and those the network hands out, must be https (certificates
// verified against the system's authorities or net.caFile); plain http is
// spoken only to net.plainHttpHost, and only when that is a loopback host.
// Only status 200 counts. JSON bodies over 256 KB, pictures over 2 MB or
// 1024 pixels a side and catalogues of more than 100 entries are refused.
//
// Pictures are cached in "<cache folder>/catalogue/" (lv::Files::cacheDir(),
// $XDG_CACHE_HOME/lumivale/), each named by the SHA-256 of its address plus
// the image extension; written to a temporary file and renamed, and counted
// only once they decode. The cache keeps to a budget (32 MB unless the
// network settings say otherwise) at each setup and each stored picture,
// dropping the pictures used longest ago (never those of the catalogue being
// set up), and each fetched catalogue drops the pictures it no longer names.
// Only regular files are read from it, and pictures of an earlier version in
// the data folder are removed. Each address is
// fetched once per setup and counted once; a new setup drops every answer
// of the one before.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace QUIN_OS {
enum Type { AOS = 0, IOS = 1 };
}
namespace QUIN_IMGTYPE {
enum Type { WEBP = 0, PNG = 1 };
}
namespace QUIN_SCREEN {
enum Type { ROW = 0, COL = 1 };
}

struct _IconInfo {
    int state = 0;        // loading: 1 = stored; after the check: 1 = installed
    std::string picture;  // the address, later the local path
    std::string package;
};

struct _MoreEtcImgInfo {
    // background, got-it badge, icon back, more, start, close
    std::array<std::string, 6> paths;
};

struct MoreNetwork {
    std::string host;           // "cdn.example.org" or "127.0.0.1:8443"
    std::string plainHttpHost;  // a loopback "127.0.0.1:8080" that may be asked over http
    std::string caFile;         // authorities to trust instead of the system's
    long connectTimeoutMs = 10000;
    long timeoutMs = 30000;
    // The most the picture cache keeps (see above).
    size_t cacheBudgetBytes = 32u << 20;
};

class MoreManager : public lv::Ref {
public:
    static constexpr int kIcons = 12;
    static constexpr int kSlots = 6;
    static constexpr size_t kMaxPictureBytes = 2 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 1024;
    static constexpr const char* kIndexPath = "/moregame/main.json";
    static constexpr const char* kCacheFolder = "catalogue/";

    static MoreManager* getInstance();
    // Releases the instance and drops its open requests.
    static void closeInstance();

    static void setNetwork(const MoreNetwork& network);
    static const MoreNetwork& network();

    void connect_cdn(int os, int imageType, int screen, const std::string& package, const std::string& country,
                     const std::string& unused, int disable);
    void setMoreJson_main(const std::string& body);
    void connect_cdn_new(const std::string& address);
    void setMoreJson(const std::string& body);
    void setEtcProc(int slot);
    void package_install_check();
    bool isMoreViewOk();
    // False when the catalogue is not ready.
    bool getIconlist(_IconInfo out[kIcons], _MoreEtcImgInfo& extras);

    void addInstalledPackage(const std::string& package);

    static std::vector<std::string> parse(const std::string& text, char separator);
    static bool iequals(const std::string& a, const std::string& b);
    static bool is_exist_file(const std::string& path);

    // Whether an address may be fetched at all.
    bool isAllowedAddress(const std::string& url) const;
    // The cache's file for an address (already carrying its extension).
    std::string cachePath(const std::string& url) const;
    std::string cacheDir() const;

    int16_t showRate = 10;
    bool catalogueReady = false;
    bool firstQueryPending = true;
    bool autoShowDisabled = false;
    int os = QUIN_OS::AOS;
    int imageType = QUIN_IMGTYPE::WEBP;
    int screen = QUIN_SCREEN::ROW;
    std::string imageExtension = ".webp";
    std::string ownPackage;
    std::string countryCode;
    int16_t iconsReady = 0;
    int16_t extrasReady = 0;
    std::vector<_IconInfo> icons;
    std::array<std::pair<int, std::string>, kSlots> extraImages;
    std::vector<std::string> installedPackages;

    // Requests started in this setup (one per address).
    int fetchesStarted() const { return fetchesStarted_; }

    ~MoreManager() override;

private:
    MoreManager() = default;
    void dropRequests();
    void fetchJson(const std::string& url, void (MoreManager::*use)(const std::string&));
    void fetchPicture(const std::string& url);
    void pictureArrived(const std::string& url, const std::string& body);
    void removeCached(const std::string& path);
    // The cache files the current setup uses or will use.
    std::set<std::string> picturesInUse() const;
    // Keeps the cache to its budget; dropUnused also removes what the
    // current catalogue does not name.
    void trimCache(bool dropUnused);
    void removeOldCache();
    bool pictureLoads(const std::string& path);

    unsigned setup_ = 0;
    int fetchesStarted_ = 0;
    std::map<std::string, unsigned> fetches_;  // address -> request id, this setup
};

extern "C" {
// The platform layer's start of the catalogue: os key "AOS_PACKAGE" or
// "iOS_APPID", image type "webp" or "png", country, own package id, a text
// the game does not read, screen (non-zero: column layout), disable (1: the
// first query never shows the catalogue). Unknown keys or missing texts do
// nothing.
void Java_com_quintar_util_MoreManager_NativeMoreSet(void* env, void* cls, const char* osKey, const char* imageType,
                                                     const char* country, const char* package, const char* unused,
                                                     int screen, int disable);
void Java_com_quintar_util_MoreManager_NativeInstallPackage(void* env, void* cls, const char* package);
}
