#include "desktop/shell/Manual.h"

#include <cctype>
#include <sstream>

namespace {

constexpr size_t kWidth = 79;       // of --help's lines
constexpr size_t kTermColumn = 28;  // where --help starts the text beside an option or a term

const char* const kSummary = "a maze game: steer the bug from gate to gate";

const char* const kDescription =
    "A small bug runs from junction to junction through 1000 stage mazes, time attack, 600 dark stages lit by "
    "torches and flashes, and two-player races. Every move takes the bug along a whole corridor until the next "
    "turn.\n\n"
    "The game plays with the mouse, with the keyboard alone (the arrow keys or Tab move the focus, Enter or "
    "Space presses) or with a game controller.";

// The words of `text` filled into lines of kWidth that start with `indent`
// spaces (the first one with `first`). Paragraphs, split on empty lines, stay
// apart by one; a single line break is kept.
std::string wrap(const std::string& text, size_t indent, size_t first) {
    std::string out;
    std::string line(first, ' ');
    bool empty = true;
    auto end = [&] {
        out += line + "\n";
        line.assign(indent, ' ');
        empty = true;
    };
    std::string w;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c != ' ' && c != '\n') {
            w += c;
            continue;
        }
        if (!w.empty()) {
            if (!empty && line.size() + 1 + w.size() > kWidth) end();
            line += (empty ? "" : " ") + w;
            empty = false;
            w.clear();
        }
        if (c == '\n') {
            end();
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                out += "\n";
                ++i;
            }
        }
    }
    return out;
}

// "  term" and its text beside it at the term column, or below it when the
// term is too long.
std::string termLine(const std::string& term, const std::string& text) {
    std::string head = "  " + term;
    if (head.size() + 2 > kTermColumn) return head + "\n" + wrap(text, kTermColumn, kTermColumn);
    std::string body = wrap(text, kTermColumn, kTermColumn);
    return head + body.substr(head.size());
}

// Plain text as roff reads it: hyphens and backslashes escaped, option names
// in bold, and no line that roff would take for a request.
std::string roff(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i + 2 < text.size() && text[i + 1] == '-' &&
            std::islower(static_cast<unsigned char>(text[i + 2])) &&
            (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
            size_t end = i + 2;
            while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-'))
                ++end;
            out += "\\fB";
            for (size_t k = i; k < end; ++k) out += text[k] == '-' ? "\\-" : std::string(1, text[k]);
            out += "\\fR";
            i = end - 1;
        } else if (c == '-') {
            out += "\\-";
        } else if (c == '\\') {
            out += "\\e";
        } else if (c == '\n') {
            out += "\n.br\n";
        } else if ((c == '.' || c == '\'') && (i == 0 || text[i - 1] == '\n')) {
            out += "\\&";
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Paragraphs as roff paragraphs, one sentence run a line.
std::string roffParagraphs(const std::string& text) {
    std::string out;
    std::string rest = text;
    bool first = true;
    while (!rest.empty()) {
        size_t gap = rest.find("\n\n");
        if (!first) out += ".PP\n";
        first = false;
        out += roff(rest.substr(0, gap)) + "\n";
        rest = gap == std::string::npos ? "" : rest.substr(gap + 2);
    }
    return out;
}

std::string roffTerm(const std::string& term, TermStyle style) {
    switch (style) {
    case TermStyle::Name: return "\\fB" + roff(term) + "\\fR";
    case TermStyle::Path: return "\\fI" + roff(term) + "\\fR";
    case TermStyle::Command: break;
    }
    const size_t space = term.find(' ');
    if (space == std::string::npos) return "\\fB" + roff(term) + "\\fR";
    return "\\fB" + roff(term.substr(0, space)) + "\\fR \\fI" + roff(term.substr(space + 1)) + "\\fR";
}

std::string optionTerm(const OptionRow& row) { return row.value.empty() ? row.name : row.name + " " + row.value; }

}  // namespace

std::vector<ManualSection> manualSections(const std::string& dataDir) {
    return {
        {.title = "Keys",
         .manualTitle = "KEYS",
         .text = "F11 fullscreen, Escape or Backspace back; in a game the arrow keys or W/A/S/D steer (a game "
                 "controller's pad or stick too), P, Pause or the controller's Start pauses, H (a controller's "
                 "Y) shows the route with a hint item (Enter never does); in a dark stage T (a controller's X) "
                 "places a torch where the bug stands and F (Y) uses the flash. W/A/S/D, H, P, T and F can be "
                 "changed in the game's settings; the arrows, Escape and Pause always play. R opens the race "
                 "page (host a race, or join one found on the local network). On the menus the arrows or Tab move the "
                 "focus and Enter "
                 "or Space press; the mouse wheel, Page Up/Down, Home and End scroll the stage selections."},
        {.title = "Script files",
         .manualTitle = "SCRIPTS",
         .text = "One command a line, '#' starts a comment; positions are in the game's 480 x 800 layout, (0, 0) "
                 "at the bottom left. Times are frames (60 a second) or seconds with an 's': 30, 0.5s. A script "
                 "must be a regular file of at most 1 MiB, and no time in it, nor the whole script, may run "
                 "longer than 24 hours.",
         .items = {{"wait TIME", "do nothing for TIME"},
                   {"tap X Y", "press and release at (X, Y)"},
                   {"drag X1 Y1 X2 Y2 [TIME]",
                    "press at (X1, Y1), move to (X2, Y2) over TIME (default 10 "
                    "frames), release"},
                   {"key NAME",
                    "press and release a key: back, up, down, left, right, enter, space, tab, "
                    "pageup, pagedown, home, end, pause, f11, a letter or a digit"},
                   {"wheel N [X Y]",
                    "roll the mouse wheel N notches (-100 to 100, not 0; positive away from "
                    "the player) at (X, Y), or where the last tap, drag or wheel left the mouse"},
                   {"screenshot FILE", "write the current frame to FILE as a PNG"},
                   {"quit", "end the game"},
                   {"until WORD [TIME]",
                    "wait until the screen's --report line has WORD in it, at most TIME "
                    "(default 60s); the run fails when it does not come"}},
         .after = "docs/SCRIPTS.md in the source tree has the whole format. An example, through the logo screen, "
                  "a tap on the start button, a drag and back:",
         .example = {"wait 3.2s", "tap 290 45", "drag 240 300 240 500 0.2s", "key back"}},
        {.title = "Environment",
         .manualTitle = "ENVIRONMENT",
         .items = {{"XDG_DATA_HOME",
                    "the player's data folder is lumivale/ in it (default, and when it is no "
                    "usable folder: ~/.local/share, in HOME or else in the home folder the "
                    "password database gives)"},
                   {"XDG_CACHE_HOME", "the catalogue's pictures are cached in lumivale/ in it (default: ~/.cache)"},
                   {"LC_ALL, LC_MESSAGES, LANG",
                    "the first one set gives the language and the country, unless "
                    "--lang or --country says otherwise"},
                   {"DISPLAY, WAYLAND_DISPLAY",
                    "the desktop the window opens on; with neither set only "
                    "--headless runs"},
                   {"SDL_VIDEODRIVER", "the video driver SDL uses, instead of the one it finds"},
                   {"LUMIVALE_RESOURCES", "a resource folder searched before the installed one"}},
         .terms = TermStyle::Name,
         .inHelp = false},
        {.title = "Files",
         .manualTitle = "FILES",
         .items = {{"$XDG_DATA_HOME/lumivale/",
                    "The player's data (or the folder given with --data-dir): settings.db (the settings and the "
                    "player's record), leveldata.dat, darkmodedata.dat and darkmodeperfect.dat (the progress of "
                    "every level), platform.db (the local profile, achievements and leaderboards) and replays/ "
                    "(the replay of the last finished game, last.lvr, and of the best won game of each stage "
                    "level, dark stage and time-attack maze, stage-0007.lvr, dark-012.lvr, time-attack-0742.lvr, "
                    "with time-attack.lvr the best of all; at most 16 MiB). A store proven damaged is moved aside "
                    "as NAME.broken-TIME and kept, and what still reads of it is salvaged; one that cannot be "
                    "written or opened now is read as it stands and never written. Either is said in the game "
                    "and on the command line."},
                   {"$XDG_CACHE_HOME/lumivale/catalogue/",
                    "The cross-promotion catalogue's pictures (DIR/cache/catalogue/ with --data-dir), at most "
                    "32 MB; those the catalogue no longer names are removed."},
                   {dataDir + "/", "The game's pictures, sounds, texts and level files."}},
         .terms = TermStyle::Path,
         .inHelp = false},
        {.title = "Exit status",
         .manualTitle = "EXIT STATUS",
         .text = "0 on success, 1 when the game cannot start, a screenshot or report cannot be written "
                 "whole or the screen a script waits for with until never comes, 2 on a bad command line or "
                 "a replay the game cannot play."},
    };
}

std::string helpText(const std::vector<OptionRow>& options) {
    std::string out = "Usage: lumivale [OPTION]...\n";
    out += std::string(1, static_cast<char>(std::toupper(kSummary[0]))) + (kSummary + 1) + ".\n\nOptions:\n";
    for (const OptionRow& row : options) out += termLine(optionTerm(row), row.help);
    for (const ManualSection& s : manualSections("")) {
        if (!s.inHelp) continue;
        out += "\n" + s.title + ":";
        // A short section stays on its title's line.
        if (s.items.empty() && s.text.size() + s.title.size() + 2 <= kWidth && s.example.empty())
            out += " " + s.text + "\n";
        else
            out += "\n" + (s.text.empty() ? "" : wrap(s.text, 0, 0));
        for (const ManualItem& item : s.items) out += termLine(item.term, item.text);
        if (!s.after.empty()) out += wrap(s.after, 0, 0);
        for (const std::string& line : s.example) out += "  " + line + "\n";
    }
    return out;
}

std::string manualPage(const std::vector<OptionRow>& options, const ManualFacts& facts) {
    std::string out;
    out += ".TH LUMIVALE 6 \"" + facts.date + "\" \"lumivale " + facts.version + "\" \"Games\"\n";
    out += ".SH NAME\nlumivale \\- " + roff(kSummary) + "\n";
    out += ".SH SYNOPSIS\n.B lumivale\n.RI [ OPTION ]...\n";
    out += ".SH DESCRIPTION\n" + roffParagraphs(kDescription);
    out += ".SH OPTIONS\n";
    for (const OptionRow& row : options) {
        out += ".TP\n" + roff(row.name);
        if (!row.value.empty()) out += " \\fI" + roff(row.value) + "\\fR";
        std::string text = row.help;
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        out += "\n" + roff(text) + ".";
        if (!row.manual.empty()) out += "\n" + roff(row.manual);
        out += "\n";
    }
    for (const ManualSection& s : manualSections(facts.dataDir)) {
        out += ".SH " + s.manualTitle + "\n";
        if (!s.text.empty()) out += roffParagraphs(s.text);
        for (const ManualItem& item : s.items)
            out += ".TP\n" + roffTerm(item.term, s.terms) + "\n" + roff(item.text) + "\n";
        if (!s.after.empty()) out += ".PP\n" + roff(s.after) + "\n";
        if (!s.example.empty()) {
            out += ".PP\n.nf\n.RS\n";
            for (const std::string& line : s.example) out += roff(line) + "\n";
            out += ".RE\n.fi\n";
        }
    }
    out += ".SH EXAMPLES\nRun a script without a window and keep the last frame:\n.PP\n.nf\n.RS\n" +
           roff("lumivale --headless --script help.txt --frames 400 --screenshot help.png") + "\n.RE\n.fi\n";
    out += ".PP\nStart dark stage 5 straight away, with the player's data in a folder of its own:\n.PP\n.nf\n.RS\n" +
           roff("lumivale --play dark 5 --data-dir /tmp/second-player") + "\n.RE\n.fi\n";
    return out;
}
