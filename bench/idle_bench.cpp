// An idle screen in a real window, against a window that only clears and
// presents at 60 frames a second: the share of one core each process takes
// (user and system time of every thread, llvmpipe's included, over wall
// time), side by side in one run. It needs a display; under Xvfb:
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a bench/idle_bench
//
//   BM_IdleMainMenu      the game's main menu with nothing moving, the game's
//                        own frame loop paced by the clock
//   BM_PresentOnlyWindow the same window clearing and presenting every frame
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench/BenchGame.h"
#include "desktop/platform/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/Window.h"
#include "game/menus/AttendancePopup.h"
#include "game/menus/MainLayer.h"
#include "game/progress/PlayerInfo.h"

namespace {

constexpr double kSeconds = 10;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

// Measures the share of a core `run(seconds)` takes.
template <class F>
void shareOfACore(benchmark::State& state, F run) {
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        run(kSeconds);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        share = (cpuSeconds() - cpu0) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["core_percent"] = share * 100;
}

void BM_IdleMainMenu(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run it under xvfb-run)");
    BenchGame game;
    game.dir = std::filesystem::temp_directory_path() / ("lumivale-idle-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(game.dir);
    std::filesystem::create_directories(game.dir);
    lv::Files::instance().setWritableDir(game.dir.string());
    PlayerInfo::resetForTests();
    DesktopPlatformOptions p;
    p.dataDir = game.dir.string() + "/";
    DesktopPlatform::install(p);
    game.app = GameApplication::enter();
    lv::ApplicationOptions o;
    std::string error;
    if (!game.app->start(o, &error)) {
        game.shutDown();
        return state.SkipWithError(("no window: " + error).c_str());
    }
    // Today's gift already taken: the menu alone, as a returning player sees it.
    PlayerInfo::getInstance()->attendance(AttendancePopup::today());
    lv::Director::instance().replaceScene(MainLayer::createScene());
    long drawn = 0;
    auto runFor = [&](double seconds) {
        lv::LoopOptions loop;
        loop.maxFrames = long(seconds * 60);
        loop.afterFrame = [&](long) {
            if (DesktopPlatform* platform = DesktopPlatform::instance()) platform->afterFrame();
            drawn += lv::Director::instance().wasFrameDrawn() ? 1 : 0;
        };
        game.app->run(loop);
    };
    runFor(2);  // the menu's opening pulse is over
    drawn = 0;
    shareOfACore(state, runFor);
    state.counters["frames_drawn"] = double(drawn);
    game.shutDown();
}
BENCHMARK(BM_IdleMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

void BM_PresentOnlyWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run it under xvfb-run)");
    lv::Window& w = lv::Window::instance();
    lv::WindowOptions o;
    std::string error;
    if (!w.open(o, &error)) return state.SkipWithError(("no window: " + error).c_str());
    shareOfACore(state, [&](double seconds) {
        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
        auto next = Clock::now();
        const auto end = next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::vector<lv::InputEvent> events;
        while (Clock::now() < end) {
            events.clear();
            w.poll(events);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            w.swap();
            next += interval;
            std::this_thread::sleep_until(next);
        }
    });
    w.close();
}
BENCHMARK(BM_PresentOnlyWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace
