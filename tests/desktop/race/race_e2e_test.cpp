// Two lumivale processes, each headless with its own data folder and paced
// by the clock, race each other on loopback: the host follows the route of
// the maze with the arrow keys, the joiner stands still. Their scripts wait
// with `until` for the screens that the other game brings about, never for
// a guess of how long that takes, so a loaded machine runs the same race,
// only later; every bound in this file only ends a race that went wrong.
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/platform/PlatformStore.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/maze/Maze.h"
#include "tests/desktop/race/RaceProcess.h"

namespace {

using namespace raceprocess;

class RaceEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lumivale-race-" + std::to_string(getpid()));
        fs::remove_all(root_);
    }
    // A failed race keeps both players' folders (logs, traces, pictures);
    // LV_KEEP_TEST_FOLDERS=1 keeps them always.
    void TearDown() override {
        if (HasFailure() || std::getenv("LV_KEEP_TEST_FOLDERS"))
            std::fprintf(stderr, "The players' folders are kept in %s\n", root_.c_str());
        else
            fs::remove_all(root_);
    }
    std::string root() const { return root_.string(); }
    // The joiner starts once the host listens, however long its start took.
    static void awaitHost(int port) {
        EXPECT_TRUE(waitFor([&] { return portTaken(port); }, std::chrono::seconds(60)));
    }
    fs::path root_;
};

// Neither player's country asks for consent, so a first start shows the
// help screen after the logo; the back key leaves it for the main menu,
// which asks about the invitation once it has come, and Enter answers yes.
const char* kAccepts = "until HelpScene\nkey back\nuntil ChoicePopup\nwait 0.3s\nkey enter\n";
// The match is under way once its layer is on screen; the first move can
// be made 1.2 s of the game's time after that.
const char* kRaceUnderWay = "until RaceLayer\nwait 2s\n";

// Every cell of the route as the other side is told it ("12 x y").
std::vector<std::string> routePositions(const std::vector<FigureRun>& runs) {
    std::vector<std::string> out;
    for (const FigureRun& r : runs)
        for (const auto& [x, y] : r.cells) out.push_back("12 " + std::to_string(x) + " " + std::to_string(y));
    return out;
}

// The positions a trace was told, without their directions, and whether
// the other side's arrival (14) came after the `count`th of them.
std::vector<std::string> toldPositions(const std::string& trace, size_t count, bool& finishedAfter) {
    std::vector<std::string> positions;
    finishedAfter = false;
    for (const std::string& line : lines(trace)) {
        if (line.rfind("12 ", 0) == 0) positions.push_back(line.substr(0, line.rfind(' ')));
        if (line == "14") finishedAfter = positions.size() == count;
    }
    return positions;
}

// The lines of a trace before the level of the match (9 N) arrives.
std::vector<std::string> startOf(const std::string& trace) {
    std::vector<std::string> out;
    for (const std::string& line : lines(trace)) {
        out.push_back(line);
        if (line.rfind("9 ", 0) == 0) break;
    }
    return out;
}

TEST_F(RaceEndToEnd, TheHostFollowsTheRouteAndWinsTheJoinerSeesEveryCellAndLoses) {
    const std::vector<FigureRun> runs = routeRuns(kLevel);
    ASSERT_FALSE(runs.empty());
    std::ostringstream host;
    float seconds = 0;
    host << kAccepts << kRaceUnderWay << "screenshot " << root() << "/host-start.png\n"
         << followTheRoute(runs, seconds);
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    host << "until GameoverLayer\nscreenshot " << hana.shot("result") << "\nquit\n";
    // The joiner stays until the test has seen it told and ends it; its last
    // frame is its result.
    std::ostringstream joiner;
    joiner << kAccepts << kRaceUnderWay << "screenshot " << jun.shot("racing") << "\nwait 600s\nquit\n";

    const int port = freePort();
    hana.start(host.str(), {"--race-host", std::to_string(port)});
    awaitHost(port);
    jun.start(joiner.str(), {"--race-join", "127.0.0.1:" + std::to_string(port), "--screenshot", jun.shot("result")});
    EXPECT_EQ(hana.wait(std::chrono::seconds(int(seconds) + 150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n14\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace());
    // The result layer records the loss as it opens.
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "loseCount") == 1; }, std::chrono::seconds(60)));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");

    // The joiner was told every cell of the host's way, in order, and then
    // that the host had arrived.
    std::vector<std::string> expected;
    for (const FigureRun& r : runs)
        for (const auto& [x, y] : r.cells) expected.push_back("12 " + std::to_string(x) + " " + std::to_string(y));
    std::vector<std::string> positions;
    bool finishedAfter = false;
    for (const std::string& line : lines(readText(jun.trace()))) {
        if (line.rfind("12 ", 0) == 0) positions.push_back(line.substr(0, line.rfind(' ')));
        if (line == "14") finishedAfter = positions.size() == expected.size();
    }
    EXPECT_EQ(positions, expected);
    EXPECT_TRUE(finishedAfter);
    const std::vector<std::string> joinerStart = {"76 Hana", "29 Hana", "73 jp", "74 kr", "27 0", "28 0", "19", "9 51"};
    std::vector<std::string> head = lines(readText(jun.trace()));
    head.resize(std::min(head.size(), joinerStart.size()));
    EXPECT_EQ(head, joinerStart);

    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 1);
    EXPECT_TRUE(fs::exists(hana.shot("result")));
    EXPECT_TRUE(fs::exists(jun.shot("result")));
    if (const char* keep = std::getenv("LUMIVALE_RACE_SHOTS")) {
        for (const char* n : {"result"}) {
            fs::copy_file(hana.shot(n), std::string(keep) + "/host-" + n + ".png",
                          fs::copy_options::overwrite_existing);
            fs::copy_file(jun.shot(n), std::string(keep) + "/joiner-" + n + ".png",
                          fs::copy_options::overwrite_existing);
        }
        fs::copy_file(jun.shot("racing"), std::string(keep) + "/joiner-racing.png",
                      fs::copy_options::overwrite_existing);
    }
}

// How soon the joiner hears of it is the transport's time-out (3 to 5 s of
// silence), checked on the race's own clock in race_service_test; here the
// real processes of a loaded machine may take longer, so the wait is long.
TEST_F(RaceEndToEnd, AHostKilledMidRaceLosesToTheJoiner) {
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    const int port = freePort();
    hana.start(std::string(kAccepts) + kRaceUnderWay + "wait 600s\nquit\n", {"--race-host", std::to_string(port)});
    awaitHost(port);
    // The joiner says when its race is under way (a line of its report), then
    // stays until its result is shown.
    jun.start(std::string(kAccepts) + kRaceUnderWay + "screenshot " + jun.shot("racing") +
                  "\nuntil GameoverLayer\nwait 1s\nquit\n",
              {"--race-join", "127.0.0.1:" + std::to_string(port), "--report", jun.dir() + "report.txt"});

    auto racing = [&] { return readText(jun.dir() + "report.txt").find("RaceLayer") != std::string::npos; };
    ASSERT_TRUE(waitFor(racing, std::chrono::seconds(120))) << readText(jun.dir() + "log.txt");

    hana.kill(SIGKILL);
    auto told = [&] { return readText(jun.trace()).find("\n13\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.dir() + "log.txt");
    EXPECT_EQ(jun.wait(std::chrono::seconds(60)), 0) << readText(jun.dir() + "log.txt");
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 0);
}

}  // namespace

namespace {

TEST_F(RaceEndToEnd, AHostWhoGivesUpLosesAndTheJoinerWins) {
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    const int port = freePort();
    // Back opens the pause layer, its retry asks, and yes gives the race up.
    hana.start(std::string(kAccepts) + kRaceUnderWay +
                   "key back\nuntil PauseLayer\nwait 0.5s\ntap 240 400\nuntil ChoicePopup\nwait 0.5s\nkey enter\n"
                   "wait 3s\nquit\n",
               {"--race-host", std::to_string(port)});
    awaitHost(port);
    jun.start(std::string(kAccepts) + "wait 600s\nquit\n", {"--race-join", "127.0.0.1:" + std::to_string(port)});

    EXPECT_EQ(hana.wait(std::chrono::seconds(150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n24\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace());
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "winCount") == 1; }, std::chrono::seconds(60)));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 1);
    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 1);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 0);
}

}  // namespace

namespace {

// A player's dark wish comes true by a draw when they accept, reseeded with
// the clock's second, or with --seed's seed when one is given. Both games
// get the first seed whose draw says yes.
bool darkDrawSaysYes(long seed) {
    srand48(seed);
    return lrand48() % 1000 < 632;
}

long darkSeed() {
    long seed = 1;
    while (!darkDrawSaysYes(seed)) ++seed;
    return seed;
}

TEST_F(RaceEndToEnd, BothWishForTheDarkTheRaceIsDarkOnBothSidesAndTheHostWins) {
    const std::vector<FigureRun> runs = routeRuns(kLevel);
    ASSERT_FALSE(runs.empty());
    Player hana(root(), "Hana", "KR"), jun(root(), "Jun", "JP");
    hana.storeDarkWish();
    jun.storeDarkWish();

    float seconds = 0;
    const std::string route = followTheRoute(runs, seconds);
    std::ostringstream host;
    host << kAccepts << kRaceUnderWay << "screenshot " << hana.shot("racing") << "\n"
         << route << "until GameoverLayer\nscreenshot " << hana.shot("result") << "\nquit\n";
    std::ostringstream joiner;
    joiner << kAccepts << kRaceUnderWay << "screenshot " << jun.shot("racing") << "\nwait 600s\nquit\n";

    const std::string seed = std::to_string(darkSeed());
    const int port = freePort();
    hana.start(host.str(),
               {"--race-host", std::to_string(port), "--report", hana.dir() + "report.txt", "--seed", seed});
    awaitHost(port);
    jun.start(joiner.str(), {"--race-join", "127.0.0.1:" + std::to_string(port), "--report", jun.dir() + "report.txt",
                             "--screenshot", jun.shot("result"), "--seed", seed});
    EXPECT_EQ(hana.wait(std::chrono::seconds(int(seconds) + 150)), 0) << readText(hana.dir() + "log.txt");
    auto told = [&] { return readText(jun.trace()).find("\n14\n") != std::string::npos; };
    EXPECT_TRUE(waitFor(told, std::chrono::seconds(60))) << readText(jun.trace());
    EXPECT_TRUE(waitFor([&] { return storedCount(jun.dir(), "loseCount") == 1; }, std::chrono::seconds(60)));
    jun.kill(SIGTERM);
    EXPECT_EQ(jun.wait(std::chrono::seconds(30)), 0) << readText(jun.dir() + "log.txt");

    // Each side was told the match is dark before its level, so each game
    // starts as a dark one...
    EXPECT_EQ(startOf(readText(jun.trace())),
              (std::vector<std::string>{"76 Hana", "29 Hana", "73 jp", "74 kr", "27 50", "28 0", "19", "119", "9 51"}));
    EXPECT_EQ(startOf(readText(hana.trace())),
              (std::vector<std::string>{"76 Jun", "29 Jun", "73 kr", "74 jp", "27 50", "28 0", "20", "119", "9 51"}));
    // ...and each shows the darkness over its maze while racing.
    for (Player* p : {&hana, &jun}) {
        std::string racing;
        for (const std::string& line : lines(readText(p->dir() + "report.txt")))
            if (line.rfind(p->shot("racing"), 0) == 0) racing = line;
        EXPECT_NE(racing.find("scene=GameScene"), std::string::npos) << racing;
        EXPECT_NE(racing.find("DarkLayer"), std::string::npos) << racing;
    }
    // No cell of the host's way is lost in the dark.
    bool finishedAfter = false;
    const std::vector<std::string> expected = routePositions(runs);
    EXPECT_EQ(toldPositions(readText(jun.trace()), expected.size(), finishedAfter), expected);
    EXPECT_TRUE(finishedAfter);

    EXPECT_EQ(storedCount(hana.dir(), "winCount"), 51);
    EXPECT_EQ(storedCount(hana.dir(), "loseCount"), 0);
    EXPECT_EQ(storedCount(jun.dir(), "winCount"), 50);
    EXPECT_EQ(storedCount(jun.dir(), "loseCount"), 1);
    EXPECT_TRUE(fs::exists(hana.shot("result")));
    EXPECT_TRUE(fs::exists(jun.shot("result")));
    if (const char* keep = std::getenv("LUMIVALE_RACE_SHOTS")) {
        for (const char* n : {"racing", "result"}) {
            fs::copy_file(hana.shot(n), std::string(keep) + "/dark-host-" + n + ".png",
                          fs::copy_options::overwrite_existing);
            fs::copy_file(jun.shot(n), std::string(keep) + "/dark-joiner-" + n + ".png",
                          fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace
