#include "desktop/shell/ScriptPlayer.h"

namespace {

using Kind = ScriptCommand::Kind;
using T = ScriptInput::Type;

// A drag of 0 or fewer frames counts as 1, which also keeps input() from dividing by zero.
int dragFrames(const ScriptCommand& c) { return c.frames < 1 ? 1 : c.frames; }

}  // namespace

// How far the script's clock moves on over a command (an until: when it is
// met at once).
std::int64_t ScriptPlayer::duration(const ScriptCommand& c) {
    switch (c.kind) {
    case Kind::Wait: return c.frames;
    case Kind::Tap:
    case Kind::Key:
    case Kind::Wheel: return 1;
    case Kind::Drag: return dragFrames(c);
    case Kind::Screenshot:
    case Kind::Quit:
    case Kind::Until: return 0;
    }
    return 0;
}

ScriptPlayer::ScriptPlayer(const Script& script, Screen screen)
    : commands_(script.commands), screen_(std::move(screen)) {
    std::int64_t t = 0;
    for (const ScriptCommand& c : commands_) {
        if (int n = inputCount(c); n > 0) lastFrame_ = inputFrame(c, t, n - 1);
        t += duration(c);
    }
    skipSilentCommands();
}

int ScriptPlayer::inputCount(const ScriptCommand& c) {
    switch (c.kind) {
    case Kind::Wait:
    case Kind::Until: return 0;
    case Kind::Tap:
    case Kind::Key: return 2;
    case Kind::Drag: return dragFrames(c) + 2;  // press, one move a frame, release
    case Kind::Wheel:
    case Kind::Screenshot:
    case Kind::Quit: return 1;
    }
    return 0;
}

std::int64_t ScriptPlayer::inputFrame(const ScriptCommand& c, std::int64_t start, int k) {
    switch (c.kind) {
    case Kind::Tap:
    case Kind::Key: return start + k;
    case Kind::Drag: return start + (k <= dragFrames(c) ? k : dragFrames(c));
    default: return start;
    }
}

ScriptInput ScriptPlayer::input(const ScriptCommand& c, int k) {
    ScriptInput in;
    switch (c.kind) {
    case Kind::Wait:
    case Kind::Until: break;
    case Kind::Tap:
        in.type = k == 0 ? T::TouchDown : T::TouchUp;
        in.position = c.from;
        break;
    case Kind::Key:
        in.type = k == 0 ? T::KeyDown : T::KeyUp;
        in.key = c.key;
        break;
    case Kind::Drag: {
        int n = dragFrames(c);
        if (k == 0) {
            in.type = T::TouchDown;
            in.position = c.from;
        } else if (k <= n) {
            in.type = T::TouchMove;
            in.position = c.from + (c.to - c.from) * (float(k) / float(n));
        } else {
            in.type = T::TouchUp;
            in.position = c.to;
        }
        break;
    }
    case Kind::Wheel:
        in.type = T::Wheel;
        in.position = c.from;
        in.notches = c.notches;
        break;
    case Kind::Screenshot:
        in.type = T::Screenshot;
        in.path = c.path;
        break;
    case Kind::Quit: in.type = T::Quit; break;
    }
    return in;
}

void ScriptPlayer::skipSilentCommands() {
    while (next_ < commands_.size() && commands_[next_].kind != Kind::Until && step_ >= inputCount(commands_[next_])) {
        start_ += duration(commands_[next_]);
        ++next_;
        step_ = 0;
    }
}

std::vector<ScriptInput> ScriptPlayer::inputFor(std::int64_t frame) {
    std::vector<ScriptInput> due;
    while (next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_];
        if (c.kind == Kind::Until) {
            if (frame < start_) break;
            const bool seen = screen_ && screen_().find(c.word) != std::string::npos;
            if (!seen && frame < start_ + c.frames) break;
            if (!seen) {
                ScriptInput unmet;
                unmet.type = T::Unmet;
                unmet.path = "line " + std::to_string(c.line) + ": until " + c.word + ": not on the screen within " +
                             std::to_string(c.frames) + " frames";
                due.push_back(unmet);
                next_ = commands_.size();
                break;
            }
            // What follows starts on the frame that showed the word.
            start_ = frame;
            ++next_;
            step_ = 0;
            skipSilentCommands();
            continue;
        }
        if (inputFrame(c, start_, step_) > frame) break;
        due.push_back(input(c, step_));
        ++step_;
        skipSilentCommands();
    }
    return due;
}
