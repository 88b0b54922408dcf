// The desktop layer with a games service named: sign-in through it, what a
// game hears when it cannot be reached, the record of another computer, the
// world board on the page and the account moved by its transfer file.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "desktop/online/OnlineService.h"
#include "desktop/platform/DesktopPlatform.h"
#include "desktop/platform/PlatformOverlayProfilePage.h"
#include "engine/Director.h"
#include "engine/Http.h"
#include "game/platform/JNIManager.h"
#include "game/ui/StringUtil.h"
#include "tests/desktop/online/FakeGamesService.h"
#include "tests/game/platform/PlatformFixture.h"

namespace {

class OnlinePlatform : public PlatformTest {
protected:
    void SetUp() override {
        const std::vector<std::string> gamePaths = lv::Files::instance().searchPaths();
        PlatformTest::SetUp();
        for (const std::string& path : gamePaths) lv::Files::instance().addSearchPath(path);
        StringUtil::Instance()->loadTxt("en");
        lv::Director::instance().reset();
        home_ = (dir_ / "home").string();
        fs::create_directories(home_);
        options_.getenv = [this](const char* name) -> const char* {
            return std::string(name) == "HOME" ? home_.c_str() : nullptr;
        };
        options_.server = service_.url();
    }
    void TearDown() override {
        DesktopPlatform::uninstall();
        lv::Http::instance().cancelAll();
        lv::Director::instance().reset();
        PlatformTest::TearDown();
    }
    DesktopPlatform* start(const std::string& folder = "a") {
        DesktopPlatform::uninstall();
        PlayerInfo::getInstance()->setGPlusLogInState(false);
        options_.dataDir = (dir_ / folder).string() + "/";
        fs::create_directories(options_.dataDir);
        layer_ = DesktopPlatform::install(options_);
        return layer_;
    }
    // Frames of the layer, with the HTTP client polled, until done().
    bool until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            lv::Http::instance().poll();
            layer_->update(1.0f / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            lv::Http::instance().poll();
            layer_->update(1.0f / 60);
        }
    }

    FakeGamesService service_;
    DesktopPlatformOptions options_;
    DesktopPlatform* layer_ = nullptr;
    std::string home_;
};

TEST_F(OnlinePlatform, SignInGoesThroughTheServiceAndTheRecordComesBackAndGoesUp) {
    start();
    ASSERT_NE(layer_->online(), nullptr);
    layer_->setProfileName("Mina");
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); }));
    ASSERT_TRUE(until([&] { return service_.count("PUT /v1/me/record") >= 1; }));
    EXPECT_EQ(service_.count("POST /v1/players"), 1);
    const std::string id = layer_->online()->account().playerId();
    EXPECT_EQ(service_.player(id).name, "Mina");

    // Another computer won 12 and unlocked two achievements: they come back
    // at the next sign-in, the achievements confirmed to the game.
    service_.setRecord(id, 12, 3, {30, 47});
    start();
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); })) << "a returning player";
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->getWinCount() == 12; }));
    EXPECT_EQ(PlayerInfo::getInstance()->getLoseCount(), 3);
    ASSERT_TRUE(until([] { return isConfirmed(30) && isConfirmed(47); }));
    EXPECT_TRUE(layer_->store().achievement(47).unlocked);
    EXPECT_FALSE(isConfirmed(31));

    // A win here goes up with the record the game keeps.
    JNIManager::Instance()->cpp2javaInteger2(JNIType::CLOUD_RECORD, 13, 3);
    ASSERT_TRUE(until([&] { return service_.player(id).wins == 13; }));
    // A new name goes to the service too.
    layer_->setProfileName("Mina K");
    ASSERT_TRUE(until([&] { return service_.player(id).name == "Mina K"; }));
}

TEST_F(OnlinePlatform, AnUnreachableServiceSaysSoAndOnlyAKnownAccountSignsIn) {
    service_.down = true;
    start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    ASSERT_TRUE(until([&] { return !layer_->toast().empty(); }));
    EXPECT_EQ(layer_->toast(), "You are offline: the games service cannot be reached");
    frames(5);
    EXPECT_FALSE(PlayerInfo::getInstance()->isLoginGPlus()) << "no account yet: no sign-in";

    // Made while the service was there, the account signs in without it.
    service_.down = false;
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); }));
    service_.down = true;
    start();
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); }));
    EXPECT_EQ(layer_->toast(), "You are offline: the games service cannot be reached");

    // The leaderboards page says it is offline and shows this computer's best.
    JNIManager::Instance()->cpp2javaInteger(JNIType::BEST_TIME, 61250);
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    using Board = PlatformOverlayLeaderboardPage::Board;
    using State = PlatformOverlayLeaderboardPage::View::State;
    ASSERT_TRUE(until([&] {
        return layer_->online()
                   ->boards()
                   .view({Board::Kind::TimeAttack}, layer_->localBoard({Board::Kind::TimeAttack}))
                   .state == State::Offline;
    }));
    const auto view =
        layer_->online()->boards().view({Board::Kind::TimeAttack}, layer_->localBoard({Board::Kind::TimeAttack}));
    EXPECT_EQ(view.myBest, 61250);
}

// "Race the world's best": the board's best run comes down into a file the
// game is told of (receiveChar 143; the game checks it and starts its game),
// and the page makes way for it.
TEST_F(OnlinePlatform, TheWorldsBestRunComesDownForTheGameToRace) {
    start();
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); }));
    service_.setBoard("time-attack",
                      R"({"players":1,"top":[{"rank":1,"player":"5","name":"Ana","value":48210,"run":"88"}],
                                        "me":null,"around":[]})");
    service_.setRun("88", "TFZSUAECAw==");
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    PlatformOverlay& overlay = layer_->overlayView();
    ASSERT_TRUE(until([&] { return !overlay.boxOf("race-best").isZero(); }))
        << "offered once the board has a stored best";
    ASSERT_TRUE(overlay.press("race-best"));
    ASSERT_TRUE(until([&] { return layer_->overlayPage() == "none"; }));
    const std::string file = options_.dataDir + "world-best.lvr";
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("LVRP\x01\x02\x03", 7));

    // A run the service no longer keeps says so, and the page stays.
    service_.setBoard("time-attack",
                      R"({"players":1,"top":[{"rank":1,"player":"5","name":"Ana","value":48210,"run":"89"}],
                                        "me":null,"around":[]})");
    JNIManager::Instance()->cpp2java(JNIType::SHOW_LEADERBOARDS);
    using Board = PlatformOverlayLeaderboardPage::Board;
    ASSERT_TRUE(until([&] { return layer_->online()->boards().bestRun({Board::Kind::TimeAttack}) == "89"; }));
    ASSERT_TRUE(overlay.press("race-best"));
    ASSERT_TRUE(until([&] { return !layer_->toast().empty(); }));
    EXPECT_EQ(layer_->toast(), "The best run cannot be raced now");
    EXPECT_EQ(layer_->overlayPage(), "leaderboards");
}

TEST_F(OnlinePlatform, TheTransferFileMovesTheAccountToAnotherComputer) {
    start("first");
    layer_->setProfileName("Mina");
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); }));
    const std::string id = layer_->online()->account().playerId();
    JNIManager::Instance()->cpp2java(JNIType::OPEN_PROFILE);
    PlatformOverlay& overlay = layer_->overlayView();
    ASSERT_TRUE(overlay.press("show-code"));
    auto* page = dynamic_cast<PlatformOverlayProfilePage*>(overlay.page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownCode().rfind(id + ".", 0), 0u) << "the code, shown once asked for";
    ASSERT_TRUE(overlay.press("save-file"));
    const std::string file = home_ + "/lumivale-account.txt";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Another computer: its own first account, then the one from the file.
    start("second");
    JNIManager::Instance()->cpp2java(JNIType::SIGN_IN);
    ASSERT_TRUE(until([] { return PlayerInfo::getInstance()->isLoginGPlus(); }));
    EXPECT_NE(layer_->online()->account().playerId(), id);
    JNIManager::Instance()->cpp2java(JNIType::OPEN_PROFILE);
    ASSERT_TRUE(layer_->overlayView().press("load-file"));
    ASSERT_TRUE(until([&] { return layer_->online()->account().playerId() == id; }));
    EXPECT_EQ(layer_->profileName(), "Mina") << "the account's name comes with it";

    // A file that holds no code says where it looked.
    fs::remove(file);
    ASSERT_TRUE(layer_->overlayView().press("load-file"));
    frames(1);
    EXPECT_EQ(layer_->online()->account().playerId(), id);
}

}  // namespace
