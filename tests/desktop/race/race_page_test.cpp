// The overlay's race page on two desktop race corners in one process: the
// page lists what the service can do and the races its finder hears of.
#include <gtest/gtest.h>

#include <map>

#include "desktop/race/DesktopRace.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "game/ui/StringUtil.h"
#include "tests/desktop/race/RaceFixture.h"

namespace {

struct Corner {
    explicit Corner(const std::string& name) {
        sources.name = [name] { return name; };
        sources.country = [] { return std::string("kr"); };
        sources.setting = [this](const std::string& key) { return settings[key]; };
        RaceServiceOptions o;
        o.bindAddress = "127.0.0.1";
        race = std::make_unique<DesktopRace>(sources, o);
    }
    std::map<std::string, std::string> settings;
    DesktopRace::Sources sources;
    std::unique_ptr<DesktopRace> race;
};

// Frames of both corners until `done`, for at most `seconds` of the race's
// clock (RaceTestClock.h).
bool pollUntil(const std::vector<DesktopRace*>& races, const std::vector<PlatformOverlayRacePage*>& pages,
               const std::function<bool()>& done, int seconds = 20) {
    for (long turns = seconds * 1000L / kRaceFrameMs; turns > 0; --turns) {
        for (DesktopRace* r : races) r->update();
        for (PlatformOverlayRacePage* p : pages) p->refresh();
        if (done()) return true;
        endFrame();
    }
    return done();
}

std::vector<std::string> texts(const PlatformOverlayRacePage& page) {
    std::vector<std::string> out;
    for (const auto& c : page.content().choices) out.push_back(c.text);
    return out;
}

TEST(RacePage, HostsFromThePageAndJoinsARaceItFound) {
    StringUtil::Instance()->loadTxt("en");
    Corner host("Hana"), joiner("Jun");
    auto hostPage = host.race->makePage();
    EXPECT_TRUE(host.race->isPageOpen());
    EXPECT_EQ(texts(*hostPage), (std::vector<std::string>{"Host a race"}));
    // Hosting on a free port rather than the default one, as a second game
    // on this machine would.
    ASSERT_TRUE(host.race->host(0, nullptr));
    hostPage->refresh();
    EXPECT_EQ(texts(*hostPage), (std::vector<std::string>{"Stop hosting"}));
    EXPECT_EQ(hostPage->content().status,
              "Waiting for a player to join on port " + std::to_string(host.race->service().port()) + "\u2026");
    hostPage.reset();
    EXPECT_FALSE(host.race->isPageOpen());

    joiner.settings["race_announce_address"] = "127.0.0.1:" + std::to_string(host.race->service().port());
    auto page = joiner.race->makePage();
    EXPECT_TRUE(joiner.race->finder().isRunning());
    ASSERT_TRUE(pollUntil({host.race.get(), joiner.race.get()}, {page.get()},
                          [&] { return page->content().choices.size() == 2; }));
    const std::string where = "127.0.0.1:" + std::to_string(host.race->service().port());
    EXPECT_EQ(page->content().choices[1].text, "Join Hana (" + where + ")");

    page->choose(1);
    ASSERT_TRUE(pollUntil({host.race.get(), joiner.race.get()}, {page.get()},
                          [&] { return joiner.race->service().state() == RaceService::State::Connected; }));
    EXPECT_EQ(texts(*page), (std::vector<std::string>{"Leave the race"}));
    EXPECT_EQ(page->content().status, "Racing with Hana");

    // Leaving from the page: the host waits for the next player again.
    page->choose(0);
    ASSERT_TRUE(pollUntil({host.race.get(), joiner.race.get()}, {page.get()},
                          [&] { return host.race->service().state() == RaceService::State::Hosting; }));
    EXPECT_EQ(joiner.race->service().state(), RaceService::State::Idle);
    page.reset();
    EXPECT_FALSE(joiner.race->finder().isRunning());
}

TEST(RacePage, AddressesOfTheSetting) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {{"10.0.0.7", true, "10.0.0.7", 47810},
                          {"127.0.0.1:5000", true, "127.0.0.1", 5000},
                          {"h:0", false, "", 0},
                          {"h:65536", false, "", 0},
                          {":80", false, "", 0},
                          {"h:8x", false, "", 0}};
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        ASSERT_EQ(DesktopRace::splitAddress(c.text, host, port, 47810), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

}  // namespace
