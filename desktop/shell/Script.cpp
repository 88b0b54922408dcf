#include "desktop/shell/Script.h"

#include <SDL2/SDL_keycode.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "engine/Files.h"

namespace {

// Any run of white space separates words, including tabs and the carriage return of a Windows line
// end. There is no quoting, so a file name with a space becomes two words and fails the count
// check of its command.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// from_chars always expects a point as the decimal mark, whatever the locale. It also accepts
// "inf" and "nan", which is why the value must be finite as well.
bool parseFloat(const std::string& text, float& out) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// TooLong is kept apart from NotATime so that a well-formed but excessive time gets its own
// message.
enum class TimeResult { Ok, NotATime, TooLong };

// "30" is 30 frames, "0.5s" is half a second. Seconds are rounded to whole
// frames because the game only ever sees whole frames.
TimeResult parseTime(const std::string& text, int& frames) {
    if (text.empty()) return TimeResult::NotATime;
    if (text.back() == 's') {
        float seconds = 0;
        if (!parseFloat(text.substr(0, text.size() - 1), seconds) || seconds < 0) return TimeResult::NotATime;
        double f = std::round(double(seconds) * kScriptFramesPerSecond);
        if (f > kMaxScriptFrames) return TimeResult::TooLong;
        frames = int(f);
        return TimeResult::Ok;
    }
    if (text.find_first_not_of("0123456789") != std::string::npos) return TimeResult::NotATime;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && v > kMaxScriptFrames)) return TimeResult::TooLong;
    if (ec != std::errc() || end != text.data() + text.size()) return TimeResult::NotATime;
    frames = int(v);
    return TimeResult::Ok;
}

}  // namespace

int scriptKeyCode(const std::string& name) {
    struct Named {
        const char* name;
        int key;
    };
    static const Named keys[] = {
        {"back", SDLK_ESCAPE}, {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE}, {"up", SDLK_UP},
        {"down", SDLK_DOWN},   {"left", SDLK_LEFT},     {"right", SDLK_RIGHT},         {"enter", SDLK_RETURN},
        {"space", SDLK_SPACE}, {"tab", SDLK_TAB},       {"pageup", SDLK_PAGEUP},       {"pagedown", SDLK_PAGEDOWN},
        {"home", SDLK_HOME},   {"end", SDLK_END},       {"pause", SDLK_PAUSE},         {"f11", SDLK_F11},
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
    // The script's clock after each command, as the player will run it.
    std::int64_t clock = 0;
    // Where the mouse would be: a wheel without a position rolls there.
    lv::Vec2 pointer(kScriptCentreX, kScriptCentreY);
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw.substr(0, raw.find('#'));
        std::vector<std::string> w = splitWords(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        auto point = [&](size_t at, lv::Vec2& p) { return parseFloat(w[at], p.x) && parseFloat(w[at + 1], p.y); };
        auto time = [&](const std::string& word, int& frames) {
            switch (parseTime(word, frames)) {
            case TimeResult::Ok: return true;
            case TimeResult::NotATime: return fail("not a time: '" + word + "'");
            case TimeResult::TooLong: return fail("not a time of at most 24 hours: '" + word + "'");
            }
            return false;
        };
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        if (verb == "wait") {
            if (w.size() != 2) return fail("wait takes one time, such as 30 or 0.5s");
            c.kind = ScriptCommand::Kind::Wait;
            if (!time(w[1], c.frames)) return false;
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
            if (w.size() == 6 && !time(w[5], c.frames)) return false;
            if (c.frames < 1) c.frames = 1;
        } else if (verb == "key") {
            if (w.size() != 2) return fail("key takes one key name, such as back or left");
            c.kind = ScriptCommand::Kind::Key;
            c.key = scriptKeyCode(w[1]);
            if (c.key == 0) return fail("unknown key: '" + w[1] + "'");
        } else if (verb == "wheel") {
            if (w.size() != 2 && w.size() != 4)
                return fail("wheel takes notches and an optional position: wheel N [X Y]");
            c.kind = ScriptCommand::Kind::Wheel;
            if (!parseFloat(w[1], c.notches) || c.notches == 0 || std::fabs(c.notches) > kMaxScriptWheelNotches)
                return fail("not a number of notches from -100 to 100 other than 0: '" + w[1] + "'");
            c.from = pointer;
            if (w.size() == 4 && !point(2, c.from)) return fail("not a position: '" + w[2] + " " + w[3] + "'");
            c.to = c.from;
        } else if (verb == "screenshot") {
            if (w.size() != 2) return fail("screenshot takes one file name");
            c.kind = ScriptCommand::Kind::Screenshot;
            c.path = w[1];
        } else if (verb == "until") {
            if (w.size() != 2 && w.size() != 3)
                return fail("until takes a word and an optional time: until WORD [TIME]");
            c.kind = ScriptCommand::Kind::Until;
            c.word = w[1];
            c.frames = kScriptUntilFrames;
            if (w.size() == 3 && !time(w[2], c.frames)) return false;
        } else if (verb == "quit") {
            if (w.size() != 1) return fail("quit takes nothing");
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command: '" + verb + "'");
        }
        switch (c.kind) {
        case ScriptCommand::Kind::Wait:
        case ScriptCommand::Kind::Drag:
        case ScriptCommand::Kind::Until: clock += c.frames; break;
        case ScriptCommand::Kind::Tap:
        case ScriptCommand::Kind::Key:
        case ScriptCommand::Kind::Wheel: clock += 1; break;
        case ScriptCommand::Kind::Screenshot:
        case ScriptCommand::Kind::Quit: break;
        }
        if (clock > kMaxScriptFrames) return fail("the script runs longer than 24 hours");
        if (c.kind == ScriptCommand::Kind::Tap || c.kind == ScriptCommand::Kind::Drag ||
            c.kind == ScriptCommand::Kind::Wheel)
            pointer = c.to;
        script.commands.push_back(std::move(c));
    }
    out = std::move(script);
    return true;
}

bool readScriptFile(const std::string& path, Script& out, std::string* error) {
    // A local message is used for both steps, so the reason can be given its prefix and the caller
    // may still pass a null error.
    std::string why;
    auto bytes = lv::Files::readRegularFile(path, kMaxScriptBytes, &why);
    if (!bytes) {
        if (error) *error = "cannot read the script " + path + ": " + why;
        return false;
    }
    if (!parseScript(std::string(bytes->begin(), bytes->end()), out, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}
