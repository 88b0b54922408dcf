#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "desktop/shell/Options.h"

namespace {

OptionsResult parse(const std::vector<std::string>& args, ShellOptions& o, std::string* error = nullptr) {
    return parseOptions(args, o, error);
}

TEST(Options, NoArgumentsRunsWithDefaults) {
    ShellOptions o;
    o.frames = 99;  // must be replaced, not merged into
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
    ASSERT_EQ(
        parse({"--headless", "--data-dir", "/tmp/p1",  "--lang",   "zh-Hans",      "--country",  "KR",
               "--frames",   "120",        "--script", "s.txt",    "--screenshot", "intro.png",  "--screenshot-every",
               "30",         "shots",      "--size",   "1280x720", "--seed",       "4294967295", "--"},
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
    EXPECT_EQ(o.seed, 4294967295L);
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
    // Arguments are read from left to right, so the bad frame count ends the parse before
    // --version is reached. In the line above, --bogus comes too late to matter.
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
        {{"--seed"}, "seed"},
        {{"--seed", "-1"}, "not a seed from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "not a seed"},
        {{"--seed", "7x"}, "not a seed"},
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
    for (const char* word :
         {"--help", "--version", "--data-dir", "--lang", "--country", "--headless", "--frames", "--script",
          "--screenshot ", "--screenshot-every", "--size", "wait", "tap", "drag", "key", "wheel", "quit", "until"})
        EXPECT_NE(u.find(word), std::string::npos) << word;
}

TEST(Options, ValuesMayFollowAnEqualsSign) {
    ShellOptions o;
    std::string error;
    ASSERT_EQ(parse({"--frames=3", "--data-dir=/tmp/p=1", "--play=time-attack", "--race-host=5000",
                     "--screenshot-every=10", "shots"},
                    o, &error),
              OptionsResult::Run)
        << error;
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.dataDir, "/tmp/p=1");
    EXPECT_EQ(o.playMode, "time-attack");
    EXPECT_EQ(o.raceHostPort, 5000);
    EXPECT_EQ(o.screenshotEvery, 10);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_EQ(parse({"--frames=0"}, o, &error), OptionsResult::Error);
    EXPECT_EQ(error, "--frames: not a positive number: '0'");
    // An option that wants a value and is left without one says what it wants.
    EXPECT_EQ(parse({"--headless", "--data-dir"}, o, &error), OptionsResult::Error);
    EXPECT_EQ(error, "--data-dir needs a folder");
}

// The manual page is written from the table --help is made of: every option
// is in it, set in roff's own terms, with the sections a manual page has.
TEST(Options, TheManualPageHasEveryOptionAndSection) {
    std::ifstream in(LUMIVALE_MANUAL_PAGE);
    ASSERT_TRUE(in) << LUMIVALE_MANUAL_PAGE;
    std::string manual((std::istreambuf_iterator<char>(in)), {});
    for (const char* section :
         {".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS", ".SH SCRIPTS", ".SH ENVIRONMENT", ".SH FILES", ".SH EXIT STATUS"})
        EXPECT_NE(manual.find(section), std::string::npos) << section;
    for (const OptionRow& row : optionTable())
        EXPECT_NE(manual.find(".TP\n\\fB" + std::regex_replace(row.name, std::regex("-"), "\\-") + "\\fR"),
                  std::string::npos)
            << row.name;
    for (const char* command : {"wait", "tap", "drag", "key", "wheel", "screenshot", "quit"})
        EXPECT_NE(manual.find(std::string(".TP\n\\fB") + command + "\\fR"), std::string::npos) << command;
    // A bare hyphen would be typeset as a dash: every one is escaped.
    EXPECT_EQ(manual.find(" -"), std::string::npos);
    manual = std::regex_replace(manual, std::regex(R"(\\f[BIR])"), "");
    manual = std::regex_replace(manual, std::regex(R"(\\-)"), "-");
    auto options = [](const std::string& text) {
        std::set<std::string> found;
        std::regex option("--[a-z][a-z-]*");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
            found.insert(it->str());
        return found;
    };
    EXPECT_EQ(options(manual), options(usageText()));
    EXPECT_NE(manual.find("--play time-attack"), std::string::npos);
}

TEST(Options, ArgvFormSkipsTheProgramName) {
    // The first entry is the program name; read as an argument it would be refused, as intro.png
    // is above.
    const char* argv[] = {"lumivale", "--frames", "3"};
    ShellOptions o;
    ASSERT_EQ(parseOptions(3, argv, o, nullptr), OptionsResult::Run);
    EXPECT_EQ(o.frames, 3);
}

}  // namespace
