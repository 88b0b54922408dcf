#include "game/rules/ReplayPlayer.h"

namespace {

std::string cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

const char* directionName(int d) {
    switch (d) {
    case 1: return "up";
    case 2: return "left";
    case 3: return "down";
    case 4: return "right";
    default: return "nowhere";
    }
}

// Why a game takes no input now, or "" when it would.
std::string notUnderWay(const PlayRules& rules) {
    if (rules.isFinished()) return "after the end of the game";
    if (!rules.isStarted()) return "before the start";
    return "";
}

}  // namespace

ReplayPlayer::ReplayPlayer(const Replay& replay) : replay_(replay) {}

bool ReplayPlayer::refuse(std::size_t number, const ReplayInput& in, const std::string& why) {
    problem_ = "input " + std::to_string(number + 1) + " (frame " + std::to_string(in.frame) + "): " + why;
    return false;
}

bool ReplayPlayer::apply(PlayRules& rules, const ReplayInput& in, std::size_t number) {
    switch (in.kind) {
    case ReplayInput::Move: {
        const std::string what = std::string("a move ") + directionName(in.direction);
        if (std::string why = notUnderWay(rules); !why.empty()) return refuse(number, in, what + " " + why);
        const Character& p = rules.player();
        if (!p.movable) return refuse(number, in, what + " while the figure is still running");
        if (p.cellX != in.fromX || p.cellY != in.fromY)
            return refuse(
                number, in,
                what + " from " + cell(in.fromX, in.fromY) + ", but the figure stands on " + cell(p.cellX, p.cellY));
        switch (rules.move(in.direction)) {
        case MoveResult::Started: break;
        case MoveResult::Walled:
            return refuse(number, in, what + " from " + cell(p.cellX, p.cellY) + " through a wall");
        case MoveResult::Refused: return refuse(number, in, what + " that the tutorial does not teach at this step");
        default: return refuse(number, in, what + " that the game does not take");
        }
        const Maze& m = rules.maze();
        const int endX = m.runCells.x[std::size_t(m.runLength - 1)];
        const int endY = m.runCells.y[std::size_t(m.runLength - 1)];
        if (endX != in.toX || endY != in.toY)
            return refuse(number, in,
                          what + " to " + cell(in.toX, in.toY) + ", but the corridor from " + cell(in.fromX, in.fromY) +
                              " ends on " + cell(endX, endY));
        return true;
    }
    case ReplayInput::Torch:
        if (rules.useTorch(in.x, in.y)) return true;
        if (!rules.setup().isDarkGame()) return refuse(number, in, "a torch in a game without torches");
        if (std::string why = notUnderWay(rules); !why.empty()) return refuse(number, in, "a torch " + why);
        return refuse(number, in, "a torch when all three are used");
    case ReplayInput::Flash:
        if (rules.useFlash()) return true;
        if (!rules.setup().isDarkGame()) return refuse(number, in, "a flash in a game without one");
        if (std::string why = notUnderWay(rules); !why.empty()) return refuse(number, in, "a flash " + why);
        return refuse(number, in, "a second flash");
    case ReplayInput::Hint:
        if (rules.useHint()) return true;
        if (!rules.setup().isStageGame()) return refuse(number, in, "a hint in a game without hints");
        return refuse(number, in, "a hint after the end of the game");
    case ReplayInput::Continue:
        if (rules.continueGame()) return true;
        return refuse(number, in, "a continue of a game that is not lost");
    }
    return refuse(number, in, "an input of unknown kind");
}

bool ReplayPlayer::step(PlayRules& rules) {
    if (done()) return false;
    const auto& inputs = replay_.inputs;
    while (nextInput_ < inputs.size() && inputs[nextInput_].frame == frame_) {
        if (!apply(rules, inputs[nextInput_], nextInput_)) return false;
        ++nextInput_;
    }
    const float dt = replay_.frameTimes[frame_];
    rules.advance(dt);
    time_ += dt;
    ++frame_;
    return true;
}

bool ReplayPlayer::stepTo(PlayRules& rules, double seconds) {
    while (!done() && time_ + replay_.frameTimes[frame_] <= seconds + StepTimeline::kTimeEpsilon)
        if (!step(rules)) return false;
    return true;
}
