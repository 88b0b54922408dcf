// The consent scene on the desktop: the device country comes from the
// desktop's locale or --country, and the details page opens through the
// desktop's URL opener.
#include <gtest/gtest.h>

#include "desktop/platform/DesktopPlatform.h"
#include "game/consent/GDPRScene.h"
#include "game/consent/GdprManager.h"
#include "tests/harness/Harness.h"

namespace {

TEST(DesktopConsent, AGermanPlayerSeesTheConsentSceneAndItsDetailsPage) {
    HarnessOptions ho;
    ho.draw = false;
    ho.launch = false;
    Harness h(ho);
    std::vector<std::string> opened;
    DesktopPlatformOptions o;
    o.country = "DE";
    o.openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    DesktopPlatform::install(o);
    h.launch();
    EXPECT_EQ(h.sceneName(), GDPRScene::kSceneName);
    h.tap({0.81f * 480, 0.46f * 800});
    EXPECT_EQ(opened, std::vector<std::string>{GdprManager::getInstance()->detailsUrl()});
    DesktopPlatform::uninstall();
}

}  // namespace
