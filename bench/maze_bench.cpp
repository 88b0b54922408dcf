// The maze model's costs: a largest-band maze generated and routed, a level
// read from its file and routed as the play scene does at game start, and
// the check of the whole shipped set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"

namespace {

std::string levelDataFolder() {
    if (const char* source = std::getenv("LUMIVALE_TEST_SOURCE_DIR")) {
        return std::string(source) + "/assets/leveldata";
    }
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets" / "leveldata").string();
}

void BM_GenerateAndRouteLargestMaze(benchmark::State& state) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(1000);
    long seed = 1;
    for (auto _ : state) {
        srand48(seed++);
        maze->resetRoute();
        maze->initMaze();
        maze->makeMaze();
        maze->searchRoot();
        benchmark::DoNotOptimize(maze->routeLength);
    }
}
BENCHMARK(BM_GenerateAndRouteLargestMaze)->Unit(benchmark::kMicrosecond);

void BM_ReadAndRouteLargestLevel(benchmark::State& state) {
    const std::string path = levelDataFolder() + "/" + levelFileName(1000);
    auto maze = std::make_unique<Maze>();
    maze->setLevel(1000);
    for (auto _ : state) {
        auto bytes = readWholeFile(path);
        if (!bytes) {
            state.SkipWithError("the shipped levels are missing");
            break;
        }
        maze->resetRoute();
        maze->initMaze();
        maze->readMapfile(*bytes);
        maze->searchRoot();
        maze->searchJunction();
        benchmark::DoNotOptimize(maze->moveLimit);
    }
}
BENCHMARK(BM_ReadAndRouteLargestLevel)->Unit(benchmark::kMicrosecond);

void BM_CheckShippedSet(benchmark::State& state) {
    const LevelSource source = folderLevelSource(levelDataFolder());
    for (auto _ : state) {
        LevelSetReport report = checkLevelSet(source);
        if (!report.sound()) {
            state.SkipWithError("the shipped set does not pass the check");
            break;
        }
        benchmark::DoNotOptimize(report.levelsRead);
    }
}
BENCHMARK(BM_CheckShippedSet)->Unit(benchmark::kMillisecond);

}  // namespace
