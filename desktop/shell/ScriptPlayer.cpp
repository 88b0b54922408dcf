#include "desktop/shell/ScriptPlayer.h"

ScriptPlayer::ScriptPlayer(const Script& script) {
    int t = 0;
    auto at = [&](int frame, ScriptInput::Type type, lv::Vec2 p = {}, int key = 0,
                  std::string path = {}) {
        timeline_.push_back({frame, ScriptInput{type, p, key, std::move(path)}});
    };
    using T = ScriptInput::Type;
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case ScriptCommand::Kind::Wait:
            t += c.frames;
            break;
        case ScriptCommand::Kind::Tap:
            at(t, T::TouchDown, c.from);
            at(t + 1, T::TouchUp, c.from);
            t += 1;
            break;
        case ScriptCommand::Kind::Drag: {
            int n = c.frames < 1 ? 1 : c.frames;
            at(t, T::TouchDown, c.from);
            for (int k = 1; k <= n; ++k) {
                float f = float(k) / float(n);
                at(t + k, T::TouchMove, c.from + (c.to - c.from) * f);
            }
            at(t + n, T::TouchUp, c.to);
            t += n;
            break;
        }
        case ScriptCommand::Kind::Key:
            at(t, T::KeyDown, {}, c.key);
            at(t + 1, T::KeyUp, {}, c.key);
            t += 1;
            break;
        case ScriptCommand::Kind::Screenshot:
            at(t, T::Screenshot, {}, 0, c.path);
            break;
        case ScriptCommand::Kind::Quit:
            at(t, T::Quit);
            break;
        }
    }
}

std::vector<ScriptInput> ScriptPlayer::inputFor(int frame) {
    std::vector<ScriptInput> due;
    while (next_ < timeline_.size() && timeline_[next_].first <= frame)
        due.push_back(timeline_[next_++].second);
    return due;
}
