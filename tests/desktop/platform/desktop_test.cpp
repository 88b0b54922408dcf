#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "desktop/platform/DesktopLocale.h"
#include "desktop/platform/DesktopPlatform.h"
#include "desktop/platform/UrlOpener.h"
#include "engine/Director.h"
#include "game/platform/Adapter.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/StringUtil.h"
#include "tests/game/platform/PlatformFixture.h"

namespace {

const char* localText(const char* key) {
    const char* t = StringUtil::Instance()->getText(key);
    return t ? t : "<none>";
}

// The cast lets a test send a bare number such as 116 by the Adapter, the other way into the layer
// beside JNIManager.
void sendThroughAdapter(int code) { Adapter::getInstance()->send(static_cast<MESSAGE>(code)); }

// Codeset and modifier are dropped and letter case is normalised: "fr_CA.ISO-8859-1@euro" gives
// "fr", "ca" and "fr_CA", and "DE_de" gives "de_DE". A numeric region such as 419 yields no
// country, and a script such as Latn is skipped. "C", "POSIX" and malformed names leave all three
// parts empty.
TEST(DesktopLocaleTest, ParsesLocaleNames) {
    const struct {
        const char* locale;
        const char* language;
        const char* country;
        // For Chinese the tag can differ from language plus country: "zh_SG.GBK" keeps the country
        // "sg" but has the tag "zh_CN", and "zh-Hans" has that tag with no country at all.
        const char* tag;
    } cases[] = {
        {"de_DE.UTF-8", "de", "de", "de_DE"},
        {"de_AT", "de", "at", "de_AT"},
        {"fr_CA.ISO-8859-1@euro", "fr", "ca", "fr_CA"},
        {"ko_KR.eucKR", "ko", "kr", "ko_KR"},
        {"zh_CN.GB18030", "zh", "cn", "zh_CN"},
        {"zh_TW.UTF-8", "zh", "tw", "zh_TW"},
        {"pt", "pt", "", "pt"},
        {"en@quot", "en", "", "en"},
        {"es_419.UTF-8", "es", "", "es"},
        {"ast_ES", "ast", "es", "ast_ES"},
        {"DE_de", "de", "de", "de_DE"},
        {"sr_Latn_RS.UTF-8", "sr", "rs", "sr_RS"},
        {"zh-Hans", "zh", "", "zh_CN"},
        {"zh_SG.GBK", "zh", "sg", "zh_CN"},
        {"C", "", "", ""},
        {"C.UTF-8", "", "", ""},
        {"POSIX", "", "", ""},
        {"", "", "", ""},
        {"x", "", "", ""},
        {"12_34", "", "", ""},
        {"../../etc", "", "", ""},
    };
    for (const auto& c : cases) {
        DesktopLocale l = DesktopLocale::parse(c.locale);
        EXPECT_EQ(l.language, c.language) << c.locale;
        EXPECT_EQ(l.country, c.country) << c.locale;
        EXPECT_EQ(l.tag, c.tag) << c.locale;
    }
}

TEST(DesktopLocaleTest, FirstSetVariableDecides) {
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        const char* country;
    } cases[] = {
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ja_JP"}}, "de"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ja_JP"}}, "fr"},
        {{{"LANG", "ja_JP.UTF-8"}}, "jp"},
        {{{"LC_ALL", "C"}, {"LANG", "de_DE"}}, ""},
        {{{"LC_CTYPE", "de_DE"}}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(DesktopLocale::fromEnvironment(nullptr, getenv).country, c.country);
    }
}

// The language is chosen as gettext chooses that of messages; the country
// stays the locale's.
TEST(DesktopLocaleTest, LanguageListComesBeforeTheLocale) {
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        const char* tag;
        const char* country;
    } cases[] = {
        {{{"LANGUAGE", "fr_CA:de"}, {"LANG", "de_DE.UTF-8"}}, "fr_CA", "de"},
        {{{"LANGUAGE", "eo:pt_BR:de"}, {"LANG", "en_US.UTF-8"}}, "pt_BR", "us"},
        {{{"LANGUAGE", "eo:sr"}, {"LANG", "ja_JP.UTF-8"}}, "ja_JP", "jp"},
        {{{"LANGUAGE", "::zh_TW"}, {"LC_MESSAGES", "ko_KR"}, {"LANG", "de_DE"}}, "zh_TW", "kr"},
        {{{"LANGUAGE", ""}, {"LANG", "th_TH.UTF-8"}}, "th_TH", "th"},
        {{{"LANGUAGE", "de"}, {"LC_ALL", "C"}, {"LANG", "fr_FR"}}, "", ""},
        {{{"LANGUAGE", "de"}, {"LANG", "POSIX"}}, "", ""},
        {{{"LANGUAGE", "de"}}, "", ""},
        {{{"LANGUAGE", "id_ID"}, {"LANG", "C.UTF-8"}}, "id_ID", ""},
    };
    for (const auto& c : cases) {
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        DesktopLocale l = DesktopLocale::fromEnvironment(GameLanguage::speaks, getenv);
        EXPECT_EQ(l.tag, c.tag) << (c.env.count("LANGUAGE") ? c.env.at("LANGUAGE") : "");
        EXPECT_EQ(l.country, c.country) << l.tag;
    }
}

// The scheme must be lower case and the host must start and end properly. Port 8443 passes, while
// an empty port and the six-digit 123456 do not. A space is accepted only in its encoded form,
// %20; raw spaces, quotes, backslashes, line breaks and user names are refused.
TEST(UrlOpenerTest, OnlyPlainHttpsAddressesAreSafe) {
    const struct {
        const char* url;
        // The expected answers without and with the second argument; true admits http as well and
        // relaxes nothing else in this table.
        bool https, withHttp;
    } cases[] = {
        {"https://example.org", true, true},
        {"https://example.org/", true, true},
        {"https://store.example.org:8443/app?id=com.quintar.lumivale&hl=de#top", true, true},
        {"https://example.org/a%20b", true, true},
        {"http://example.org/GdprServer/aosdesc.html", false, true},
        {"", false, false},
        {"https://", false, false},
        {"https://-example.org", false, false},
        {"https://example.org./", false, false},
        {"https://exa mple.org", false, false},
        {"https://example.org/a b", false, false},
        {"https://example.org/\"quoted\"", false, false},
        {"https://example.org/'$(reboot)'", false, false},
        {"https://example.org/a\nb", false, false},
        {"https://example.org\\evil", false, false},
        {"https://user@example.org", false, false},
        {"https://example.org:/", false, false},
        {"https://example.org:123456/", false, false},
        {"HTTPS://example.org", false, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"-https://example.org", false, false},
        {"ftp://example.org", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlOpener::isSafe(c.url), c.https) << c.url;
        EXPECT_EQ(UrlOpener::isSafe(c.url, true), c.withHttp) << c.url;
    }
    // The prefix has 20 characters, so this address has 2020. Each character is acceptable by
    // itself, so the length alone must refuse it.
    EXPECT_FALSE(UrlOpener::isSafe("https://example.org/" + std::string(2000, 'a')));
    for (const char* url : {"appstream://com.quintar.lumivale", "appstream://org.example.Some_App-2"})
        EXPECT_TRUE(UrlOpener::isAppStream(url)) << url;
    // An empty id, a leading dot, a slash, a space, a semicolon, a missing "//" and a different
    // scheme are each enough for a refusal.
    for (const char* url : {"appstream://", "appstream://.hidden", "appstream://a/b", "appstream://a b",
                            "appstream://a;reboot", "appstream:com.quintar.lumivale", "https://com.quintar.lumivale"})
        EXPECT_FALSE(UrlOpener::isAppStream(url)) << url;
    EXPECT_FALSE(UrlOpener::isAppStream("appstream://" + std::string(256, 'a')));
    EXPECT_EQ(UrlOpener::encodeComponent("com.quintar.lumivale"), "com.quintar.lumivale");
    // A space becomes %20, not a plus sign, and "&" becomes %26, so an encoded value cannot start
    // a new query parameter.
    EXPECT_EQ(UrlOpener::encodeComponent("a b&c"), "a%20b%26c");
}

// The lambdas capture the fixture, so a change to clipboardWorks_ or openWorks_ reaches a running
// layer at once. Changes to options_ count from the next start().
class DesktopTest : public PlatformTest {
protected:
    // The base fixture goes first because dir_ is used right after it.
    void SetUp() override {
        PlatformTest::SetUp();
        env_ = {{"LANG", "de_DE.UTF-8"}};
        // The platform records get a folder apart from the game's own record, so a test can swap
        // the record and keep the games-service profile.
        options_.dataDir = (dir_ / "platform").string();
        fs::create_directories(options_.dataDir);
        options_.getenv = [this](const char* name) -> const char* {
            auto it = env_.find(name);
            return it == env_.end() ? nullptr : it->second.c_str();
        };
        // The text is noted before the result is returned, so an attempt that is told it failed is
        // recorded too. The opener below works the same way.
        options_.setClipboard = [this](const std::string& text) {
            clipboard_.push_back(text);
            return clipboardWorks_;
        };
        options_.openUrl = [this](const std::string& url) {
            opened_.push_back(url);
            return openWorks_;
        };
    }
    // The layer goes first, while the data folder and the members behind its callbacks still
    // exist.
    void TearDown() override {
        DesktopPlatform::uninstall();
        PlatformTest::TearDown();
    }
    // A start of the application: a new layer over the same data folder; the
    // sign-in state of the game starts signed out, as in a new process.
    DesktopPlatform* start() {
        // The old layer is removed before a new one opens the same folder, so tests go on with the
        // returned pointer and not with an earlier one.
        DesktopPlatform::uninstall();
        PlayerInfo::getInstance()->setGPlusLogInState(false);
        DesktopPlatform* layer = DesktopPlatform::install(options_);
        // The recorder is put in front after install(), so the game's requests are noted in tee_
        // on their way to the real layer. Tests still call update() on the layer itself.
        tee_ = std::make_unique<RecordingLayer>(layer);
        setPlatformLayer(tee_.get());
        return layer;
    }
    // A frame is a sixtieth of a second, so 60 frames use up one second of toast time.
    void frames(DesktopPlatform* layer, int n = 1) {
        for (int i = 0; i < n; ++i) layer->update(1.0f / 60.0f);
    }

    // The getenv lambda hands out pointers into these strings; replacing the map ends their
    // validity, so tests do it before start().
    std::map<std::string, std::string> env_;
    DesktopPlatformOptions options_;
    std::unique_ptr<RecordingLayer> tee_;
    std::vector<std::string> clipboard_;
    std::vector<std::string> opened_;
    bool clipboardWorks_ = true;
    bool openWorks_ = true;
};

// The two files hold different texts for one key, so the text found at the end tells which
// language was loaded.
TEST_F(DesktopTest, GermanLocaleReportsCountryAndLanguageInsideTheCalls) {
    std::ofstream(dir_ / "res/en.txt") << "[QUIT_GAME] Quit?";
    std::ofstream(dir_ / "res/de.txt") << "[QUIT_GAME] Spiel beenden?";
    DesktopPlatform* layer = start();
    // No frame runs between these requests and the checks: country and language must be answered
    // before cpp2java() returns.
    JNIManager::Instance()->cpp2java(JNIType::COUNTRY);
    JNIManager::Instance()->cpp2java(JNIType::LANGUAGE);
    EXPECT_STREQ(GameManager::getInstance()->getMyCountry(), "de");
    EXPECT_STREQ(GameManager::getInstance()->getLanguage(), "de");
    EXPECT_STREQ(localText("QUIT_GAME"), "Spiel beenden?");
    EXPECT_EQ(layer->gdpr_getCountry(), "de");

    JNIManager::Instance()->cpp2java(JNIType::VERSION_NAME);
    EXPECT_FALSE(layer->versionName().empty());
    EXPECT_LE(layer->versionName().size(), 9u);
    EXPECT_EQ(GameManager::getInstance()->getVersionName(), layer->versionName());
}

// "1.2.3-beta7" has 11 bytes and loses two. "1.0.0-" plus a three-byte character is exactly nine
// and keeps it; with "1.0.0-1" in front the character would end at byte ten, so it goes as a whole
// and seven bytes remain. The last case has three plain and seven stray bytes and is simply cut at
// nine.
TEST_F(DesktopTest, VersionNameIsCutToNineBytesAtACharacterBoundary) {
    const struct {
        const char* given;
        const char* expect;
    } cases[] = {
        {"1.2.3", "1.2.3"},
        {"1.2.3-beta7", "1.2.3-bet"},
        // A three-byte character that just fits, and one across the ninth byte.
        {"1.0.0-\xe3\x83\xa0x", "1.0.0-\xe3\x83\xa0"},
        {"1.0.0-1\xe3\x83\xa0", "1.0.0-1"},
        // Bytes that belong to no character are kept like any other byte.
        {"1.0\x80\x80\x80\x80\x80\x80\x80", "1.0\x80\x80\x80\x80\x80\x80"},
    };
    for (const auto& c : cases) {
        // The name is taken from the options at installation, so each case needs its own start.
        options_.versionName = c.given;
        EXPECT_EQ(start()->versionName(), c.expect) << c.given;
    }
}

// Language and country are overridden separately: "fr_FR" with "AT" gives "fr" and "at", the FR in
// the language tag not counting as a country. An unusable override is passed over, so "bad tag!"
// and "DEU" leave the Japanese locale in charge. Where neither source names a language, the game
// ends with "en".
TEST_F(DesktopTest, OverridesAndLocalesWithoutALanguage) {
    const struct {
        const char* lang;
        const char* country;
        const char* locale;
        const char* expectLanguage;
        const char* expectCountry;  // "" = not answered
    } cases[] = {
        {"fr_FR", "AT", "de_DE.UTF-8", "fr", "at"},
        {"zh_CN", "", "de_DE", "zhs", "de"},
        {"", "kr", "C", "en", "kr"},
        {"", "", "POSIX", "en", ""},
        {"", "", "C.UTF-8", "en", ""},
        {"bad tag!", "DEU", "ja_JP", "ja", "jp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        env_ = {{"LC_ALL", c.locale}};
        options_.language = c.lang;
        options_.country = c.country;
        DesktopPlatform* layer = start();
        // A marker no locale can produce. If it is still there after the request, the layer gave
        // no answer, which an empty starting value could not show.
        GameManager::getInstance()->setMyCountry("--");
        JNIManager::Instance()->cpp2java(JNIType::COUNTRY);
        JNIManager::Instance()->cpp2java(JNIType::LANGUAGE);
        EXPECT_STREQ(GameManager::getInstance()->getLanguage(), c.expectLanguage);
        EXPECT_STREQ(GameManager::getInstance()->getMyCountry(), *c.expectCountry ? c.expectCountry : "--");
        // The consent side cannot be left without an answer: with no country known it gets the
        // word "null", while the COUNTRY request stays silent.
        EXPECT_EQ(layer->gdpr_getCountry(), *c.expectCountry ? c.expectCountry : "null");
    }
}

// The game's language table reads the tag case-sensitively and knows
// simplified Chinese only as "zh_CN"; the tag is handed over in that form
// whatever way the player or the locale wrote it.
TEST_F(DesktopTest, LanguageTagsReachTheGameInTheFormItReads) {
    // A script supplies the region only where none is given: "zh_Hant" becomes "zh_TW", but
    // "zh-Hant-HK" keeps HK. Simplified Chinese goes to "zh_CN" even with another region, as
    // "zh-hans-SG" shows. A language the game does not list, such as "sr_RS", is still handed over
    // unchanged, and the game itself settles on "en".
    const struct {
        const char* lang;    // --lang
        const char* locale;  // LANG
        const char* expectTag;
        const char* expectLanguage;
    } cases[] = {
        {"DE", "C", "de", "de"},
        {"Ko_kr", "C", "ko_KR", "ko"},
        {"pt-BR", "C", "pt_BR", "pt"},
        {"zh-Hans", "C", "zh_CN", "zhs"},
        {"zh-hans-SG", "C", "zh_CN", "zhs"},
        {"zh_Hant", "C", "zh_TW", "zht"},
        {"zh-Hant-HK", "C", "zh_HK", "zht"},
        {"zh-TW", "C", "zh_TW", "zht"},
        {"", "zh_SG.UTF-8", "zh_CN", "zhs"},
        {"", "zh_HK.UTF-8", "zh_HK", "zht"},
        {"", "sr_RS@latin", "sr_RS", "en"},
        {"", "id_ID.UTF-8", "id_ID", "in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " / " + c.locale);
        env_ = {{"LANG", c.locale}};
        options_.language = c.lang;
        DesktopPlatform* layer = start();
        JNIManager::Instance()->cpp2java(JNIType::LANGUAGE);
        // Both ends are checked, the tag the layer hands over and the code the game makes of it;
        // they can differ, as "id_ID" and "in" do.
        EXPECT_EQ(layer->languageTag(), c.expectTag);
        EXPECT_STREQ(GameManager::getInstance()->getLanguage(), c.expectLanguage);
    }
}

// The 13 bytes of the option must reach the game's own getter as nine, by way of the VERSION_NAME
// answer.
TEST_F(DesktopTest, VersionNameKeepsAtMostNineBytes) {
    options_.versionName = "1.2.3-beta.45";
    start();
    JNIManager::Instance()->cpp2java(JNIType::VERSION_NAME);
    EXPECT_STREQ(GameManager::getInstance()->getVersionName(), "1.2.3-bet");
}

TEST_F(DesktopTest, SignInIsAnsweredAndRestoredAtTheNextStart) {
    DesktopPlatform* layer = start();
    // With no sign-in on record, the first frame must not sign the player in.
    frames(layer);
    EXPECT_FALSE(PlayerInfo::getInstance()->isLoginGPlus());

    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    EXPECT_FALSE(PlayerInfo::getInstance()->isLoginGPlus());  // answered on the next frame
    frames(layer);
    EXPECT_TRUE(PlayerInfo::getInstance()->isLoginGPlus());
    EXPECT_FALSE(layer->profileName().empty());

    // start() clears the game's sign-in flag, so a true value after the next frame can only come
    // from the stored state.
    layer = start();
    EXPECT_FALSE(PlayerInfo::getInstance()->isLoginGPlus());
    frames(layer);
    EXPECT_TRUE(PlayerInfo::getInstance()->isLoginGPlus());

    JNIManager::Instance()->cpp2java(JNIType::SIGN_OUT);
    frames(layer);
    EXPECT_FALSE(PlayerInfo::getInstance()->isLoginGPlus());
    // Signing out is stored too. Three frames are more than the single one a restored sign-in
    // needed above.
    layer = start();
    frames(layer, 3);
    EXPECT_FALSE(PlayerInfo::getInstance()->isLoginGPlus());

    // The name is read from the store when asked for, so a new setting shows without another
    // start.
    layer->store().setSetting("profile_name", "Mina");
    EXPECT_EQ(layer->profileName(), "Mina");
}

// The player's one name: "Player" until chosen (never the login name),
// checked when chosen, kept in the store and handed to the game (142), at
// the first frame and at every change.
TEST_F(DesktopTest, TheChosenNameIsCheckedKeptAndToldToTheGame) {
    GameManager::getInstance()->setMyName("");
    DesktopPlatform* layer = start();
    EXPECT_EQ(layer->profileName(), "Player");
    frames(layer);
    EXPECT_STREQ(GameManager::getInstance()->getMyName(), "Player");

    std::string why;
    EXPECT_TRUE(layer->setProfileName("  Mina\u0301 "));
    EXPECT_EQ(layer->store().getSetting("profile_name"), "Min\u00e1");
    EXPECT_STREQ(GameManager::getInstance()->getMyName(), "Min\u00e1");
    EXPECT_FALSE(layer->setProfileName("Mi\u200bna", &why));
    EXPECT_EQ(why, "OV_NAME_BAD");
    EXPECT_FALSE(layer->setProfileName("seventeen letters", &why));
    EXPECT_EQ(why, "OV_NAME_LONG");
    EXPECT_EQ(layer->profileName(), "Min\u00e1");

    // A stored name that would not pass (edited by hand) is not shown.
    layer->store().setSetting("profile_name", "bad\nname");
    EXPECT_EQ(layer->profileName(), "Player");
    layer->store().setSetting("profile_name", "Min\u00e1");
    layer = start();
    frames(layer);
    EXPECT_STREQ(GameManager::getInstance()->getMyName(), "Min\u00e1");
    GameManager::getInstance()->setMyName("");
}

TEST_F(DesktopTest, AchievementsAreRecordedConfirmedAndNotSentAgain) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    frames(layer);

    PlayerInfo::getInstance()->setClearLevel(3);  // reaches the 1- and 3-stage achievements
    // Cleared so that the counts below cover only this sending, not requests made while signing in
    // or setting the level.
    tee_->requests.clear();
    PlayerInfo::getInstance()->sendAllAchievement();
    std::vector<int> first = tee_->codes();
    EXPECT_EQ(std::count(first.begin(), first.end(), 30), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), 31), 1);
    // The unlock has been sent, but its confirmation reaches the game only with the next frame.
    EXPECT_FALSE(isConfirmed(30));
    frames(layer);
    EXPECT_TRUE(isConfirmed(30));
    EXPECT_TRUE(isConfirmed(31));
    EXPECT_FALSE(isConfirmed(32));

    PlatformStore::Achievement a = layer->store().achievement(30);
    EXPECT_TRUE(a.unlocked);
    // Ten characters for the date, one for the T, eight for the time and one for the Z.
    EXPECT_EQ(a.unlockedAt.size(), 20u);  // 2026-12-23T09:30:00Z

    // The game leaves out what has been confirmed, so the frame above is what keeps 30 and 31 from
    // being sent again.
    tee_->requests.clear();
    PlayerInfo::getInstance()->sendAllAchievement();
    std::vector<int> second = tee_->codes();
    EXPECT_EQ(std::count(second.begin(), second.end(), 30), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), 31), 0);

    // A repeated unlock keeps the first date.
    EXPECT_FALSE(layer->store().unlockAchievement(30));
    // The store answered false because nothing was newly unlocked, and the first time stamp must
    // have survived the call.
    EXPECT_EQ(layer->store().achievement(30).unlockedAt, a.unlockedAt);
}

TEST_F(DesktopTest, SignedOutUnlocksAndScoresAreDropped) {
    DesktopPlatform* layer = start();
    // A frame without a stored sign-in settles the layer as signed out before anything is sent.
    frames(layer);
    JNIManager::Instance()->cpp2java(JNIType::ACHI_1STAGE);
    // Code 112 is an achievement outside the run that starts at 30, so both groups are shown to
    // need a sign-in.
    JNIManager::Instance()->cpp2java(static_cast<JNIType::Type>(112));
    JNIManager::Instance()->cpp2javaInteger(JNIType::BEST_TIME, 61250);
    JNIManager::Instance()->cpp2javaInteger(JNIType::DARK_POINTS, 900);
    JNIManager::Instance()->cpp2javaInteger2(JNIType::CLOUD_RECORD, 4, 4);
    frames(layer);
    EXPECT_FALSE(isConfirmed(30));
    EXPECT_FALSE(isConfirmed(112));
    EXPECT_FALSE(layer->store().achievement(30).unlocked);
    // Scores are filed under their request codes, 104 for the best time and 115 for the dark mode
    // points.
    EXPECT_FALSE(layer->store().bestScore(104).has_value());
    EXPECT_FALSE(layer->store().bestScore(115).has_value());
    EXPECT_FALSE(layer->store().cloud().has_value());
}

// The game and the layer share one table: every achievement the game can
// reach is unlocked by the layer, confirmed back to the game and listed.
TEST_F(DesktopTest, EveryAchievementOfTheGamesTableIsUnlockedConfirmedAndListed) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    frames(layer);
    for (const Achievement& a : kAchievements) {
        if (a.quantity == AchievementQuantity::WinProgress)
            JNIManager::Instance()->cpp2javaInteger(static_cast<JNIType::Type>(a.code), a.threshold);
        else
            JNIManager::Instance()->cpp2java(static_cast<JNIType::Type>(a.code));
    }
    frames(layer);
    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    EXPECT_EQ(layer->overlayPage(), "achievements");
    const auto entries = layer->achievementEntries();
    ASSERT_EQ(entries.size(), kAchievements.size());
    for (size_t i = 0; i < kAchievements.size(); ++i) {
        const Achievement& a = kAchievements[i];
        EXPECT_TRUE(layer->store().achievement(a.code).unlocked) << a.key;
        EXPECT_TRUE(isConfirmed(a.code)) << a.key;
        EXPECT_TRUE(PlayerInfo::getInstance()->isAchievementReported(int(i))) << a.key;
        EXPECT_EQ(entries[i].code, a.code);
        EXPECT_TRUE(entries[i].unlocked) << a.key;
        EXPECT_EQ(entries[i].unlockedAt.rfind("20", 0), 0u) << entries[i].unlockedAt;
    }
}

TEST_F(DesktopTest, WinProgressUnlocksAtOneThousand) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    frames(layer);
    // One below the threshold: the progress is kept, but nothing is unlocked or confirmed.
    JNIManager::Instance()->cpp2javaInteger(JNIType::ACHI_1000WIN, 999);
    frames(layer);
    EXPECT_EQ(layer->store().achievement(51).progress, 999);
    EXPECT_FALSE(isConfirmed(51));
    JNIManager::Instance()->cpp2javaInteger(JNIType::ACHI_1000WIN, 1000);
    frames(layer);
    EXPECT_EQ(layer->store().achievement(51).progress, 1000);
    EXPECT_TRUE(layer->store().achievement(51).unlocked);
    EXPECT_TRUE(isConfirmed(51));
}

TEST_F(DesktopTest, LeaderboardsKeepTheBest) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    frames(layer);
    // The lowest time wins, but 0 does not count as a time, or it would beat every real one; 50125
    // remains. For points the highest wins, so 400 after 900 changes nothing and 1500 replaces it.
    for (int ms : {61250, 70000, 0, 50125}) JNIManager::Instance()->cpp2javaInteger(JNIType::BEST_TIME, ms);
    for (int points : {900, 400, 1500}) JNIManager::Instance()->cpp2javaInteger(JNIType::DARK_POINTS, points);
    // The lines below dereference the result, so an absent score has to end the test here.
    ASSERT_TRUE(layer->store().bestScore(104).has_value());
    EXPECT_EQ(layer->store().bestScore(104)->value, 50125);
    EXPECT_EQ(layer->store().bestScore(115)->value, 1500);
    EXPECT_FALSE(layer->store().bestScore(104)->submittedAt.empty());
}

TEST_F(DesktopTest, CloudRecordIsHandedBackAtTheNextStart) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    frames(layer);
    JNIManager::Instance()->cpp2javaInteger2(JNIType::CLOUD_RECORD, 12, 5);
    // Sending the record to the cloud only stores it there; the game's own count is not raised by
    // it.
    EXPECT_EQ(PlayerInfo::getInstance()->getWinCount(), 0);

    // A new install of the game's record, the same games-service profile.
    lv::Settings::instance().close();
    // The settings were closed first, so load() reads from the new, empty folder and not from what
    // was still open. The platform folder stays as it was, and with it the 12 wins and 5 losses.
    fs::create_directories(dir_ / "fresh");
    lv::Files::instance().setWritableDir((dir_ / "fresh").string());
    PlayerInfo::getInstance()->load();
    ASSERT_EQ(PlayerInfo::getInstance()->getWinCount(), 0);

    layer = start();
    // One frame does both: it restores the sign-in and hands the cloud record to the game.
    frames(layer);
    EXPECT_EQ(PlayerInfo::getInstance()->getWinCount(), 12);
    EXPECT_EQ(PlayerInfo::getInstance()->getLoseCount(), 5);
}

TEST_F(DesktopTest, ShareCopiesTextAndShowsAToast) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SHARE);
    ASSERT_EQ(clipboard_.size(), 1u);
    EXPECT_NE(clipboard_[0].find("Lumivale"), std::string::npos);
    EXPECT_EQ(layer->toast(), "Share text copied to the clipboard");
    // Two frames before its time the toast must still show, and three more take it past the end.
    // The margin absorbs the rounding of many added sixtieths.
    frames(layer, static_cast<int>(DesktopPlatform::kToastSeconds * 60) - 2);
    EXPECT_FALSE(layer->toast().empty());
    frames(layer, 3);
    EXPECT_TRUE(layer->toast().empty());

    clipboardWorks_ = false;
    // The earlier toast has expired, so the message below must come from this failed attempt.
    JNIManager::Instance()->cpp2java(JNIType::SHARE);
    EXPECT_EQ(layer->toast(), "Could not reach the clipboard");
}

TEST_F(DesktopTest, PagesComeFromSettingsMustBeHttpsAndSaySoWhenTheyCannotOpen) {
    DesktopPlatform* layer = start();
    const struct {
        const char* key;
        const char* value;
        std::function<void()> send;
        const char* expected;  // "" = nothing opened
        const char* toast;     // "" = none
    } cases[] = {
        {"social_url", "https://social.example.org/lumivale",
         [] { JNIManager::Instance()->cpp2java(JNIType::SOCIAL_PAGE); }, "https://social.example.org/lumivale", ""},
        {"social_url", "", [] { sendThroughAdapter(116); }, "", "No social page is set"},
        {"video_url", "https://video.example.org/c/lumivale", [] { sendThroughAdapter(117); },
         "https://video.example.org/c/lumivale", ""},
        {"video_url", "", [] { sendThroughAdapter(117); }, "", "No video page is set"},
        {"video_url", "http://video.example.org/", [] { sendThroughAdapter(117); }, "",
         "The address of the video page is not a safe https address"},
        {"maker_url", "https://store.example.org/dev?id=quintar", [] { sendThroughAdapter(82); },
         "https://store.example.org/dev?id=quintar", ""},
        {"maker_url", "", [] { sendThroughAdapter(82); }, "", "No page of the maker's games is set"},
        {"maker_url", "https://store.example.org/a b", [] { sendThroughAdapter(82); }, "",
         "The address of the page of the maker's games is not a safe https address"},
        {"maker_url", "javascript:alert(1)", [] { sendThroughAdapter(82); }, "",
         "The address of the page of the maker's games is not a safe https address"},
        // The store page is the game's own page in the software centre,
        // whatever address a setting might hold.
        {"store_url", "https://store.example.org/app?id={id}",
         [] { JNIManager::Instance()->cpp2javaString(JNIType::STORE_PAGE, "com.quintar.lumivale"); },
         "appstream://com.quintar.lumivale", ""},
        {"store_url", "", [] { Adapter::getInstance()->send(MESSAGE::STORE_PAGE, "com.quintar.lumivale"); },
         "appstream://com.quintar.lumivale", ""},
        {"store_url", "", [] { JNIManager::Instance()->cpp2javaString(JNIType::STORE_PAGE, "com.x&y=z"); }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        opened_.clear();
        layer->update(DesktopPlatform::kToastSeconds + 1);  // the last toast has gone
        layer->store().setSetting(c.key, c.value);
        c.send();
        if (*c.expected) {
            EXPECT_EQ(opened_, std::vector<std::string>{c.expected});
        } else {
            EXPECT_TRUE(opened_.empty());
        }
        EXPECT_EQ(layer->toast(), c.toast);
    }

    // The desktop found nothing to open the page with.
    openWorks_ = false;
    layer->store().setSetting("social_url", "https://social.example.org/lumivale");
    sendThroughAdapter(116);
    EXPECT_EQ(layer->toast(), "Could not open the social page");
    JNIManager::Instance()->cpp2javaString(JNIType::STORE_PAGE, "com.quintar.lumivale");
    EXPECT_EQ(layer->toast(), "Could not open the software centre");
    openWorks_ = true;

    opened_.clear();
    layer->gdpr_openUrl("http://consent.example.org/GdprServer/aosdesc.html");
    layer->gdpr_openUrl("http://consent.example.org/a b");
    EXPECT_EQ(opened_, std::vector<std::string>{"http://consent.example.org/GdprServer/aosdesc.html"});
}

// The game shows the buttons of the pages it can reach only: a page's
// setting must hold a safe address, and rating needs a software centre.
TEST_F(DesktopTest, OnlyConfiguredPagesAndAnInstalledSoftwareCentreCanBeReached) {
    int asked = 0;
    bool centre = false;
    options_.hasUrlHandler = [&](const std::string& scheme) {
        ++asked;
        EXPECT_EQ(scheme, "appstream");
        return centre;
    };
    DesktopPlatform* layer = start();
    JNIManager* jni = JNIManager::Instance();
    for (JNIType::Type code : {JNIType::MAKER_APPS, JNIType::SOCIAL_PAGE, JNIType::VIDEO_CHANNEL})
        EXPECT_FALSE(jni->hasDestination(code)) << code << " with nothing set";
    const struct {
        const char* key;
        const char* value;
        JNIType::Type code;
        bool reachable;
    } cases[] = {
        {"maker_url", "https://store.example.org/dev", JNIType::MAKER_APPS, true},
        {"maker_url", "http://store.example.org/dev", JNIType::MAKER_APPS, false},
        {"social_url", "https://social.example.org/lumivale", JNIType::SOCIAL_PAGE, true},
        {"social_url", "javascript:alert(1)", JNIType::SOCIAL_PAGE, false},
        {"video_url", "https://video.example.org/c", JNIType::VIDEO_CHANNEL, true},
        {"video_url", "", JNIType::VIDEO_CHANNEL, false},
    };
    for (const auto& c : cases) {
        layer->store().setSetting(c.key, c.value);
        EXPECT_EQ(jni->hasDestination(c.code), c.reachable) << c.key << " = " << c.value;
    }
    EXPECT_FALSE(jni->hasDestination(JNIType::STORE_PAGE));
    centre = true;
    EXPECT_FALSE(jni->hasDestination(JNIType::STORE_PAGE)) << "asked once a run";
    EXPECT_EQ(asked, 1);
    start();
    EXPECT_TRUE(jni->hasDestination(JNIType::STORE_PAGE));
    setPlatformLayer(nullptr);
    EXPECT_FALSE(jni->hasDestination(JNIType::SHOW_ACHIEVEMENTS)) << "offline nothing can be reached";
}

TEST_F(DesktopTest, NoticesAndUsageEventsAreCountedLocally) {
    DesktopPlatform* layer = start();
    PlayerInfo::getInstance()->setReviewPopup();
    // Each code is sent twice, so a count of 2 shows that repeats add up instead of overwriting a
    // single mark.
    const int notices[] = {64, 66, 68, 69, 70, 71, 72, 103, 106, 108, 137};
    for (int code : notices) {
        JNIManager::Instance()->cpp2java(static_cast<JNIType::Type>(code));
        JNIManager::Instance()->cpp2java(static_cast<JNIType::Type>(code));
    }
    for (int code : notices) EXPECT_EQ(layer->store().countOf(code), 2) << code;
    JNIManager::Instance()->cpp2javaString3(JNIType::USAGE_EVENT, "MainLayer", "SELECT", "SHARED");
    JNIManager::Instance()->cpp2javaString3(JNIType::USAGE_EVENT, "MainLayer", "SELECT", "SHARED");
    JNIManager::Instance()->cpp2javaString3(JNIType::USAGE_EVENT, "SIDEBAR", "SELECT", "SIDE_ACHIEVEMENTS");
    // The three names belong to the key along with the code: two equal events count together and a
    // different one counts apart.
    EXPECT_EQ(layer->store().countOf(67, "MainLayer", "SELECT", "SHARED"), 2);
    EXPECT_EQ(layer->store().countOf(67, "SIDEBAR", "SELECT", "SIDE_ACHIEVEMENTS"), 1);
    // The count without names is a separate entry, not the sum of the named ones.
    EXPECT_EQ(layer->store().countOf(67), 0);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(clipboard_.empty());
}

TEST_F(DesktopTest, PagesOpenForRequestsFourFiveAndTheDesktopOnes) {
    DesktopPlatform* layer = start();
    fs::copy_file(std::string(LUMIVALE_TEST_SOURCE_DIR) + "/assets/text/en.txt", dir_ / "res" / "en.txt");
    StringUtil::Instance()->loadTxt("en");
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    JNIManager::Instance()->cpp2java(JNIType::ACHI_1STAGE);
    JNIManager::Instance()->cpp2javaInteger(JNIType::ACHI_1000WIN, 412);
    JNIManager::Instance()->cpp2javaInteger(JNIType::BEST_TIME, 61250);
    PlayerInfo::getInstance()->setClearLevel(7);
    EXPECT_EQ(layer->overlayPage(), "none");

    JNIManager::Instance()->cpp2java(JNIType::SHOW_ACHIEVEMENTS);
    EXPECT_EQ(layer->overlayPage(), "achievements");
    const auto entries = layer->achievementEntries();
    ASSERT_EQ(entries.size(), 28u);
    EXPECT_TRUE(entries[0].unlocked);
    EXPECT_FALSE(entries[3].unlocked);
    // The progress comes from the game's record; the online wins from the
    // service's count when that is ahead.
    EXPECT_EQ(entries[3].progress, 7);
    EXPECT_EQ(entries[21].progress, 412);
    const Achievement& tenStages = kAchievements[3];
    EXPECT_EQ(PlatformOverlayAchievementsPage::title(tenStages), "Clear stage 10");
    EXPECT_EQ(PlatformOverlayAchievementsPage::progressLine(tenStages, 7), "7/10 stages");
    EXPECT_EQ(PlatformOverlayAchievementsPage::progressLine(kAchievements[11], 130), "100/100 stars");
    EXPECT_EQ(PlatformOverlayAchievementsPage::title(kAchievements[17]), "Win a race");
    EXPECT_EQ(PlatformOverlayAchievementsPage::picture(tenStages, false), "platform/achi_stage_locked.png");

    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    EXPECT_EQ(layer->overlayPage(), "leaderboards");
    using Board = PlatformOverlayLeaderboardPage::Board;
    const auto time = layer->localBoard({Board::Kind::TimeAttack});
    EXPECT_EQ(time.state, PlatformOverlayLeaderboardPage::View::State::Local);
    EXPECT_TRUE(time.hasMyBest);
    EXPECT_EQ(time.myBest, 61250);
    EXPECT_EQ(PlatformOverlayLeaderboardPage::formatValue({Board::Kind::TimeAttack}, 61250), "1:01.25");
    EXPECT_FALSE(layer->localBoard({Board::Kind::DarkPoints}).hasMyBest);

    JNIManager::Instance()->cpp2java(JNIType::OPEN_PROFILE);
    EXPECT_EQ(layer->overlayPage(), "profile");
    JNIManager::Instance()->cpp2java(JNIType::OPEN_RACE_PAGE);
    EXPECT_EQ(layer->overlayPage(), "race");
    EXPECT_TRUE(layer->race().isPageOpen());
    layer->closeOverlay();
    EXPECT_EQ(layer->overlayPage(), "none");
    EXPECT_FALSE(layer->race().isPageOpen());
}

TEST_F(DesktopTest, OtherCodesAndOtherFormsDoNothing) {
    DesktopPlatform* layer = start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    frames(layer);
    const std::string before = snapshot();
    for (int code = 0; code <= 200; ++code) {
        auto c = static_cast<JNIType::Type>(code);
        bool plainListed = code == 0 || code == 1 || code == 4 || code == 5 || (code >= 30 && code <= 50) ||
                           (code >= 64 && code <= 73 && code != 65 && code != 67) || code == 75 || code == 80 ||
                           code == 81 || code == 82 || code == 103 || code == 106 || code == 108 ||
                           (code >= 109 && code <= 114) || code == 116 || code == 117 || code == 137 || code == 140 ||
                           code == 141;
        if (!plainListed) JNIManager::Instance()->cpp2java(c);
        if (code != 51 && code != 104 && code != 115) JNIManager::Instance()->cpp2javaInteger(c, 5000);
        if (code != 56) JNIManager::Instance()->cpp2javaInteger2(c, 50, 50);
        if (code != 62) JNIManager::Instance()->cpp2javaString(c, "com.quintar.lumivale");
        if (code != 67) JNIManager::Instance()->cpp2javaString3(c, "a", "b", "c");
        JNIManager::Instance()->cpp2javaSendPosition(c, 1, 2, 3);
        frames(layer);
        ASSERT_EQ(snapshot(), before) << code;
        EXPECT_EQ(layer->store().countOf(code), 0) << code;
        EXPECT_EQ(layer->store().countOf(code, "a", "b", "c"), 0) << code;
    }
    EXPECT_FALSE(layer->store().cloud().has_value());
    EXPECT_FALSE(layer->store().bestScore(104).has_value());
    EXPECT_EQ(layer->overlayPage(), "none");
    EXPECT_TRUE(layer->toast().empty());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(DesktopTest, AnUnreadableDatabaseIsMovedAside) {
    std::string db = options_.dataDir + "/platform.db";
    // One page of letters has no database header, so the file cannot be opened as a database at
    // all.
    std::ofstream(db, std::ios::binary) << std::string(4096, 'x');
    DesktopPlatform* layer = start();
    EXPECT_TRUE(layer->store().isOpen());
    layer->store().setSetting("k", "v");
    EXPECT_EQ(layer->store().getSetting("k"), "v");
    // Each matching name adds one, so the sum shows that exactly one copy was set aside.
    int broken = 0;
    for (const auto& e : fs::directory_iterator(options_.dataDir))
        broken += e.path().filename().string().rfind("platform.db.broken-", 0) == 0;
    EXPECT_EQ(broken, 1);
}

// A database whose header is fine but one of whose pages is damaged opens
// without complaint; only its check tells, and every later write would fail.
TEST_F(DesktopTest, ADatabaseWithADamagedPageIsMovedAside) {
    std::string db = options_.dataDir + "/platform.db";
    {
        PlatformStore store;
        ASSERT_TRUE(store.open(db));
        for (int i = 0; i < 12; ++i) store.setSetting("k" + std::to_string(i), std::string(1500, 'v'));
    }
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(2 * 4096);  // page 3: the index of the settings' keys
        f << std::string(200, '\xff');
    }
    DesktopPlatform* layer = start();
    layer->store().setSetting("k", "v");
    EXPECT_EQ(layer->store().getSetting("k"), "v");
    // Every row still reads: the fresh store has them all.
    EXPECT_EQ(layer->store().getSetting("k11"), std::string(1500, 'v'));
    EXPECT_EQ(layer->store().notice(), lv::SqliteStore::Notice::Salvaged);
    int broken = 0;
    for (const auto& e : fs::directory_iterator(options_.dataDir))
        broken += e.path().filename().string().rfind("platform.db.broken-", 0) == 0;
    EXPECT_EQ(broken, 1);
}

// A path that is no regular file is refused before its open: a FIFO held
// the start for ever, deaf to SIGTERM. Nothing is moved or made.
TEST(PlatformStoreTest, AFifoIsRefusedBeforeItsOpen) {
    const fs::path dir = fs::temp_directory_path() / ("lv-platform-fifo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "platform.db").string();
    ASSERT_EQ(::mkfifo(db.c_str(), 0600), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        PlatformStore store;
        const bool opened = store.open(db);
        store.setSetting("k", "v");
        ::_exit(!opened && !store.isOpen() && store.notice() == lv::SqliteStore::Notice::ReadOnly ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the open blocked";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fs::symlink_status(db).type(), fs::file_type::fifo);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

// Gives the whole file byte for byte; one that cannot be opened gives an empty string.
std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two stores found damaged in the same second both stay for inspection, each
// with its own log and index.
TEST(PlatformStoreTest, TwoDamagedDatabasesMovedAsideAtOnceKeepBothCopies) {
    // The process number keeps test runs at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("lv-platform-aside-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "platform.db").string();
    for (const std::string which : {"first", "second"}) {
        // The filling is "f" in the first round and "s" in the second, so the first byte of a copy
        // tells which round it came from.
        std::ofstream(db, std::ios::binary) << std::string(4096, which[0]);
        // The log and the index lie beside the database under its name plus "-wal" and "-shm", and
        // have to move along with it.
        std::ofstream(db + "-wal", std::ios::binary) << which << " log";
        std::ofstream(db + "-shm", std::ios::binary) << which << " index";
        PlatformStore store;
        ASSERT_TRUE(store.open(db)) << which;
        // The store is closed at the end of the round, so the next one can put its damaged files
        // at the same path.
        store.setSetting("k", which);
        EXPECT_EQ(store.getSetting("k"), which);
    }
    std::map<std::string, std::string> copies;  // contents of each copy -> its log
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("platform.db.broken-", 0) != 0 || name.size() < 4) continue;
        // The side files are found through their main copy below, so they must not be taken for
        // copies themselves.
        if (name.ends_with("-wal") || name.ends_with("-shm")) continue;
        // Two copies under one name would leave one entry in the map, and a log next to the wrong
        // copy would show as a wrong value.
        copies[contents(e.path()).substr(0, 1)] = contents(e.path().string() + "-wal");
        EXPECT_TRUE(fs::exists(e.path().string() + "-shm")) << name;
    }
    EXPECT_EQ(copies, (std::map<std::string, std::string>{{"f", "first log"}, {"s", "second log"}}));
    fs::remove_all(dir);
}

// A database that cannot be written is read as it stands; it leaves no log or
// index file that would keep refusing writes once it can be written again.
TEST(PlatformStoreTest, AReadOnlyDatabaseIsReadAndLeavesNoSideFiles) {
    const fs::path dir = fs::temp_directory_path() / ("lv-platform-ro-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "platform.db").string();
    {
        PlatformStore store;
        ASSERT_TRUE(store.open(db));
        store.setSetting("profile_name", "Mina");
    }
    // Closing the store must have removed the log already, or the check for side files in the
    // child would find this one.
    ASSERT_FALSE(fs::exists(db + "-wal"));
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    const uid_t nobody = 65534;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(db.c_str(), nobody, nobody), 0);
        // The folder changes hands too, so that the child could create side files there; their
        // absence then comes from the store and not from missing rights.
        ASSERT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
    }
    // As root every file can be written: the store is then used as "nobody".
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because a process that has given up root may no longer
        // change it. Status 90 sets this failure apart from the small count of failed checks.
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(90);
        // Test failures recorded in the child would be lost with it, so they are counted and
        // carried out as the exit status. The child leaves by _exit(), which skips the cleanup and
        // buffered output it inherited from the parent.
        int failures = 0;
        {
            PlatformStore store;
            failures += !store.open(db);
            failures += store.getSetting("profile_name") != "Mina";
            // The write has to be refused without spoiling the read that follows, which still
            // gives the old name.
            store.setSetting("profile_name", "Joon");
            failures += store.getSetting("profile_name") != "Mina";
        }
        // Checked after the block has closed the store, when only files left behind can remain.
        failures += fs::exists(db + "-wal") || fs::exists(db + "-shm");
        ::chmod(db.c_str(), 0644);
        {
            PlatformStore store;
            // The file is writable again by now; a leftover log or index would make the write
            // below fail.
            store.open(db);
            store.setSetting("profile_name", "Joon");
            failures += store.getSetting("profile_name") != "Joon";
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed as an unprivileged user";
    fs::remove_all(dir);
}

// A stand-in xdg-open first in PATH: the shell script `body` writes what it
// saw to `out` (through a temporary file, so a reader never sees half of it).
class FakeOpener {
public:
    explicit FakeOpener(const std::string& body) {
        dir_ = fs::temp_directory_path() / ("lv-opener-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        out = dir_ / "seen.txt";
        {
            std::ofstream script(dir_ / "xdg-open");
            script << "#!/bin/sh\nOUT='" << out.string() << "'\n{\n"
                   << body << "\n} > \"$OUT.tmp\"\nmv \"$OUT.tmp\" \"$OUT\"\n";
        }
        fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_.string() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeOpener() {
        setenv("PATH", savedPath_.c_str(), 1);
        fs::remove_all(dir_);
    }
    // What the opener wrote, once it has run (it is not our child to wait
    // for); the minute only ends a test that went wrong.
    std::string seen() const {
        for (int i = 0; i < 6000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
    }
    fs::path dir() const { return dir_; }
    fs::path out;

private:
    fs::path dir_;
    std::string savedPath_;
};

// Processes whose parent is this one, zombies included.
std::vector<std::string> childrenOfThisProcess() {
    std::vector<std::string> found;
    const std::string me = std::to_string(::getpid());
    for (const auto& e : fs::directory_iterator("/proc")) {
        // Entries of /proc that are not processes have no status file, and a process may end
        // during the walk; the stream then gives no lines and the entry is skipped.
        std::ifstream status(e.path() / "status");
        std::string line;
        // "PPid:" has five characters, so the number is looked for from position 5, past the
        // blanks. The whole rest is compared, so parent 12 does not match 123.
        while (std::getline(status, line))
            if (line.rfind("PPid:", 0) == 0 && line.substr(line.find_first_not_of(" \t", 5)) == me)
                found.push_back(e.path().filename().string());
    }
    return found;
}

TEST(UrlOpenerTest, OpensWithTheAddressAsOneArgument) {
    // The script prints the number of arguments and then each argument, every item followed by a
    // bar, so a split address would show both in the count and in extra bars.
    FakeOpener opener("printf '%s|' \"$#\" \"$@\"");
    // "&", ";" and "$(id)" mean something to a shell; they come out unchanged only if no shell
    // reads the address on the way.
    const std::string url = "https://example.org/a?b=1&c=$(id);d#e";
    EXPECT_TRUE(UrlOpener::open(url));
    EXPECT_FALSE(UrlOpener::open("https://example.org/a b"));
    EXPECT_EQ(opener.seen(), "1|" + url + "|");
}

// A software centre is there when xdg-mime names a desktop entry for the
// scheme and that entry is installed.
TEST(UrlOpenerTest, ASchemeHandlerIsAnInstalledEntryThatXdgMimeNames) {
    FakeOpener opener("true");
    const fs::path apps = opener.dir() / "share" / "applications";
    fs::create_directories(apps);
    std::ofstream(apps / "org.example.Centre.desktop") << "[Desktop Entry]\n";
    const std::string savedDirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "";
    const std::string savedHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_DIRS", (opener.dir() / "share").c_str(), 1);
    setenv("XDG_DATA_HOME", (opener.dir() / "nothing").c_str(), 1);
    auto mime = [&](const std::string& body) {
        const fs::path script = opener.dir() / "xdg-mime";
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
    };
    const struct {
        const char* body;
        bool handled;
    } cases[] = {
        {"[ \"$1 $2 $3\" = 'query default x-scheme-handler/appstream' ] && echo org.example.Centre.desktop", true},
        {"echo org.example.Missing.desktop", false},          // named but not installed
        {"echo ../../etc/passwd", false},                     // not an entry's name
        {"exit 0", false},                                    // no handler
        {"echo org.example.Centre.desktop; exit 3", false},   // failed
        {"sleep 5; echo org.example.Centre.desktop", false},  // too slow: given up on
    };
    for (const auto& c : cases) {
        mime(c.body);
        EXPECT_EQ(UrlOpener::hasSchemeHandler("appstream"), c.handled) << c.body;
    }
    mime("echo org.example.Centre.desktop");
    EXPECT_FALSE(UrlOpener::hasSchemeHandler("app stream")) << "not a scheme";
    EXPECT_TRUE(childrenOfThisProcess().empty());
    setenv("XDG_DATA_DIRS", savedDirs.c_str(), 1);
    if (savedHome.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
}

// The browser outlives the game: it must hold none of the game's files (the
// databases, sockets, the GL device) and leave no child of the game behind.
TEST(UrlOpenerTest, TheOpenerKeepsNoneOfTheGamesFilesAndNoChildBehind) {
    // "$$" is the script's own process, so the list shows the files the opener holds. The first
    // word proves that the script ran, since an empty result would also lack the held file.
    FakeOpener opener("echo open:; for f in /proc/$$/fd/*; do readlink \"$f\"; done");
    const fs::path held = opener.dir() / "held-by-the-game";
    int fd = ::open(held.c_str(), O_RDWR | O_CREAT, 0600);  // inheritable, as many libraries leave theirs
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(UrlOpener::open("https://example.org/"));
    ::close(fd);
    // Checked before waiting for the script's output: open() must have dealt with its helper
    // processes by the time it returns, zombies included.
    EXPECT_TRUE(childrenOfThisProcess().empty());

    std::string seen = opener.seen();
    ASSERT_EQ(seen.rfind("open:", 0), 0u) << seen;
    EXPECT_EQ(seen.find(held.string()), std::string::npos) << seen;
}

}  // namespace

// Minimising or hiding the window is the application pause of a phone: the
// game hears 16 once per hiding, and a stage game shows its pause layer when
// the player comes back.
TEST_F(DesktopTest, HidingTheWindowPausesTheGameOnce) {
    DesktopPlatform* layer = start();
    frames(layer);
    GameManager* gm = GameManager::getInstance();
    // The game manager is shared between tests, so its pause state is cleared before anything is
    // measured.
    gm->resume_app();
    lv::Director& d = lv::Director::instance();
    d.stopAnimation();
    // Stopping the animation stands for hiding the window. Three hidden frames must still count as
    // one hiding.
    frames(layer, 3);
    EXPECT_TRUE(gm->isPause());
    // The game resumes while the window is still hidden; the next frames must not pause it again.
    gm->resume_app();
    frames(layer, 3);
    EXPECT_FALSE(gm->isPause()) << "one hiding is one pause";
    // Showing the window pauses nothing, but a frame has to see it shown before the next hiding
    // counts as a new one.
    d.startAnimation();
    frames(layer);
    EXPECT_FALSE(gm->isPause());
    d.stopAnimation();
    frames(layer);
    EXPECT_TRUE(gm->isPause()) << "hiding it again pauses again";
    // The director and the game manager outlive this test, so both are put back to running for the
    // ones that follow.
    d.startAnimation();
    gm->resume_app();
}
