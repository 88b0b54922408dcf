#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "desktop/shell/Options.h"

namespace {

OptionsResult parse(std::vector<std::string> args, ShellOptions& o, std::string* error = nullptr) {
    return parseOptions(args, o, error);
}

TEST(Options, NoArgumentsRunsWithDefaults) {
    ShellOptions o;
    o.frames = 99;   // must be replaced, not merged into
    ASSERT_EQ(parse({}, o), OptionsResult::Run);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.screenshot.empty());
    EXPECT_EQ(o.screenshotEvery, 0);
    EXPECT_EQ(o.width, 480);
    EXPECT_EQ(o.height, 800);
}

TEST(Options, EveryOptionTogether) {
    ShellOptions o;
    std::string error;
    ASSERT_EQ(parse({"--headless", "--data-dir", "/tmp/p1", "--lang", "zh-Hans", "--country", "KR",
                     "--frames", "120", "--script", "s.txt", "--screenshot", "intro.png",
                     "--screenshot-every", "30", "shots", "--size", "1280x720", "--"},
                    o, &error),
              OptionsResult::Run)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/p1");
    EXPECT_EQ(o.lang, "zh-Hans");
    EXPECT_EQ(o.country, "KR");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.screenshot, "intro.png");
    EXPECT_EQ(o.screenshotEvery, 30);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
}

TEST(Options, HelpWinsOverTheRest) {
    ShellOptions o;
    EXPECT_EQ(parse({"--headless", "--help", "--bogus"}, o), OptionsResult::Help);
    EXPECT_EQ(parse({"-h"}, o), OptionsResult::Help);
}

TEST(Options, VersionWinsOverWhatFollows) {
    ShellOptions o;
    EXPECT_EQ(parse({"--version"}, o), OptionsResult::Version);
    EXPECT_EQ(parse({"--headless", "--version", "--bogus"}, o), OptionsResult::Version);
    EXPECT_EQ(parse({"--frames", "0", "--version"}, o), OptionsResult::Error);
}

TEST(Options, BadCommandLinesAreErrorsThatSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option: --fullscreen"},
        {{"intro.png"}, "unexpected argument"},
        {{"--data-dir"}, "--data-dir"},
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "positive"},
        {{"--frames", "-5"}, "positive"},
        {{"--frames", "12x"}, "positive"},
        {{"--frames", "99999999999999"}, "positive"},
        {{"--lang", "../../etc"}, "language tag"},
        {{"--lang", ""}, "language tag"},
        {{"--country", "KOR"}, "two-letter"},
        {{"--country", "K1"}, "two-letter"},
        {{"--country", "../"}, "two-letter"},
        {{"--screenshot-every", "10"}, "folder"},
        {{"--screenshot-every", "x", "dir"}, "positive"},
        {{"--script"}, "--script"},
        {{"--size"}, "--size"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--size", "0x720"}, "WIDTHxHEIGHT"},
        {{"--size", "1280x"}, "WIDTHxHEIGHT"},
        {{"--size", "12x34x5"}, "WIDTHxHEIGHT"},
        {{"--size", "20000x720"}, "WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        ShellOptions o;
        o.frames = 7;
        std::string error;
        EXPECT_EQ(parse(c.args, o, &error), OptionsResult::Error) << c.args[0];
        EXPECT_NE(error.find(c.mentions), std::string::npos) << "'" << error << "'";
        EXPECT_EQ(o.frames, 7) << "a failed parse must leave the options alone";
    }
}

TEST(Options, UsageNamesEveryOptionAndTheScriptCommands) {
    const std::string u = usageText();
    for (const char* word : {"--help", "--version", "--data-dir", "--lang", "--country", "--headless", "--frames",
                             "--script", "--screenshot ", "--screenshot-every", "--size", "wait", "tap", "drag",
                             "key", "wheel", "quit"})
        EXPECT_NE(u.find(word), std::string::npos) << word;
}

// The manual page and --help name the same options, and the manual tells
// every script command --help lists.
TEST(Options, TheManualPageAndHelpAgree) {
    std::ifstream in(LUMIVALE_MANUAL_PAGE);
    ASSERT_TRUE(in) << LUMIVALE_MANUAL_PAGE;
    std::string manual((std::istreambuf_iterator<char>(in)), {});
    // roff writes a hyphen as "\-".
    for (size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.replace(at, 2, "-");
    auto options = [](const std::string& text) {
        std::set<std::string> found;
        std::regex option("--[a-z][a-z-]*");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
            found.insert(it->str());
        return found;
    };
    EXPECT_EQ(options(manual), options(usageText()));
    for (const char* command : {".BI wait ", ".BI tap ", ".BI drag ", ".BI key ", ".BI wheel ", ".BI screenshot ",
                                ".B quit"})
        EXPECT_NE(manual.find(command), std::string::npos) << command;
}

TEST(Options, ArgvFormSkipsTheProgramName) {
    const char* argv[] = {"lumivale", "--frames", "3"};
    ShellOptions o;
    ASSERT_EQ(parseOptions(3, argv, o, nullptr), OptionsResult::Run);
    EXPECT_EQ(o.frames, 3);
}

}  // namespace
