/*
 * Keeps the consent state in two places: the persistent settings and the public flags of one
 * shared instance. init() takes the country from the platform layer and sets the flags from it, so
 * checkGdprOn() can decide at launch without asking the platform again. The setAgree(),
 * setDisAgree() and setNoEu() methods each write both stored values and then bring gdprApplies in
 * line.
 */
#include "game/consent/GdprManager.h"

#include <cctype>

#include "engine/Settings.h"
#include "game/platform/PlatformLayer.h"

namespace {

GdprManager* g_instance = nullptr;

constexpr const char* kKeyCountry = "GDPR_COUNTRY";
constexpr const char* kKeyAgree = "GDPR_AGREE";
constexpr const char* kKeyCheckOn = "GDPR_CHECK_ON";

// The cast is needed because std::tolower is undefined for negative char values other than EOF.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::string gdpr_getDeviceCountry() {
    PlatformLayer* layer = platformLayer();
    return layer ? layer->gdpr_getCountry() : std::string();
}

void gdpr_openUrl(const std::string& url) {
    if (PlatformLayer* layer = platformLayer()) layer->gdpr_openUrl(url);
}

GdprManager* GdprManager::getInstance() {
    if (!g_instance) {
        g_instance = new GdprManager();
        g_instance->init();
    }
    return g_instance;
}

void GdprManager::purgeGdprManager() {
    if (!g_instance) return;
    g_instance->release();
    g_instance = nullptr;
}

bool GdprManager::init() {
    const std::string device = gdpr_getDeviceCountry();
    // This replaces the stored country even when the device reports none. It must come before
    // isEuCountry(), which reads the stored value back.
    setCountry(device);
    gdprApplies = getGdprAgree();
    euCountry = isEuCountry();
    countryUnknown = device.empty() || iequals(device, "null");
    showConsent = false;
    return true;
}

bool GdprManager::checkGdprOn() {
    if (!getGdprCheckOn()) return false;
    if (!countryUnknown && euCountry) {
        gdprApplies = true;
        showConsent = true;
        return true;
    }
    // Without a country nothing is known yet: ask again at the next start
    // rather than deciding for good that consent is not needed.
    if (countryUnknown) {
        gdprApplies = getGdprAgree();
        return false;
    }
    // A known country outside the list settles the matter: the check goes off, and later starts
    // return at the first test even if the country has changed.
    setNoEu();
    return false;
}

std::string GdprManager::getCountry() { return lv::Settings::instance().getString(kKeyCountry, ""); }

void GdprManager::setCountry(const std::string& country) {
    auto& s = lv::Settings::instance();
    s.setString(kKeyCountry, country);
    s.flush();
}

bool GdprManager::getGdprAgree() { return lv::Settings::instance().getBool(kKeyAgree, false); }

void GdprManager::setGdprAgree(bool agree) {
    auto& s = lv::Settings::instance();
    s.setBool(kKeyAgree, agree);
    s.flush();
}

bool GdprManager::getGdprCheckOn() { return lv::Settings::instance().getBool(kKeyCheckOn, true); }

void GdprManager::setGdprCheckOn(bool on) {
    auto& s = lv::Settings::instance();
    s.setBool(kKeyCheckOn, on);
    s.flush();
}

bool GdprManager::isEuCountry() {
    const std::string country = getCountry();
    // Longer codes match by their first two letters, so "gbr" gives "gb" and matches "GB"; a
    // single letter matches nothing.
    if (country.size() < 2) return false;
    const std::string prefix = country.substr(0, 2);
    for (const char* code : kCountries)
        if (iequals(prefix, code)) return true;
    return false;
}

bool GdprManager::iequals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

void GdprManager::setAgree() {
    // The answer is written before the check is switched off, so an end between the two writes
    // leads to a repeated question, not a lost answer.
    setGdprAgree(true);
    setGdprCheckOn(false);
    gdprApplies = true;
}

void GdprManager::setDisAgree() {
    setGdprAgree(false);
    setGdprCheckOn(true);
    gdprApplies = false;
}

void GdprManager::setNoEu() {
    setGdprAgree(false);
    setGdprCheckOn(false);
    gdprApplies = false;
}

std::string GdprManager::detailsUrl() {
    const std::string host = lv::Settings::instance().getString("GDPR_DETAILS_HOST", kDetailsHost);
    return "https://" + host + kDetailsPath;
}

void GdprManager::goDetailView() { gdpr_openUrl(detailsUrl()); }
