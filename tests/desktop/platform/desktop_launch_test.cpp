// The desktop layer under the game's real launch sequence, as the lumivale
// executable runs it: the locale of the process environment, and the first
// frame after a start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/platform/DesktopPlatform.h"
#include "engine/Settings.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"
#include "tests/harness/Harness.h"

namespace {

namespace fs = std::filesystem;

// Sets the locale variables for one test and puts the old ones back.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang) {
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        set(kNames[0], lcAll);
        set(kNames[1], lcMessages);
        set(kNames[2], lang);
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

private:
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

HarnessOptions notLaunched() {
    HarnessOptions o;
    o.draw = false;
    o.launch = false;
    return o;
}

TEST(DesktopLaunch, AGermanLocaleReachesTheGameDuringTheLaunch) {
    LocaleEnvironment env(nullptr, nullptr, "de_DE.UTF-8@euro");
    Harness h(notLaunched());
    DesktopPlatform* layer = DesktopPlatform::install({});
    // A player who has answered the consent question already: the launch
    // goes straight to the logo screen, which asks for the version.
    lv::Settings::instance().setBool("GDPR_CHECK_ON", false);
    lv::Settings::instance().flush();
    h.launch();

    GameManager* gm = GameManager::getInstance();
    EXPECT_STREQ(gm->getMyCountry(), "de");
    EXPECT_STREQ(gm->getLanguage(), "de");
    EXPECT_FALSE(layer->versionName().empty());
    EXPECT_STREQ(gm->getVersionName(), layer->versionName().c_str());
    EXPECT_EQ(layer->gdpr_getCountry(), "de");
    // The platform records went to the player's data folder.
    EXPECT_TRUE(fs::exists(h.dataDir() + "platform.db"));
    DesktopPlatform::uninstall();
}

// A new start on another machine: a fresh game record, the same games-service
// profile. The first frame signs the player in again and raises the record's
// online counts to the cloud's.
TEST(DesktopLaunch, TheNextStartSignsInAgainAndHandsBackTheCloudRecord) {
    LocaleEnvironment env(nullptr, nullptr, "en_US.UTF-8");
    const fs::path profile = fs::temp_directory_path() / ("lv-profile-" + std::to_string(::getpid()));
    fs::remove_all(profile);
    fs::create_directories(profile);
    DesktopPlatformOptions options;
    options.dataDir = profile.string();
    {
        Harness first(notLaunched());
        DesktopPlatform* layer = DesktopPlatform::install(options);
        first.launch();
        JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
        first.step();
        layer->update(Harness::kFrame);
        ASSERT_TRUE(PlayerInfo::getInstance()->isLoginGPlus());
        PlayerInfo::getInstance()->win();
        PlayerInfo::getInstance()->win();
        PlayerInfo::getInstance()->lose();
        DesktopPlatform::uninstall();
    }

    Harness second(notLaunched());
    DesktopPlatform* layer = DesktopPlatform::install(options);
    second.launch();
    PlayerInfo* player = PlayerInfo::getInstance();
    EXPECT_FALSE(player->isLoginGPlus());
    EXPECT_EQ(player->getWinCount(), 0);
    second.step();
    layer->update(Harness::kFrame);
    EXPECT_TRUE(player->isLoginGPlus());
    EXPECT_EQ(player->getWinCount(), 2);
    EXPECT_EQ(player->getLoseCount(), 1);

    // Kept by the record itself from now on, through the next start.
    second.relaunch();
    EXPECT_EQ(PlayerInfo::getInstance()->getWinCount(), 2);
    DesktopPlatform::uninstall();
    fs::remove_all(profile);
}

}  // namespace
