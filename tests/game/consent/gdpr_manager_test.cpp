// The consent decision at launch and its stored keys, over several starts of
// the game on one data folder.
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "game/consent/GdprManager.h"
#include "tests/harness/Harness.h"

namespace {

// A null country leaves the harness answer untouched, which is how a device without a country is
// played. The start is left to the test, so each one calls launch itself.
HarnessOptions start(const char* country) {
    HarnessOptions o;
    o.draw = false;
    o.launch = false;
    if (country) o.answers.consentCountry = country;
    return o;
}

struct Stored {
    std::string country;
    bool agree, checkOn;
};

Stored stored() {
    auto& s = lv::Settings::instance();
    return {s.getString("GDPR_COUNTRY", "<none>"), s.getBool("GDPR_AGREE", false), s.getBool("GDPR_CHECK_ON", true)};
}

TEST(GdprManager, FirstStartDecidesByTheDeviceCountry) {
    const struct {
        const char* country;  // nullptr: the layer has none ("null")
        bool pending;
        bool checkOnAfter;
    } cases[] = {
        {"de", true, true},    {"DE", true, true},     {"no", true, true},    {"gb", true, true},   {"Li", true, true},
        {"de_AT", true, true}, {"us", false, false},   {"kr", false, false},  {"ch", false, false}, {"d", false, false},
        {"", false, true},     {nullptr, false, true}, {"NULL", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country ? c.country : "none");
        Harness h(start(c.country));
        h.launch();
        GdprManager* g = GdprManager::getInstance();
        EXPECT_EQ(g->showConsent, c.pending);
        EXPECT_EQ(g->gdprApplies, c.pending);
        EXPECT_EQ(stored().checkOn, c.checkOnAfter);
        EXPECT_FALSE(stored().agree);
        EXPECT_EQ(stored().country, c.country ? c.country : "null");
        EXPECT_EQ(h.sceneName(), c.pending ? "GDPRScene" : "");
    }
}

// Tries all 26 x 26 = 676 two-letter codes, so a country added to or dropped from the list changes
// the count.
TEST(GdprManager, EveryConsentCountryAndNoOther) {
    Harness h(start("us"));
    h.launch();
    int consent = 0;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) {
            GdprManager* g = GdprManager::getInstance();
            g->setCountry(std::string{a, b});
            consent += g->isEuCountry();
        }
    EXPECT_EQ(consent, 31);
    EXPECT_TRUE(GdprManager::iequals("De", "dE"));
    // Strings of different length are unequal, even when one begins with the other.
    EXPECT_FALSE(GdprManager::iequals("de", "de "));
}

TEST(GdprManager, ANonConsentCountrySwitchesTheCheckOffForGood) {
    Harness h(start("us"));
    h.launch();
    EXPECT_FALSE(stored().checkOn);
    // Changes the answer between two starts on the same data folder, as if the device had moved,
    // while the stored flags stay.
    h.platform().answers.consentCountry = "de";
    h.relaunch();
    EXPECT_FALSE(GdprManager::getInstance()->showConsent) << "never asked once switched off";
    EXPECT_FALSE(GdprManager::getInstance()->gdprApplies);
    EXPECT_EQ(stored().country, "de") << "the country is still kept up to date";
}

// The counterpart of the test above: without a known country the check flag stays on, so the next
// start decides afresh.
TEST(GdprManager, AnUnknownCountryIsAskedAgainAtTheNextStart) {
    Harness h(start(nullptr));
    h.launch();
    EXPECT_FALSE(GdprManager::getInstance()->showConsent);
    EXPECT_TRUE(stored().checkOn);
    h.platform().answers.consentCountry = "fr";
    h.relaunch();
    EXPECT_TRUE(GdprManager::getInstance()->showConsent);
    EXPECT_EQ(h.sceneName(), "GDPRScene");
}

// The agree and check flags go together: agreeing writes true and false, withdrawing false and
// true, no consent needed false and false. The relaunches between them show that each pair is read
// back at the start.
TEST(GdprManager, AgreeWithdrawAndNoConsentWriteBothFlags) {
    Harness h(start("de"));
    h.launch();
    GdprManager* g = GdprManager::getInstance();
    g->setAgree();
    EXPECT_TRUE(stored().agree);
    EXPECT_FALSE(stored().checkOn);
    EXPECT_TRUE(g->gdprApplies);
    h.relaunch();
    EXPECT_FALSE(GdprManager::getInstance()->showConsent) << "an agreeing player is not asked again";
    EXPECT_TRUE(GdprManager::getInstance()->gdprApplies) << "the settings still offer the consent button";
    EXPECT_EQ(h.sceneName(), "");

    GdprManager::getInstance()->setDisAgree();
    EXPECT_FALSE(stored().agree);
    EXPECT_TRUE(stored().checkOn);
    h.relaunch();
    EXPECT_TRUE(GdprManager::getInstance()->showConsent) << "asked again after withdrawing";

    // Called while the question is pending, so it must clear both the check flag and gdprApplies
    // that this start has set.
    GdprManager::getInstance()->setNoEu();
    EXPECT_FALSE(stored().agree);
    EXPECT_FALSE(stored().checkOn);
    EXPECT_FALSE(GdprManager::getInstance()->gdprApplies);
}

TEST(GdprManager, DetailsOpenThroughThePlatformLayer) {
    Harness h(start("de"));
    h.launch();
    GdprManager::getInstance()->goDetailView();
    ASSERT_EQ(h.platform().openedUrls().size(), 1u);
    EXPECT_EQ(h.platform().openedUrls()[0], "https://consent.lumivale.example/GdprServer/aosdesc.html");
}

}  // namespace
