#include "server/core/RaceRoutes.h"

#include <memory>
#include <vector>

#include "game/maze/LevelBand.h"
#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"

RaceRoutes::RaceRoutes(std::string levelFolder) : folder_(std::move(levelFolder)) {}

std::optional<int64_t> RaceRoutes::shortestRunMs(int level) {
    if (folder_.empty() || level < 1 || level > kShippedLevels) return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = known_.find(level); it != known_.end()) return it->second;
    }
    std::optional<int64_t> ms;
    std::optional<std::vector<std::uint8_t>> bytes = folderLevelSource(folder_)(level);
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    if (bytes && !bytes->empty() && maze->readMapfile(*bytes)) {
        maze->resetRoute();
        maze->searchRoot();
        // The figure stands on the first cell of the route and runs into
        // every other one.
        if (maze->routeFound && maze->routeLength > 1)
            ms = static_cast<int64_t>((maze->routeLength - 1) * levelBand(level).secondsPerCell * 1000.0f);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    known_[level] = ms;
    return ms;
}
