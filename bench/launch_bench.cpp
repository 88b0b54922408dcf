// Launch to the first presented frame, headless, and the resident memory of
// the game on the logo screen.
//
//   build-release/launch_bench
//
// Each launch is a fresh start: a new data folder, the platform layer, the
// application object, the window, the launch sequence and one frame drawn
// and presented.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/BenchGame.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "game/app/IntroScene.h"

namespace {

// VmRSS of /proc/self/status, in KiB (0 when it cannot be read).
long residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

// The game launched and its first frame drawn and presented.
struct Launch : BenchGame {
    bool up() {
        if (!launch("lumivale-bench")) return false;
        app->runFrame();
        lv::Window::instance().swap();  // presented
        return true;
    }
};

void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Launch l;
        if (!l.up()) {
            state.SkipWithError("the game did not launch");
            l.shutDown();
            break;
        }
        state.PauseTiming();
        l.shutDown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ResidentMemoryOnTheLogoScreen(benchmark::State& state) {
    Launch l;
    if (!l.up()) {
        state.SkipWithError("the game did not launch");
        l.shutDown();
        return;
    }
    // Three iterations of 30 frames stay well inside the logo's 180 frames.
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) l.app->runFrame();
    }
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    bool onLogo = false;
    if (scene)
        for (lv::Node* child : scene->getChildren()) onLogo = onLogo || dynamic_cast<IntroScene*>(child);
    if (!onLogo) state.SkipWithError("the logo screen is no longer showing");
    state.counters["VmRSS_MB"] = double(residentKiB()) / 1024.0;
    l.shutDown();
}
BENCHMARK(BM_ResidentMemoryOnTheLogoScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
