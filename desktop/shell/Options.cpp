#include "desktop/shell/Options.h"

#include <cctype>
#include <charconv>

#include "desktop/race/DesktopRace.h"

namespace {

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
    for (unsigned char c : tag)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return std::isalpha(static_cast<unsigned char>(tag[0]));
}

// "WxH", each side from 1 to 16384 pixels.
bool parseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int a = 0, b = 0;
    if (!parseCount(text.substr(0, x), a) || !parseCount(text.substr(x + 1), b)) return false;
    if (a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// The country code also names a flag picture, so only the two-letter form
// is let through.
bool isCountryCode(const std::string& code) {
    return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
           std::isalpha(static_cast<unsigned char>(code[1]));
}

}  // namespace

OptionsResult parseOptions(const std::vector<std::string>& args, ShellOptions& out,
                           std::string* error) {
    ShellOptions o;
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return OptionsResult::Error;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option: the next argument, which must exist.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--") {
            continue;
        } else if (a == "--help" || a == "-h") {
            return OptionsResult::Help;
        } else if (a == "--version") {
            return OptionsResult::Version;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--lang") {
            if (!value(v)) return fail("--lang needs a language tag, such as ko or pt-BR");
            if (!isLanguageTag(v)) return fail("--lang: not a language tag: '" + v + "'");
            o.lang = v;
        } else if (a == "--country") {
            if (!value(v)) return fail("--country needs a two-letter country code, such as KR");
            if (!isCountryCode(v)) return fail("--country: not a two-letter country code: '" + v + "'");
            o.country = v;
        } else if (a == "--frames") {
            if (!value(v)) return fail("--frames needs a number of frames");
            if (!parseCount(v, o.frames)) return fail("--frames: not a positive number: '" + v + "'");
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.script = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--report") {
            if (!value(v) || v.empty()) return fail("--report needs a file name");
            o.report = v;
        } else if (a == "--screenshot-every") {
            if (!value(v)) return fail("--screenshot-every needs a number of frames and a folder");
            if (!parseCount(v, o.screenshotEvery))
                return fail("--screenshot-every: not a positive number: '" + v + "'");
            if (!value(v) || v.empty()) return fail("--screenshot-every needs a folder after the number");
            o.screenshotDir = v;
        } else if (a == "--play") {
            if (!value(v))
                return fail("--play needs a mode, such as: --play stage 7, --play dark 5 or --play time-attack");
            if (v == "time-attack") {
                o.playMode = v;
                o.playLevel = 0;
                continue;
            }
            if (v != "stage" && v != "dark")
                return fail("--play: unknown mode: '" + v + "' (the modes are stage, dark and time-attack)");
            const int last = v == "stage" ? 1000 : 600;
            const std::string range = "from 1 to " + std::to_string(last);
            std::string n;
            if (!value(n)) return fail("--play " + v + " needs a " + (v == "stage" ? "level " : "stage ") + range);
            int level = 0;
            if (!parseCount(n, level) || level > last)
                return fail("--play " + v + ": not a " + (v == "stage" ? "level " : "stage ") + range + ": '" + n + "'");
            o.playMode = v;
            o.playLevel = level;
        } else if (a == "--race-host") {
            o.raceHostPort = kRaceDefaultPort;
            // The port is optional: a following number is it.
            if (i + 1 < args.size() && !args[i + 1].empty() && std::isdigit(static_cast<unsigned char>(args[i + 1][0]))) {
                int port = 0;
                if (!parseCount(args[++i], port) || port > 65535)
                    return fail("--race-host: not a port number: '" + args[i] + "'");
                o.raceHostPort = port;
            }
        } else if (a == "--race-join") {
            if (!value(v) || v.empty()) return fail("--race-join needs a host, such as 192.168.1.20 or localhost:47811");
            std::string host;
            uint16_t port = 0;
            if (!DesktopRace::splitAddress(v, host, port, kRaceDefaultPort))
                return fail("--race-join: not HOST or HOST:PORT: '" + v + "'");
            o.raceJoinHost = host;
            o.raceJoinPort = port;
        } else if (a == "--real-time") {
            o.realTime = true;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs a window size, such as 1280x720");
            if (!parseSize(v, o.width, o.height))
                return fail("--size: not a size WIDTHxHEIGHT (1 to 16384 pixels each): '" + v + "'");
        } else if (!a.empty() && a[0] == '-') {
            return fail("unknown option: " + a);
        } else {
            return fail("unexpected argument: " + a);
        }
    }
    if (o.raceHostPort && !o.raceJoinHost.empty()) return fail("--race-host and --race-join cannot be used together");
    out = std::move(o);
    return OptionsResult::Run;
}

OptionsResult parseOptions(int argc, const char* const* argv, ShellOptions& out,
                           std::string* error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args, out, error);
}

#ifndef LUMIVALE_VERSION
#define LUMIVALE_VERSION "unknown"
#endif

std::string versionText() { return std::string("lumivale ") + LUMIVALE_VERSION + "\n"; }

std::string usageText() {
    return R"(Usage: lumivale [OPTION]...
A maze game: steer the bug from gate to gate.

Options:
  --help                    show this help and exit
  --version                 show the version and exit
  --data-dir DIR            keep the player's data in DIR
                            (default: $XDG_DATA_HOME/lumivale)
  --lang TAG                play in this language, e.g. ko, ja, pt-BR, zh-Hans
                            (default: from the locale)
  --country CC              report this two-letter country code, e.g. KR, DE
  --headless                run without a window (SDL's offscreen driver)
  --size WxH                open the window W x H pixels, e.g. 1280x720
                            (default 480x800; headless too); the layout
                            keeps its shape, centred, the backgrounds fill
                            the rest
  --frames N                quit after N frames
  --script FILE             play timed input from FILE (see below)
  --screenshot FILE         write the last frame to FILE as a PNG
  --screenshot-every N DIR  write every Nth frame to DIR/frame-NNNNNN.png
  --report FILE             write a line per screenshot to FILE: the picture,
                            the scene, its shown layers and popups, named
                            marks, the platform overlay open and the
                            pictures shown
  --play stage N            start stage N (1 to 1000) at once, past the menus;
                            leaving the game goes to the main menu
  --play dark N             start dark stage N (1 to 600) at once, the same way
  --play time-attack        start a time-attack game at once, the same way
  --real-time               with --headless: run frames at the clock's pace
                            (for two games that race each other)
  --race-host [PORT]        host a two-player race on PORT (default 47810)
  --race-join HOST[:PORT]   join the race hosted at HOST (default port 47810)

Keys: F11 fullscreen, Escape or Backspace back; in a game the arrow keys or
W/A/S/D steer (a game controller's pad or stick too), P, Pause or the
controller's Start pauses, H or Enter (a controller's A) shows the route with
a hint item; in a dark stage T (a controller's X) places a torch where the
bug stands and F (Y) uses the flash; R opens the race page (host a race, or
join one found on the local network). On the menus the arrows or Tab move
the focus and Enter or Space press; the mouse wheel, Page Up/Down, Home and
End scroll the stage selections.

Script files: one command a line, '#' starts a comment; positions are in
the game's 480 x 800 layout, (0, 0) at the bottom left. Times are frames
(60 a second) or seconds with an 's': 30, 0.5s.
  wait TIME                   do nothing for TIME
  tap X Y                     press and release at (X, Y)
  drag X1 Y1 X2 Y2 [TIME]     press at (X1, Y1), move to (X2, Y2) over TIME
                              (default 10 frames), release
  key NAME                    press and release a key: back, up, down, left,
                              right, enter, space, tab, pageup, pagedown,
                              home, end, pause, f11, a letter or a digit
  wheel N [X Y]               roll the mouse wheel N notches (-100 to 100,
                              positive away from the player) at (X, Y), or
                              where the last tap, drag or wheel left the mouse
  screenshot FILE             write the current frame to FILE as a PNG
  quit                        end the game
docs/SCRIPTS.md in the source tree has the whole format. Example:
  wait 3.2s
  tap 290 45
  drag 240 300 240 500 0.2s
  key back

Exit status: 0 on success, 1 when the game cannot start, 2 on a bad command line.
)";
}
