#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/shell/Options.h"

namespace {

TEST(RaceOptions, HostAndJoinFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int hostPort;
        std::string joinHost;
        int joinPort;
    };
    const Case cases[] = {
        {{"--race-host"}, true, 47810, "", 0},
        {{"--race-host", "5000"}, true, 5000, "", 0},
        {{"--race-host", "--headless"}, true, 47810, "", 0},
        {{"--race-host", "0"}, false, 0, "", 0},
        {{"--race-host", "70000"}, false, 0, "", 0},
        {{"--race-host", "12ab"}, false, 0, "", 0},
        {{"--race-join", "192.168.1.20"}, true, 0, "192.168.1.20", 47810},
        {{"--race-join", "localhost:47811"}, true, 0, "localhost", 47811},
        {{"--race-join", ":5"}, false, 0, "", 0},
        {{"--race-join", "host:"}, false, 0, "", 0},
        {{"--race-join", "host:99999"}, false, 0, "", 0},
        {{"--race-join"}, false, 0, "", 0},
        {{"--race-host", "--race-join", "a"}, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        ShellOptions o;
        std::string error;
        const OptionsResult r = parseOptions(c.args, o, &error);
        ASSERT_EQ(r == OptionsResult::Run, c.ok) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.raceHostPort, c.hostPort);
        EXPECT_EQ(o.raceJoinHost, c.joinHost);
        EXPECT_EQ(o.raceJoinPort, c.joinPort);
    }
    ShellOptions paced;
    ASSERT_EQ(parseOptions({"--headless", "--real-time"}, paced, nullptr), OptionsResult::Run);
    EXPECT_TRUE(paced.realTime);
    EXPECT_NE(usageText().find("--race-host [PORT]"), std::string::npos);
    // The manual's paragraphs are wrapped to the terminal: a phrase may break anywhere.
    std::string usage = usageText();
    std::replace(usage.begin(), usage.end(), '\n', ' ');
    EXPECT_NE(usage.find("R opens the race page"), std::string::npos);
}

}  // namespace
