#include "desktop/shell/Options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <charconv>

#include "desktop/online/OnlineClient.h"
#include "desktop/race/DesktopRace.h"
#include "desktop/shell/Manual.h"

namespace {

using Words = std::vector<std::string>;
using Reader = std::function<std::string(const std::string& name, const Words& words, ShellOptions& o)>;

// Accepts only text that is a whole decimal number from 1 up to the largest int. from_chars takes
// no leading space or '+', and the end check refuses leftovers, so "12x" fails although 12 was
// read. A number too big for int fails through ec, and "-5" through the range test. On failure out
// keeps its old value.
bool parseCount(const std::string& text, int& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return false;
    out = value;
    return true;
}

// A language tag such as "ko", "pt-BR", "zh_CN" or "zh-Hans". The game keeps
// it in a small fixed field and matches it by prefix, so anything longer or
// with other characters can only be a mistake.
bool isLanguageTag(const std::string& tag) {
    if (tag.empty() || tag.size() > 16) return false;
    // The characters are read as unsigned because the isalnum family is undefined for negative
    // values, which a plain char can hold for bytes above 127.
    for (unsigned char c : tag)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    // Starting with a letter also catches a forgotten value: in "--lang --headless" the tag would
    // be "--headless", which is refused here.
    return std::isalpha(static_cast<unsigned char>(tag[0]));
}

// The country code also names a flag picture, so only the two-letter form
// is let through.
bool isServerAddress(const std::string& url) {
    std::string kept;
    return OnlineClient::checkServer(url, kept, nullptr);
}

// The country code also names a flag picture, so only the two-letter form
// is let through.
bool isCountryCode(const std::string& code) {
    // The case is kept as typed, so "kr" and "KR" both pass and reach the options unchanged.
    return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
           std::isalpha(static_cast<unsigned char>(code[1]));
}

// The readers of the table's rows: each returns what is wrong, "" when nothing is.

Reader flag(bool ShellOptions::*field) {
    return [field](const std::string&, const Words&, ShellOptions& o) {
        o.*field = true;
        return std::string();
    };
}

// One word, not empty, kept as it is; `needs` says what it must be.
Reader word(std::string ShellOptions::*field, const std::string& needs) {
    return [field, needs](const std::string& name, const Words& w, ShellOptions& o) {
        if (w.empty() || w[0].empty()) return name + " needs " + needs;
        o.*field = w[0];
        return std::string();
    };
}

// One word that `valid` accepts; `needs` says what it must be, `kind` what it is not.
Reader checked(std::string ShellOptions::*field, bool (*valid)(const std::string&), const std::string& needs,
               const std::string& kind) {
    return [=](const std::string& name, const Words& w, ShellOptions& o) {
        if (w.empty()) return name + " needs " + needs;
        if (!valid(w[0])) return name + ": not " + kind + ": '" + w[0] + "'";
        o.*field = w[0];
        return std::string();
    };
}

Reader count(int ShellOptions::*field, const std::string& needs) {
    return [field, needs](const std::string& name, const Words& w, ShellOptions& o) {
        if (w.empty()) return name + " needs " + needs;
        if (!parseCount(w[0], o.*field)) return name + ": not a positive number: '" + w[0] + "'";
        return std::string();
    };
}

std::string readScreenshotEvery(const std::string& name, const Words& w, ShellOptions& o) {
    if (w.empty()) return name + " needs a number of frames and a folder";
    if (!parseCount(w[0], o.screenshotEvery)) return name + ": not a positive number: '" + w[0] + "'";
    if (w.size() < 2 || w[1].empty()) return name + " needs a folder after the number";
    o.screenshotDir = w[1];
    return "";
}

// "WxH", each side from 1 to 16384 pixels.
std::string readSize(const std::string& name, const Words& w, ShellOptions& o) {
    if (w.empty()) return name + " needs a window size, such as 1280x720";
    const std::string& text = w[0];
    const size_t x = text.find_first_of("xX");
    int width = 0, height = 0;
    if (x == std::string::npos || !parseCount(text.substr(0, x), width) || !parseCount(text.substr(x + 1), height) ||
        width > 16384 || height > 16384)
        return name + ": not a size WIDTHxHEIGHT (1 to 16384 pixels each): '" + text + "'";
    o.width = width;
    o.height = height;
    return "";
}

std::string readPlay(const std::string& name, const Words& w, ShellOptions& o) {
    if (w.empty()) return name + " needs a mode, such as: --play stage 7, --play dark 5 or --play time-attack";
    const std::string& mode = w[0];
    if (mode == "time-attack") {
        if (w.size() > 1) return name + " time-attack takes no level: unexpected argument: " + w[1];
        o.playMode = mode;
        o.playLevel = 0;
        return "";
    }
    if (mode != "stage" && mode != "dark")
        return name + ": unknown mode: '" + mode + "' (the modes are stage, dark and time-attack)";
    const int last = mode == "stage" ? 1000 : 600;
    const std::string what = std::string(mode == "stage" ? "level" : "stage") + " from 1 to " + std::to_string(last);
    if (w.size() < 2) return name + " " + mode + " needs a " + what;
    int level = 0;
    if (!parseCount(w[1], level) || level > last) return name + " " + mode + ": not a " + what + ": '" + w[1] + "'";
    o.playMode = mode;
    o.playLevel = level;
    return "";
}

std::string readRaceHost(const std::string& name, const Words& w, ShellOptions& o) {
    int port = 0;
    if (w.empty() || !parseCount(w[0], port) || port > 65535)
        return name + ": not a port number: '" + (w.empty() ? "" : w[0]) + "'";
    o.raceHostPort = port;
    return "";
}

std::string readRaceJoin(const std::string& name, const Words& w, ShellOptions& o) {
    if (w.empty() || w[0].empty()) return name + " needs a host, such as 192.168.1.20 or localhost:47811";
    std::string host;
    uint16_t port = 0;
    if (!DesktopRace::splitAddress(w[0], host, port, kRaceDefaultPort))
        return name + ": not HOST or HOST:PORT: '" + w[0] + "'";
    o.raceJoinHost = host;
    o.raceJoinPort = port;
    return "";
}

// srand48 keeps the low 32 bits of its seed: larger ones would only repeat these.
constexpr long kMaxSeed = 4294967295L;

std::string readSeed(const std::string& name, const Words& w, ShellOptions& o) {
    long seed = 0;
    const std::string text = w.empty() ? "" : w[0];
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || seed < 0 || seed > kMaxSeed)
        return name + ": not a seed from 0 to " + std::to_string(kMaxSeed) + ": '" + text + "'";
    o.seed = seed;
    return "";
}

// Thrown out of CLI11's parse by a row's option: a mistake, or a row that ends parsing.
struct Stop {
    OptionsResult result;
    std::string error;
};

void readInto(const OptionRow& row, const Words& words, ShellOptions& o) {
    std::string wrong = row.read(row.name, words, o);
    if (!wrong.empty()) throw Stop{OptionsResult::Error, wrong};
}

}  // namespace

const std::vector<OptionRow>& optionTable() {
    static const std::vector<OptionRow> rows = {
        {.name = "--help", .help = "show this help and exit", .stops = OptionsResult::Help},
        {.name = "--version", .help = "show the version and exit", .stops = OptionsResult::Version},
        {.name = "--data-dir",
         .value = "DIR",
         .help = "keep the player's data in DIR (default: $XDG_DATA_HOME/lumivale)",
         .manual = "Two players can play two instances on one machine, each with a folder of their own; "
                   "the catalogue's pictures are then cached in DIR/cache/.",
         .maxWords = 1,
         .read = word(&ShellOptions::dataDir, "a folder")},
        {.name = "--lang",
         .value = "TAG",
         .help = "play in this language, e.g. ko, ja, pt-BR, zh-Hans (default: the one chosen in the game, "
                 "else LANGUAGE or the locale)",
         .manual = "Without it the game speaks the language the player chose in its settings, else the first "
                   "language of LANGUAGE that it has, else that of LC_ALL, LC_MESSAGES or LANG, as gettext does.",
         .maxWords = 1,
         .read = checked(&ShellOptions::lang, isLanguageTag, "a language tag, such as ko or pt-BR", "a language tag")},
        {.name = "--country",
         .value = "CC",
         .help = "report this two-letter country code, e.g. KR, DE (default: from the locale)",
         .maxWords = 1,
         .read = checked(&ShellOptions::country, isCountryCode, "a two-letter country code, such as KR",
                         "a two-letter country code")},
        {.name = "--headless",
         .help = "run without a window (SDL's offscreen driver)",
         .read = flag(&ShellOptions::headless)},
        {.name = "--size",
         .value = "WxH",
         .help = "open the window W x H pixels, e.g. 1280x720 (default 480x800; headless too)",
         .manual = "The game's layout keeps its shape, scaled to fit and centred; the backgrounds fill the rest "
                   "of the window.",
         .maxWords = 1,
         .read = readSize},
        {.name = "--frames",
         .value = "N",
         .help = "quit after N frames",
         .maxWords = 1,
         .read = count(&ShellOptions::frames, "a number of frames")},
        {.name = "--script",
         .value = "FILE",
         .help = "play timed input from FILE (see the script files below)",
         .maxWords = 1,
         .read = word(&ShellOptions::script, "a file")},
        {.name = "--screenshot",
         .value = "FILE",
         .help = "write the last frame to FILE as a PNG",
         .maxWords = 1,
         .read = word(&ShellOptions::screenshot, "a file name")},
        {.name = "--screenshot-every",
         .value = "N DIR",
         .help = "write every Nth frame to DIR/frame-NNNNNN.png",
         .maxWords = 2,
         .read = readScreenshotEvery},
        {.name = "--report",
         .value = "FILE",
         .help = "write a line per screenshot to FILE: the picture, the scene, its shown layers and popups, "
                 "named marks, the platform overlay open and the pictures shown",
         .manual = "Each run starts the file afresh.",
         .maxWords = 1,
         .read = word(&ShellOptions::report, "a file name")},
        {.name = "--play",
         .value = "MODE [N]",
         .help = "start a game at once, past the menus; leaving it goes to the main menu:\n"
                 "--play stage N: stage N, 1 to 1000;\n"
                 "--play dark N: dark stage N, 1 to 600;\n"
                 "--play time-attack: a time-attack game",
         .maxWords = 2,
         .read = readPlay},
        {.name = "--replay",
         .value = "FILE",
         .help = "play the replay in FILE back up to its result screen (the data folder's replays/ keeps the "
                 "last game and the best of each level)",
         .manual = "The player's input is ignored and nothing is recorded. A file the game cannot play (damaged, "
                   "of another version, on another maze, or no game that could have been played) is refused "
                   "with its reason and exit status 2; lumivale-levels verify FILE checks one without playing it.",
         .maxWords = 1,
         .read = word(&ShellOptions::replay, "a replay file, such as ~/.local/share/lumivale/replays/last.lvr")},
        {.name = "--real-time",
         .help = "with --headless: run frames at the clock's pace (for two games that "
                 "race each other)",
         .read = flag(&ShellOptions::realTime)},
        {.name = "--seed",
         .value = "N",
         .help = "seed the game's random draws with N instead of the clock's second, to play a game again "
                 "the same way (the maze of time attack, the level of a race, a dark race's draw)",
         .manual = "The game draws with the POSIX 48-bit generator, reseeding it before each draw; with --seed "
                   "every reseed uses N. A replay (--replay) needs none: it names its maze.",
         .maxWords = 1,
         .read = readSeed},
        {.name = "--race-host",
         .value = "[PORT]",
         .help = "host a two-player race on PORT (default " + std::to_string(kRaceDefaultPort) + ")",
         .maxWords = 1,
         .omitted = std::to_string(kRaceDefaultPort),
         .read = readRaceHost},
        {.name = "--race-join",
         .value = "HOST[:PORT]",
         .help = "join the race hosted at HOST (default port " + std::to_string(kRaceDefaultPort) + ")",
         .maxWords = 1,
         .read = readRaceJoin},
        {.name = "--server",
         .value = "URL",
         .help = "play online through the games service at URL, an https address (default: the platform "
                 "setting games_server, else none)",
         .manual = "The service keeps the player's account, the world leaderboards, the record of online races "
                   "and pairs players for quick matches and invitations (see lumivale-server). Plain http is "
                   "taken only for a service on this computer (127.0.0.1, [::1], localhost).",
         .maxWords = 1,
         .read = checked(&ShellOptions::server, isServerAddress,
                         "the address of a games service, such as https://games.example.org",
                         "an https address (or http on this computer)")},
    };
    return rows;
}

OptionsResult parseOptions(const std::vector<std::string>& given, ShellOptions& out, std::string* error) {
    ShellOptions o;
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return OptionsResult::Error;
    };
    // CLI11 wants the arguments last first; a lone "--" is dropped.
    std::vector<std::string> args;
    for (auto it = given.rbegin(); it != given.rend(); ++it)
        if (*it != "--") args.push_back(*it);

    CLI::App app;
    app.set_help_flag();  // the table's own row stands for it
    app.allow_extras();   // said below, in our words
    for (const OptionRow& row : optionTable()) {
        CLI::Option* option = nullptr;
        if (row.stops != OptionsResult::Run) {
            const OptionsResult result = row.stops;
            option = app.add_flag_callback(result == OptionsResult::Help ? "-h," + row.name : row.name, [result] {
                throw Stop{result, ""};
            });
        } else if (row.maxWords == 0) {
            option = app.add_flag_callback(row.name, [&row, &o] { readInto(row, {}, o); });
        } else {
            option = app.add_option(row.name, [&row, &o](const CLI::results_t& words) {
                readInto(row, words, o);
                return true;
            });
            // An option whose value may be left out reads its row's stand-in
            // for it; every other one needs at least one word.
            option->expected(row.omitted.empty() ? 1 : 0, row.maxWords);
            if (!row.omitted.empty()) option->default_str(row.omitted);
        }
        // Read in order, so that the first mistake is the one said.
        option->trigger_on_parse();
    }
    try {
        app.parse(args);
    } catch (const Stop& stop) {
        if (stop.result == OptionsResult::Error) return fail(stop.error);
        return stop.result;
    } catch (const CLI::ArgumentMismatch&) {
        // The words ran out: the option that wanted them is the last argument.
        for (const OptionRow& row : optionTable())
            if (row.name == args.front()) return fail(row.read(row.name, {}, o));
        return fail("a value is missing after " + args.front());
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    const std::vector<std::string> extra = app.remaining();
    if (!extra.empty())
        return fail((extra[0].size() > 1 && extra[0][0] == '-' ? "unknown option: " : "unexpected argument: ") +
                    extra[0]);
    if (o.raceHostPort && !o.raceJoinHost.empty()) return fail("--race-host and --race-join cannot be used together");
    if (!o.replay.empty() && !o.playMode.empty()) return fail("--replay and --play cannot be used together");
    out = std::move(o);
    return OptionsResult::Run;
}

OptionsResult parseOptions(int argc, const char* const* argv, ShellOptions& out, std::string* error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args, out, error);
}

#ifndef LUMIVALE_VERSION
#define LUMIVALE_VERSION "unknown"
#endif

std::string versionText() { return std::string("lumivale ") + LUMIVALE_VERSION + "\n"; }

std::string usageText() { return helpText(optionTable()); }
