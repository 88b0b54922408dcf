#include "game/play/Tutorial.h"

#include <array>

#include "game/maze/LevelCheck.h"
#include "game/maze/MazeDirection.h"
#include "game/rules/PlayRules.h"

namespace Tutorial {

namespace {

static_assert(kTaughtSteps == int(kTutorialMoves.size()));

// The hand of each taught step, by the move it shows.
Step handFor(int direction) {
    switch (direction) {
    case RouteDirection::Down: return {direction, {240, 450}, {0, -150}};
    case RouteDirection::Right: return {direction, {120, 300}, {120, 0}};
    case RouteDirection::Up: return {direction, {240, 150}, {0, 150}};
    default: return {direction, {240, 300}, {0, 0}};
    }
}

const std::array<Step, kTaughtSteps> kSteps = [] {
    std::array<Step, kTaughtSteps> steps{};
    for (int i = 0; i < kTaughtSteps; ++i) steps[std::size_t(i)] = handFor(kTutorialMoves[std::size_t(i)]);
    return steps;
}();
const Step kAny{};

}  // namespace

const Step& step(int index) { return index >= 0 && index < kTaughtSteps ? kSteps[std::size_t(index)] : kAny; }

bool accepts(int index, int direction) { return PlayRules::tutorialAccepts(index, direction); }

}  // namespace Tutorial
