// Timed input for --script: a small text format of waits, taps, drags and key
// presses at design coordinates (docs/SCRIPTS.md has the whole format).
//
//   Script s;
//   std::string error;
//   if (!parseScript("wait 1s\ntap 240 400\nkey back\n", s, &error))
//       ... error is "line N: what is wrong" ...
//
// ScriptPlayer turns a parsed script into input frame by frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/Types.h"

struct ScriptCommand {
    enum class Kind { Wait, Tap, Drag, Key, Wheel, Screenshot, Quit, Until };
    Kind kind = Kind::Wait;
    int frames = 0;     // Wait: how long; Drag: how long the move takes (at least 1); Until: the longest wait
    lv::Vec2 from, to;  // Tap, Wheel: from; Drag: from and to (design units, y upwards)
    int key = 0;        // Key: SDL keycode
    float notches = 0;  // Wheel: positive rolled away from the player
    std::string path;   // Screenshot: the file
    std::string word;   // Until: what the screen's report line must contain
    int line = 0;       // where it stood in the script, for messages
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Frames per second of the script's clock; "0.5s" is 30 frames.
constexpr int kScriptFramesPerSecond = 60;
// A script is input for a run: no time in it, and not all of them together,
// may go past a day of frames.
constexpr int kMaxScriptFrames = 24 * 60 * 60 * kScriptFramesPerSecond;
// A real wheel gives a notch or a few at a time; a hundred already scrolls
// any list of the game from one end to the other.
constexpr float kMaxScriptWheelNotches = 100;
// Where a wheel without a position rolls before anything was tapped or
// dragged: the middle of the 480 x 800 layout.
constexpr float kScriptCentreX = 240, kScriptCentreY = 400;
// How long `until WORD` waits when it names no time.
constexpr int kScriptUntilFrames = 60 * kScriptFramesPerSecond;
// Far more than any script written by hand or by a test.
constexpr std::size_t kMaxScriptBytes = 1u << 20;

// Parses the whole text; on an error leaves `out` untouched and says which
// line is wrong and why.
bool parseScript(const std::string& text, Script& out, std::string* error);
// Reads and parses the script file at `path`, which must be a regular file
// of at most kMaxScriptBytes; on an error says why ("cannot read the script
// x.txt: is not a regular file", "x.txt: line 4: unknown key: 'f13'").
bool readScriptFile(const std::string& path, Script& out, std::string* error);

// The SDL keycode of a key name of the format ("back", "left", "tab",
// "pageup", "f11", "a", "7"...), or 0 for a name it does not know.
int scriptKeyCode(const std::string& name);
