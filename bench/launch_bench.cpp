// Launch to the first presented frame, headless, and the resident memory of
// the game on the logo screen.
//
//   build-release/launch_bench
//
// Each launch is a fresh start: a new data folder, the platform layer, the
// application object, the window, the launch sequence and one frame drawn
// and presented.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/GameApplication.h"
#include "app/IntroScene.h"
#include "desktop/platform/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Window.h"
#include "progress/PlayerInfo.h"

namespace fs = std::filesystem;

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

struct Launch {
    fs::path dir;
    GameApplication* app = nullptr;

    bool up() {
        dir = fs::temp_directory_path() / ("lumivale-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        lv::Files::instance().setWritableDir(dir.string());
        PlayerInfo::resetForTests();
        DesktopPlatformOptions p;
        p.dataDir = dir.string() + "/";
        DesktopPlatform::install(p);
        app = GameApplication::enter();
        lv::ApplicationOptions o;
        o.window.headless = true;
        std::string error;
        if (!app->start(o, &error)) {
            std::fprintf(stderr, "launch failed: %s\n", error.c_str());
            return false;
        }
        app->runFrame();
        lv::Window::instance().swap();   // presented
        return true;
    }

    void down() {
        GameApplication::leave();
        DesktopPlatform::uninstall();
        PlayerInfo::resetForTests();
        lv::Settings::instance().close();
        fs::remove_all(dir);
    }
};

void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Launch l;
        if (!l.up()) {
            state.SkipWithError("the game did not launch");
            l.down();
            break;
        }
        state.PauseTiming();
        l.down();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ResidentMemoryOnTheLogoScreen(benchmark::State& state) {
    Launch l;
    if (!l.up()) {
        state.SkipWithError("the game did not launch");
        l.down();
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
    l.down();
}
BENCHMARK(BM_ResidentMemoryOnTheLogoScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
