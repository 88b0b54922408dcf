#include "game/promo/MoreManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/Renderer.h"
#include "game/app/GameRandom.h"
#include "game/promo/MoreCatalogue.h"
#include "game/promo/PictureProbe.h"
#include "game/promo/Sha256.h"

namespace {

MoreManager* g_instance = nullptr;

// Lives outside the instance, so the settings survive closeInstance and can be set before the
// first getInstance.
MoreNetwork& currentNetwork() {
    static MoreNetwork network;
    return network;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The host and port of an address after its scheme.
std::string authorityOf(const std::string& url, size_t from) {
    // The port stays in the result, and so does a user part before "@", so a comparison with it
    // covers the whole authority.
    size_t end = url.find_first_of("/?#", from);
    return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool isLoopbackHost(const std::string& hostPort) {
    // The bracketed IPv6 form goes first, because cutting at the first ':' below would split it.
    if (hostPort == "[::1]" || hostPort.rfind("[::1]:", 0) == 0) return true;
    const std::string host = hostPort.substr(0, hostPort.find(':'));
    if (MoreCatalogue::iequals(host, "localhost")) return true;
    // 127.x.y.z, written as four decimal parts.
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 1, digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

// Only a regular file is read: a FIFO put in the cache would hold the game.
bool fileBytes(const std::string& path, std::string& out) {
    auto bytes = lv::Files::readRegularFile(path, MoreManager::kMaxPictureBytes);
    if (!bytes) return false;
    out.assign(bytes->begin(), bytes->end());
    return true;
}

// A cached picture's name: the SHA-256 of its address in hex, then ".png"
// or ".webp". Nothing else in the folder is the cache's to remove.
bool isCacheName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot != 64) return false;
    for (size_t i = 0; i < dot; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    const std::string ext = name.substr(dot);
    return ext == ".png" || ext == ".webp";
}

struct CachedFile {
    std::string path;
    long long bytes;
    struct timespec used;
};

std::vector<CachedFile> cachedFiles(const std::string& dir) {
    std::vector<CachedFile> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isCacheName(name)) continue;
        struct stat st {};
        const std::string path = dir + name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        out.push_back({path, static_cast<long long>(st.st_size), st.st_mtim});
    }
    ::closedir(d);
    return out;
}

}  // namespace

MoreManager* MoreManager::getInstance() {
    if (!g_instance) g_instance = new MoreManager();
    return g_instance;
}

// Clearing the pointer makes the next getInstance build a new manager with fresh state.
void MoreManager::closeInstance() {
    if (!g_instance) return;
    g_instance->release();
    g_instance = nullptr;
}

// The callbacks of running requests hold `this`, so they are cancelled before the object goes.
MoreManager::~MoreManager() { dropRequests(); }

void MoreManager::setNetwork(const MoreNetwork& network) { currentNetwork() = network; }

const MoreNetwork& MoreManager::network() { return currentNetwork(); }

std::vector<std::string> MoreManager::parse(const std::string& text, char separator) {
    return MoreCatalogue::parse(text, separator);
}

bool MoreManager::iequals(const std::string& a, const std::string& b) { return MoreCatalogue::iequals(a, b); }

bool MoreManager::is_exist_file(const std::string& path) {
    // Looked at, not opened: a FIFO or a device is no cached picture.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// The list is read only when package_install_check opens the catalogue, so a package added later
// is not marked until another setup. connect_cdn keeps the list.
void MoreManager::addInstalledPackage(const std::string& package) { installedPackages.push_back(package); }

// Any https host will do. Plain http is accepted only for the configured host, port included, and
// only when that is a loopback address: with "localhost:8080" configured, "localhost:81" is
// refused.
bool MoreManager::isAllowedAddress(const std::string& url) const {
    if (startsWithNoCase(url, "https://")) return !authorityOf(url, 8).empty();
    if (!startsWithNoCase(url, "http://")) return false;
    const std::string& plain = network().plainHttpHost;
    return !plain.empty() && isLoopbackHost(plain) && iequals(authorityOf(url, 7), plain);
}

std::string MoreManager::cacheDir() const { return lv::Files::instance().cacheDir() + kCacheFolder; }

std::set<std::string> MoreManager::picturesInUse() const {
    std::set<std::string> used;
    const std::string dir = cacheDir();
    for (const auto& [flag, picture] : extraImages)
        if (!picture.empty()) used.insert(flag == 1 ? picture : cachePath(picture));
    for (const _IconInfo& icon : icons)
        if (!icon.picture.empty())
            used.insert(icon.picture.rfind(dir, 0) == 0 ? icon.picture : cachePath(icon.picture));
    return used;
}

void MoreManager::trimCache(bool dropUnused) {
    const std::set<std::string> used = picturesInUse();
    std::vector<CachedFile> files = cachedFiles(cacheDir());
    long long total = 0;
    std::vector<CachedFile> kept;
    for (CachedFile& f : files) {
        // Pictures the catalogue no longer names go at its next fetch.
        if (dropUnused && !used.count(f.path)) {
            removeCached(f.path);
            continue;
        }
        total += f.bytes;
        kept.push_back(std::move(f));
    }
    // Over the budget, the pictures used longest ago go first; those of the
    // catalogue being shown stay.
    std::sort(kept.begin(), kept.end(), [](const CachedFile& a, const CachedFile& b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
    });
    for (const CachedFile& f : kept) {
        if (total <= static_cast<long long>(network().cacheBudgetBytes)) break;
        if (used.count(f.path)) continue;
        removeCached(f.path);
        total -= f.bytes;
    }
}

void MoreManager::removeOldCache() {
    // Earlier versions kept the pictures in the data folder: they are only
    // a cache, and go.
    const std::string old = lv::Files::instance().writableDir() + kCacheFolder;
    if (old == cacheDir()) return;
    for (const CachedFile& f : cachedFiles(old)) std::remove(f.path.c_str());
    ::rmdir(old.c_str());
}

// Hashing gives every address a flat file name without separators, which removeCached relies on.
// `url` is the full address with its extension; without it the same picture would get another
// name.
std::string MoreManager::cachePath(const std::string& url) const {
    return cacheDir() + Sha256::hex(url) + imageExtension;
}

// Finished fetches stay in the map too, which is why an address is asked for at most once per
// setup.
void MoreManager::dropRequests() {
    for (const auto& [url, id] : fetches_) lv::Http::instance().cancel(id);
    fetches_.clear();
}

void MoreManager::connect_cdn(int osType, int imgType, int screenType, const std::string& package,
                              const std::string& country, const std::string& unused, int disable) {
    // Whatever the last setup still waits for belongs to it alone.
    dropRequests();
    ++setup_;
    fetchesStarted_ = 0;
    os = osType == QUIN_OS::IOS ? QUIN_OS::IOS : QUIN_OS::AOS;
    imageType = imgType == QUIN_IMGTYPE::PNG ? QUIN_IMGTYPE::PNG : QUIN_IMGTYPE::WEBP;
    imageExtension = imageType == QUIN_IMGTYPE::PNG ? ".png" : ".webp";
    screen = screenType != 0 ? QUIN_SCREEN::COL : QUIN_SCREEN::ROW;
    ownPackage = package;
    countryCode = country;
    autoShowDisabled = disable == 1;
    showRate = 10;
    catalogueReady = false;
    firstQueryPending = true;
    iconsReady = 0;
    extrasReady = 0;
    icons.clear();
    for (auto& slot : extraImages) slot = {0, ""};
    // Kept within its budget even when no catalogue arrives in this run.
    removeOldCache();
    trimCache(false);

    const MoreNetwork& net = network();
    if (net.host.empty()) return;
    const bool plain = iequals(net.host, net.plainHttpHost) && isLoopbackHost(net.host);
    fetchJson((plain ? "http://" : "https://") + net.host + kIndexPath, &MoreManager::setMoreJson_main);
}

// `use` is the member that takes the body, which lets the index and the category catalogue share
// this path. A failed request or a status other than 200 is dropped without a retry, so the chain
// ends there.
void MoreManager::fetchJson(const std::string& url, void (MoreManager::*use)(const std::string&)) {
    if (!isAllowedAddress(url) || fetches_.count(url)) return;
    const MoreNetwork& net = network();
    lv::HttpRequest r;
    r.url = url;
    r.maxBodyBytes = MoreCatalogue::kMaxBodyBytes;
    r.connectTimeoutMs = net.connectTimeoutMs;
    r.timeoutMs = net.timeoutMs;
    r.caFile = net.caFile;
    // A plain-http answer may not send the client anywhere but where it asked.
    if (startsWithNoCase(url, "http://")) r.maxRedirects = 0;
    const unsigned setup = setup_;
    ++fetchesStarted_;
    fetches_[url] = lv::Http::instance().get(r, [this, setup, use](const lv::HttpResponse& a) {
        if (setup != setup_) return;
        if (a.failure == lv::HttpResponse::Failure::None && a.status == 200) (this->*use)(a.body);
    });
}

// Works like fetchJson, but hands the address on with the body so that pictureArrived can find who
// waits for it. Icons sharing one picture share one request.
void MoreManager::fetchPicture(const std::string& url) {
    if (!isAllowedAddress(url) || fetches_.count(url)) return;
    const MoreNetwork& net = network();
    lv::HttpRequest r;
    r.url = url;
    r.maxBodyBytes = kMaxPictureBytes;
    r.connectTimeoutMs = net.connectTimeoutMs;
    r.timeoutMs = net.timeoutMs;
    r.caFile = net.caFile;
    if (startsWithNoCase(url, "http://")) r.maxRedirects = 0;
    const unsigned setup = setup_;
    ++fetchesStarted_;
    fetches_[url] = lv::Http::instance().get(r, [this, setup, url](const lv::HttpResponse& a) {
        if (setup != setup_) return;
        if (a.failure == lv::HttpResponse::Failure::None && a.status == 200) pictureArrived(url, a.body);
    });
}

void MoreManager::setMoreJson_main(const std::string& body) {
    std::string address;
    if (MoreCatalogue::categoryAddress(body, ownPackage, address)) connect_cdn_new(address);
}

void MoreManager::connect_cdn_new(const std::string& address) { fetchJson(address, &MoreManager::setMoreJson); }

void MoreManager::setMoreJson(const std::string& body) {
    MoreCatalogue::Catalogue c;
    if (!MoreCatalogue::parseCatalogue(body, os == QUIN_OS::IOS ? MoreCatalogue::Os::Ios : MoreCatalogue::Os::Android,
                                       screen == QUIN_SCREEN::COL, c))
        return;
    if (MoreCatalogue::isDenied(c, ownPackage)) return;
    showRate = static_cast<int16_t>(c.rate);
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string& address = c.images[slot];
        if (address.empty() || address == "empty" || !isAllowedAddress(address + imageExtension)) return;
        extraImages[slot] = {0, address};
        setEtcProc(slot);
    }
    for (const MoreCatalogue::Entry& e : c.entries) {
        if (!MoreCatalogue::keepEntry(e, ownPackage, countryCode)) continue;
        const std::string address = e.picture + imageExtension;
        // An icon that may not be fetched could never become ready.
        if (!isAllowedAddress(address)) continue;
        _IconInfo icon;
        icon.package = e.package;
        const std::string local = cachePath(address);
        if (is_exist_file(local)) {
            icon.state = 1;
            icon.picture = local;
        } else {
            icon.picture = address;
        }
        icons.push_back(icon);
    }
    // The catalogue arrived whole: what it no longer names is dropped, what
    // it names again counts as used now.
    trimCache(true);
    for (const std::string& path : picturesInUse()) ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    for (const _IconInfo& icon : icons) {
        if (icon.state == 1)
            ++iconsReady;
        else
            fetchPicture(icon.picture);
    }
    package_install_check();
}

// Flag 0 means the slot holds an address, 1 a local path. A cached file only has to exist here;
// whether it decodes is tested in package_install_check.
void MoreManager::setEtcProc(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    auto& [flag, picture] = extraImages[slot];
    picture += imageExtension;
    const std::string local = cachePath(picture);
    if (is_exist_file(local)) {
        ++extrasReady;
        picture = local;
        flag = 1;
        if (extrasReady == kSlots) package_install_check();
    } else {
        fetchPicture(picture);
    }
}

// The dimensions are probed from the bytes first, so a picture with a side over kMaxPictureSide is
// refused before the texture cache decodes it.
bool MoreManager::pictureLoads(const std::string& path) {
    std::string bytes;
    PictureProbe::Size size;
    if (!fileBytes(path, bytes) || !PictureProbe::read(bytes, size) || size.width > kMaxPictureSide ||
        size.height > kMaxPictureSide)
        return false;
    // A file replaced since it was last decoded must be decoded again.
    lv::TextureCache::instance().remove(path);
    return lv::TextureCache::instance().get(path) != nullptr;
}

// Drops the decoded texture together with the file, so neither is used again; an address or an
// empty string is ignored.
void MoreManager::removeCached(const std::string& path) {
    const std::string dir = cacheDir();
    // Only a file of the cache itself, never anything a longer name reaches.
    if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0 ||
        path.find('/', dir.size()) != std::string::npos)
        return;
    lv::TextureCache::instance().remove(path);
    std::remove(path.c_str());
}

void MoreManager::pictureArrived(const std::string& url, const std::string& body) {
    PictureProbe::Size size;
    if (!PictureProbe::read(body, size) || size.width > kMaxPictureSide || size.height > kMaxPictureSide) return;
    const std::string dir = cacheDir();
    ::mkdir(dir.c_str(), 0700);
    if (struct stat st{}; ::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    const std::string path = cachePath(url);
    if (!lv::Files::writeAtomic(path, body.data(), body.size())) return;
    trimCache(false);
    if (!pictureLoads(path)) {
        removeCached(path);
        return;
    }
    bool changed = false;
    for (auto& [flag, picture] : extraImages) {
        if (flag == 0 && picture == url) {
            flag = 1;
            picture = path;
            ++extrasReady;
            changed = true;
        }
    }
    for (_IconInfo& icon : icons) {
        if (icon.state == 0 && icon.picture == url) {
            icon.state = 1;
            icon.picture = path;
            ++iconsReady;
            changed = true;
        }
    }
    if (changed) package_install_check();
}

// The gate to catalogueReady: every extra slot, at least kIcons icons and no icon still
// outstanding. One picture that fails to load keeps the catalogue closed for this setup; its file
// is removed, so the next connect_cdn fetches it again.
void MoreManager::package_install_check() {
    if (extrasReady != kSlots || iconsReady <= kIcons - 1 || iconsReady != static_cast<int>(icons.size())) return;
    for (auto& [flag, picture] : extraImages) {
        if (!pictureLoads(picture)) {
            removeCached(picture);
            flag = 0;
            picture.clear();
            return;
        }
    }
    // From here on state changes its meaning: 1 marks an application that is already installed.
    // The pictures are all local paths by now, so the old meaning is no longer needed.
    for (_IconInfo& icon : icons) icon.state = 0;
    for (_IconInfo& icon : icons) {
        if (!pictureLoads(icon.picture)) {
            removeCached(icon.picture);
            icon.picture.clear();
            return;
        }
    }
    for (const auto& slot : extraImages)
        if (slot.first != 1) return;
    for (_IconInfo& icon : icons)
        for (const std::string& installed : installedPackages)
            if (iequals(icon.package, installed)) icon.state = 1;
    catalogueReady = true;
}

bool MoreManager::isMoreViewOk() {
    if (firstQueryPending) {
        firstQueryPending = false;
        if (autoShowDisabled || !catalogueReady) return false;
        GameRandom::reseed();
        return lrand48() % 100 < showRate;
    }
    return catalogueReady;
}

bool MoreManager::getIconlist(_IconInfo out[kIcons], _MoreEtcImgInfo& extras) {
    if (!catalogueReady) return false;
    for (int i = 0; i < kSlots; ++i) extras.paths[i] = extraImages[i].second;
    GameRandom::reseed();
    std::vector<size_t> left(icons.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = i;
    for (int i = 0; i < kIcons && !left.empty(); ++i) {
        const size_t pick = static_cast<size_t>(lrand48()) % left.size();
        out[i] = icons[left[pick]];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return true;
}

extern "C" {

void Java_com_quintar_util_MoreManager_NativeMoreSet(void*, void*, const char* osKey, const char* imageType,
                                                     const char* country, const char* package, const char* unused,
                                                     int screen, int disable) {
    if (!osKey || !imageType || !country || !package || !unused) return;
    const std::string key = osKey, type = imageType;
    int os = 0, image = 0;
    if (key == "AOS_PACKAGE")
        os = QUIN_OS::AOS;
    else if (key == "iOS_APPID")
        os = QUIN_OS::IOS;
    else
        return;
    if (type == "webp")
        image = QUIN_IMGTYPE::WEBP;
    else if (type == "png")
        image = QUIN_IMGTYPE::PNG;
    else
        return;
    MoreManager::getInstance()->connect_cdn(os, image, screen, package, country, unused, disable);
}

void Java_com_quintar_util_MoreManager_NativeInstallPackage(void*, void*, const char* package) {
    if (package) MoreManager::getInstance()->addInstalledPackage(package);
}

}  // extern "C"
