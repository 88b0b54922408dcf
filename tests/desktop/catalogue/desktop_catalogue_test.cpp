// The desktop layer starts the catalogue at launch with the game's own facts
// and the catalogue settings of its platform records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/platform/DesktopCatalogue.h"
#include "desktop/platform/DesktopPlatform.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "tests/harness/Harness.h"
#include "tests/harness/TestClock.h"
#include "tests/harness/TestHttpServer.h"

namespace {

namespace fs = std::filesystem;

// The launch is held back so that a test can install the desktop layer and write its settings
// first.
HarnessOptions notLaunched() {
    HarnessOptions o;
    o.draw = false;
    o.launch = false;
    return o;
}

std::vector<std::string> webpPictures() {
    std::vector<fs::path> names;
    for (const auto& e : fs::recursive_directory_iterator(lv::Files::instance().searchPaths().front()))
        if (e.path().extension() == ".webp") names.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes picture i the same file on every run.
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    for (const fs::path& p : names) {
        std::ifstream in(p, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

TEST(DesktopCatalogue, WithoutAHostTheCatalogueStartsButIsNeverReady) {
    Harness h(notLaunched());
    DesktopPlatformOptions o;
    o.country = "de";
    DesktopPlatform* layer = DesktopPlatform::install(o);
    h.launch();
    layer->update(Harness::kFrame);
    MoreManager* more = MoreManager::getInstance();
    EXPECT_EQ(more->ownPackage, DesktopCatalogue::kPackage);
    EXPECT_EQ(more->countryCode, "de");
    EXPECT_EQ(more->screen, QUIN_SCREEN::COL);
    EXPECT_EQ(more->imageExtension, ".webp");
    // Checked before any step runs, so a request that was queued and already finished cannot hide
    // here.
    EXPECT_EQ(lv::Http::instance().pendingCount(), 0u) << "nothing asked";
    h.step(10);
    // Asked twice, so an answer that changes after the first question is noticed.
    EXPECT_FALSE(more->isMoreViewOk());
    EXPECT_FALSE(more->isMoreViewOk());
    DesktopPlatform::uninstall();
}

TEST(DesktopCatalogue, TheSettingsNameTheServerAndTheInstalledApplications) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    ::setenv("no_proxy", "*", 1);
    TestHttpServer server;
    const std::vector<std::string> pictures = webpPictures();
    ASSERT_GE(pictures.size(), 6u);
    std::string catalogue = R"({"RATE":100,"BG_IMG_URL_COL":")" + server.url("/img/0") + R"(","GOTIT_IMG_URL":")" +
                            server.url("/img/1") + R"(","ICONBACK_IMG_URL":")" + server.url("/img/2") +
                            R"(","MORE_IMG_URL":")" + server.url("/img/3") + R"(","START_IMG_URL":")" +
                            server.url("/img/4") + R"(","X_IMG_URL":")" + server.url("/img/5") + R"(","PACKAGE":[)";
    for (int i = 0; i < 12; ++i)
        catalogue += std::string(i ? "," : "") + R"({"AOS_PACKAGE":"com.example.app)" + std::to_string(i) +
                     R"(","AOS_ALLOW_CONTRY_CODE":"DE","IMG_URL":")" + server.url("/icon/" + std::to_string(i)) + "\"}";
    catalogue += "]}";
    server.route("/moregame/main.json",
                 {200, std::string(R"({"APPS":{")") + DesktopCatalogue::kPackage +
                           R"(":"GAMES"},"CATEGORYS":{"GAMES":")" + server.url("/games.json") + "\"}}"});
    server.route("/games.json", {200, catalogue});
    for (int i = 0; i < 6; ++i) server.route("/img/" + std::to_string(i) + ".webp", {200, pictures[size_t(i)]});
    for (int i = 0; i < 12; ++i)
        server.route("/icon/" + std::to_string(i) + ".webp", {200, pictures[size_t(i) % pictures.size()]});

    Harness h(notLaunched());
    DesktopPlatformOptions o;
    o.country = "de";
    DesktopPlatform* layer = DesktopPlatform::install(o);
    layer->store().setSetting("catalogue_host", server.host());
    layer->store().setSetting("catalogue_http_host", server.host());
    layer->store().setSetting("installed_packages", "com.example.app3|com.example.app7");
    // The client's time-outs stand still: only the answers decide.
    TestClock clock;
    lv::Http::instance().setClock(clock.source());
    struct Unset {
        ~Unset() { lv::Http::instance().setClock({}); }
    } unset;
    h.launch();
    layer->update(Harness::kFrame);
    // The minute only ends a test that went wrong.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!MoreManager::getInstance()->catalogueReady && std::chrono::steady_clock::now() < end) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    MoreManager* more = MoreManager::getInstance();
    ASSERT_TRUE(more->catalogueReady);
    int installed = 0;
    for (const _IconInfo& icon : more->icons) installed += icon.state;
    EXPECT_EQ(installed, 2);
    EXPECT_EQ(server.hits("/moregame/main.json"), 1);
    DesktopPlatform::uninstall();
}

}  // namespace
