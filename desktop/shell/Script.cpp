#include "desktop/shell/Script.h"

#include <SDL_keycode.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

bool parseFloat(const std::string& text, float& out) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "30" is 30 frames, "0.5s" is half a second. Seconds are rounded to whole
// frames because the game only ever sees whole frames.
bool parseTime(const std::string& text, int& frames) {
    if (text.empty()) return false;
    if (text.back() == 's') {
        float seconds = 0;
        if (!parseFloat(text.substr(0, text.size() - 1), seconds) || seconds < 0) return false;
        double f = std::round(double(seconds) * kScriptFramesPerSecond);
        if (f > 1e8) return false;
        frames = int(f);
        return true;
    }
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return false;
    frames = v;
    return true;
}

}  // namespace

int scriptKeyCode(const std::string& name) {
    struct Named { const char* name; int key; };
    static const Named keys[] = {
        {"back", SDLK_ESCAPE}, {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE},
        {"up", SDLK_UP},       {"down", SDLK_DOWN},     {"left", SDLK_LEFT},
        {"right", SDLK_RIGHT}, {"enter", SDLK_RETURN},  {"space", SDLK_SPACE},
    };
    for (const auto& k : keys)
        if (name == k.name) return k.key;
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        // SDL's keycodes of letters and digits are their lower-case characters.
        if (std::isalpha(c)) return std::tolower(c);
        if (std::isdigit(c)) return c;
    }
    return 0;
}

bool parseScript(const std::string& text, Script& out, std::string* error) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        auto point = [&](size_t at, lv::Vec2& p) {
            return parseFloat(w[at], p.x) && parseFloat(w[at + 1], p.y);
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        if (verb == "wait") {
            if (w.size() != 2) return fail("wait takes one time, such as 30 or 0.5s");
            c.kind = ScriptCommand::Kind::Wait;
            if (!parseTime(w[1], c.frames)) return fail("not a time: '" + w[1] + "'");
        } else if (verb == "tap") {
            if (w.size() != 3) return fail("tap takes a position: tap X Y");
            c.kind = ScriptCommand::Kind::Tap;
            if (!point(1, c.from)) return fail("not a position: '" + w[1] + " " + w[2] + "'");
            c.to = c.from;
        } else if (verb == "drag") {
            if (w.size() != 5 && w.size() != 6)
                return fail("drag takes two positions and an optional time: drag X1 Y1 X2 Y2 [TIME]");
            c.kind = ScriptCommand::Kind::Drag;
            if (!point(1, c.from) || !point(3, c.to)) return fail("drag: not a position");
            c.frames = 10;
            if (w.size() == 6 && !parseTime(w[5], c.frames))
                return fail("not a time: '" + w[5] + "'");
            if (c.frames < 1) c.frames = 1;
        } else if (verb == "key") {
            if (w.size() != 2) return fail("key takes one key name, such as back or left");
            c.kind = ScriptCommand::Kind::Key;
            c.key = scriptKeyCode(w[1]);
            if (c.key == 0) return fail("unknown key: '" + w[1] + "'");
        } else if (verb == "screenshot") {
            if (w.size() != 2) return fail("screenshot takes one file name");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.path = w[1];
        } else if (verb == "quit") {
            if (w.size() != 1) return fail("quit takes nothing");
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command: '" + verb + "'");
        }
        script.commands.push_back(std::move(c));
    }
    out = std::move(script);
    return true;
}
