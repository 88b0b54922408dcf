// The command line of the lumivale executable.
//
//   ShellOptions o;
//   std::string error;
//   switch (parseOptions(argc, argv, o, &error)) {
//   case OptionsResult::Run:   ... start the game with o ...
//   case OptionsResult::Help:  std::fputs(usageText().c_str(), stdout); return 0;
//   case OptionsResult::Version: std::fputs(versionText().c_str(), stdout); return 0;
//   case OptionsResult::Error: std::fprintf(stderr, "%s\n%s", error.c_str(),
//                                           usageText().c_str()); return 2;
//   }
//
// One table (optionTable()) makes the parser, --help and the manual page, so
// they cannot disagree: a new option is a field of ShellOptions and one row
// of the table in Options.cpp. CLI11 splits the command line (--opt value and
// --opt=value alike); each row reads the words given to its option.
//
// Parsing only checks the form of each value; whether a folder can be written
// or a script file read is found out when the game starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ShellOptions {
    std::string dataDir;        // --data-dir: the player's data folder ("" = the XDG one)
    std::string lang;           // --lang: language tag answered to the game ("" = the player's choice or the locale)
    std::string country;        // --country: two-letter country code ("" = from the locale)
    bool headless = false;      // --headless: SDL's offscreen driver, no window
    int frames = 0;             // --frames: quit after this many frames (0 = run until closed)
    std::string script;         // --script: timed input, see docs/SCRIPTS.md
    std::string screenshot;     // --screenshot: PNG of the last frame
    int screenshotEvery = 0;    // --screenshot-every N DIR: a PNG every N frames ...
    std::string screenshotDir;  // ... into this folder
    std::string report;         // --report: a line per screenshot saying what it shows
    std::string
        playMode;        // --play MODE [N]: "stage", "dark" or "time-attack" starts that game at once ("" = the menus)
    int playLevel = 0;   // ... its level (stage: 1 .. 1000; dark: 1 .. 600; 0 for time attack)
    std::string replay;  // --replay FILE: play a replay back up to its result ("" = none)
    int raceHostPort = 0;      // --race-host [PORT]: host a race on this port (0 = not hosting)
    std::string raceJoinHost;  // --race-join HOST[:PORT]: join the race there
    int raceJoinPort = 0;
    bool realTime = false;  // --real-time: pace headless frames by the clock
    long seed = -1;         // --seed N: every random draw of the game seeded with N (-1 = the clock's second)
    std::string server;     // --server URL: the games service ("" = the platform setting, else none)

    int width = 480;  // --size WxH: the window's size at start, in pixels
    int height = 800;
};

enum class OptionsResult { Run, Help, Version, Error };

// One option of the table.
struct OptionRow {
    std::string name;     // "--data-dir"
    std::string value;    // what follows it, as --help shows it: "DIR", "[PORT]"; "" for a switch
    std::string help;     // what it does, as --help and the manual page say it
    std::string manual;   // said after help in the manual page only ("" for nothing more)
    int maxWords = 0;     // how many words after the option it takes at the most (0 for a switch)
    std::string omitted;  // the word read when an optional value is left out ("" when it is required)
    // Reads the words given to the option (none up to maxWords; `--opt=v` is
    // one) into the options and returns what is wrong with them, "" when
    // nothing is; `name` is the row's. Empty for the rows that end parsing.
    std::function<std::string(const std::string& name, const std::vector<std::string>& words, ShellOptions& o)> read;
    // Help or Version: the option ends parsing with that result.
    OptionsResult stops = OptionsResult::Run;
};

// Every option, in the order --help lists them.
const std::vector<OptionRow>& optionTable();

// argv[0] is the program name and is skipped. A lone "--" is accepted and
// ignored, so that `scripts/run -- --help` works. Options are read in order:
// the first mistake, --help or --version ends parsing.
OptionsResult parseOptions(int argc, const char* const* argv, ShellOptions& out, std::string* error);
OptionsResult parseOptions(const std::vector<std::string>& args, ShellOptions& out, std::string* error);

// What --help prints (also printed after an option error).
std::string usageText();
// What --version prints: "lumivale 1.0.0" and a newline.
std::string versionText();
