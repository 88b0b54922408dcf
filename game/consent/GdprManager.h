// Whether a player must agree to data processing before playing, and the
// stored answer.
//
//   GdprManager* gdpr = GdprManager::getInstance();   // reads the device country
//   if (gdpr->checkGdprOn()) ... the first scene is GDPRScene ...
//   gdpr->setAgree();        // from the consent scene
//   gdpr->setDisAgree();     // from the popup; the application then ends
//
// The first getInstance() asks the platform layer for the device country and
// stores it as "GDPR_COUNTRY"; "GDPR_AGREE" and "GDPR_CHECK_ON" (default
// true) are the player's answer and whether the launch still has to ask.
// Every write is flushed at once. A device that reports no country (empty or
// "null") is asked nothing this start, but the check stays on, so a later
// start that knows the country still asks.
#pragma once

#include <string>

#include "engine/Ref.h"

class GdprManager : public lv::Ref {
public:
    // The consent countries, compared with the first two letters of the
    // stored country.
    static constexpr const char* kCountries[] = {"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR",
                                                 "GB", "GR", "HR", "HU", "IE", "IT", "LT", "LU", "LV", "MT", "NL",
                                                 "PL", "PT", "RO", "SE", "SI", "SK", "IS", "LI", "NO"};
    static constexpr const char* kDetailsPath = "/GdprServer/aosdesc.html";
    // The server of the details page, unless the store names another under
    // "GDPR_DETAILS_HOST". The page is asked for over https, not plain http:
    // it is the text the player consents to, opened in their browser, and
    // must not be readable or changeable on its way.
    static constexpr const char* kDetailsHost = "consent.lumivale.example";

    static GdprManager* getInstance();
    // Releases the instance; the next getInstance() reads the country again.
    static void purgeGdprManager();

    bool init();
    // Whether consent is pending at this launch (sets showConsent).
    bool checkGdprOn();

    std::string getCountry();
    void setCountry(const std::string& country);
    bool getGdprAgree();
    void setGdprAgree(bool agree);
    bool getGdprCheckOn();
    void setGdprCheckOn(bool on);

    bool isEuCountry();
    static bool iequals(const std::string& a, const std::string& b);

    void setAgree();
    void setDisAgree();
    void setNoEu();
    // Opens the consent details page in the player's browser.
    void goDetailView();
    std::string detailsUrl();

    bool euCountry = false;
    bool countryUnknown = false;
    bool gdprApplies = false;
    bool showConsent = false;

private:
    GdprManager() = default;
};

// The platform layer's consent methods; without a layer the country is "".
std::string gdpr_getDeviceCountry();
void gdpr_openUrl(const std::string& url);
