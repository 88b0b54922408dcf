// Plays a parsed Script frame by frame: each frame the shell asks for the
// input that falls on it and feeds it to the game like real mouse and keys.
//
//   ScriptPlayer player(script);
//   for (int frame = 0; running; ++frame) {
//       for (const ScriptInput& in : player.inputFor(frame)) ... deliver ...
//       ... run the frame ...
//   }
//
// Timing: a wait of N frames moves the clock N frames on. A tap presses on
// the current frame and releases on the next; a key goes down on the current
// frame and up on the next; a wheel rolls on the current frame and takes
// that one frame; a drag of N frames presses on the current frame,
// moves evenly on each of the next N frames and releases on the last of them.
// The command after a tap, key or drag starts on the frame of its release,
// the one after a wheel on the next frame. `until WORD` asks the screen (the
// words of a --report line) on each frame from its start: the command after
// it starts on the first frame whose screen has WORD in it; when its time
// runs out first, the script ends there with an Unmet input.
// Input is made as its frames come, so a long drag costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/shell/Script.h"

struct ScriptInput {
    enum class Type { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Wheel, Screenshot, Quit, Unmet };
    Type type = Type::Quit;
    lv::Vec2 position;  // touches, Wheel: design units, y upwards
    int key = 0;        // keys: SDL keycode
    float notches = 0;  // Wheel: positive rolled away from the player
    std::string path;   // Screenshot: the file; Unmet: what was not seen, as a message
};

class ScriptPlayer {
public:
    // What is on screen now, in the words of a --report line (describeScreen).
    using Screen = std::function<std::string()>;

    // `screen` is asked only while an `until` waits; without one no until is
    // ever met.
    explicit ScriptPlayer(const Script& script, Screen screen = {});

    // The input due on `frame` (0 is the first frame the game runs), in
    // script order. Frames must be asked for in increasing order; input of
    // frames that were skipped comes with the next frame asked for.
    std::vector<ScriptInput> inputFor(std::int64_t frame);
    // True once every input has been handed out.
    bool finished() const { return next_ >= commands_.size(); }
    // The frame of the last input (-1 for an empty script), every until
    // counted as met on its first frame.
    std::int64_t lastFrame() const { return lastFrame_; }

private:
    // How many inputs command c makes, and the frame and input of its k-th.
    static int inputCount(const ScriptCommand& c);
    static std::int64_t inputFrame(const ScriptCommand& c, std::int64_t start, int k);
    static ScriptInput input(const ScriptCommand& c, int k);
    static std::int64_t duration(const ScriptCommand& c);
    void skipSilentCommands();

    std::vector<ScriptCommand> commands_;
    Screen screen_;
    size_t next_ = 0;         // the command whose input comes next...
    int step_ = 0;            // ...which of its inputs...
    std::int64_t start_ = 0;  // ...and the frame that command starts on
    std::int64_t lastFrame_ = -1;
};
