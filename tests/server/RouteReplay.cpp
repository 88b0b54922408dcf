#include "tests/server/RouteReplay.h"

#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>

#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"
#include "game/rules/PlayRules.h"
#include "game/rules/ReplayFile.h"

std::string routeReplay(GameMode::Type mode, int level, const std::string& levelFolder, int darkStage, int idleFrames) {
    std::optional<std::vector<std::uint8_t>> file = folderLevelSource(levelFolder)(level);
    if (!file) throw std::runtime_error("no level file " + std::to_string(level));
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    maze->readMapfile(*file);
    maze->resetRoute();
    maze->searchRoot();
    std::map<std::pair<int, int>, int> stepAt;
    for (int i = 0; i < maze->routeStack.count; ++i) {
        const MazeCell& c = maze->routeStack.at(i);
        stepAt[{c.cellX, c.cellY}] = c.routeStep;
    }
    PlaySetup setup;
    setup.mode = mode;
    setup.level = level;
    setup.darkStage = darkStage;
    PlayRules rules(setup, *file);
    constexpr float kFrame = 1.0f / 60;
    int idle = 0;
    for (int frame = 0; frame < 216000 && !rules.isFinished(); ++frame) {
        if (rules.isStarted() && idle < idleFrames) {
            ++idle;
        } else if (rules.isStarted() && !rules.isRunning()) {
            const Character& at = rules.player();
            rules.move(stepAt[{at.cellX, at.cellY}]);
        }
        rules.advance(kFrame);
    }
    if (!rules.isWon()) throw std::runtime_error("the route did not win level " + std::to_string(level));
    const std::vector<std::uint8_t> bytes = encodeReplay(rules.replay());
    return std::string(bytes.begin(), bytes.end());
}

std::string withClaimedTime(const std::string& replay, float seconds) {
    Replay r;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(replay.data()), replay.size());
    if (!decodeReplay(bytes, r)) throw std::runtime_error("not a replay");
    r.outcome.clearTime = seconds;
    r.outcome.clearSeconds = static_cast<int>(seconds);
    const std::vector<std::uint8_t> out = encodeReplay(r);
    return std::string(out.begin(), out.end());
}
