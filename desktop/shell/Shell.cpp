#include "desktop/shell/Shell.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "desktop/platform/DesktopPlatform.h"
#include "desktop/shell/Printable.h"
#include "desktop/shell/Script.h"
#include "desktop/shell/ScriptPlayer.h"
#include "desktop/shell/ShellReport.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"
#include "game/app/GameApplication.h"
#include "game/app/GameRandom.h"
#include "game/play/PlayStart.h"

namespace {

// Messages echo paths and values of the command line: printable() writes
// their control bytes out, new lines included.
void say(const std::string& message) { std::fprintf(stderr, "lumivale: %s\n", printable(message).c_str()); }

bool readScript(const std::string& path, Script& script) {
    std::string error;
    if (readScriptFile(path, script, &error)) return true;
    say(error);
    return false;
}

bool makeFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        say("cannot create the folder " + dir + ": " + ec.message());
        return false;
    }
    return true;
}

// --report: the line that says what a screenshot shows goes beside it.
std::string reportPath;

// Why a picture or a report may not be written at `path`: only a new file
// or a regular one is replaced (never a device such as /dev/full, a FIFO or
// a folder); "" when it may.
std::string unwritableTarget(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    return "it is not a regular file";
}

// SDL_image writes the PNG into memory through this stream.
size_t appendToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

// The frame as a PNG, written whole or not at all (a full disk leaves no
// truncated picture).
bool savePicture(const std::string& path, std::string& why) {
    if (why = unwritableTarget(path); !why.empty()) return false;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!lv::Renderer::instance().readPixels(rgba, w, h)) {
        why = "the frame could not be read back";
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        why = SDL_GetError();
        return false;
    }
    std::vector<uint8_t> png;
    SDL_RWops* rw = SDL_AllocRW();
    bool encoded = false;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &png;
        rw->write = &appendToVector;
        rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
        rw->seek = [](SDL_RWops* r, Sint64, int) -> Sint64 {
            return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(r->hidden.unknown.data1)->size());
        };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->close = [](SDL_RWops* r) -> int {
            SDL_FreeRW(r);
            return 0;
        };
        encoded = IMG_SavePNG_RW(surface, rw, 1) == 0;
    }
    SDL_FreeSurface(surface);
    if (!encoded || png.empty()) {
        why = "the picture could not be encoded";
        return false;
    }
    if (!lv::Files::writeAtomic(path, png.data(), png.size())) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

bool writeScreenshot(const std::string& path) {
    if (std::string why; !savePicture(path, why)) {
        say("could not write the screenshot " + path + ": " + why);
        return false;
    }
    return reportPath.empty() || appendReport(reportPath, path);
}

void deliver(lv::Application& app, const ScriptInput& in) {
    using T = ScriptInput::Type;
    switch (in.type) {
    case T::TouchDown: app.injectTouch(lv::TouchEvent::Phase::Began, in.position); break;
    case T::TouchMove: app.injectTouch(lv::TouchEvent::Phase::Moved, in.position); break;
    case T::TouchUp: app.injectTouch(lv::TouchEvent::Phase::Ended, in.position); break;
    case T::KeyDown: app.injectKey(in.key, true); break;
    case T::KeyUp: app.injectKey(in.key, false); break;
    case T::Wheel: lv::Director::instance().injectWheel(in.position, in.notches); break;
    case T::Screenshot:
    case T::Quit:
    case T::Unmet: break;  // the frame loop's own business
    }
}

}  // namespace

std::string missingDisplayReason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
        return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can open.";
    // A driver the player chose is theirs to judge.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return "";
    // When the display named cannot be reached, SDL falls back to a driver
    // that draws nowhere: the game would run without anyone seeing it.
    // (When no driver starts at all, opening the window says why.)
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "";
    const char* d = SDL_GetCurrentVideoDriver();
    const std::string driver = d ? d : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver != "offscreen" && driver != "dummy") return "";
    std::string named;
    if (x11 && *x11) named += std::string("DISPLAY=") + x11;
    if (wayland && *wayland) named += std::string(named.empty() ? "" : ", ") + "WAYLAND_DISPLAY=" + wayland;
    return "no display: cannot reach " + named + ", so no window can open.";
}

std::string everyFramePath(const std::string& dir, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    std::string d = dir;
    if (!d.empty() && d.back() != '/') d += '/';
    return d + name;
}

int runShell(const ShellOptions& o) {
    if (!o.headless) {
        std::string why = missingDisplayReason();
        if (!why.empty()) {
            say(why);
            std::fputs("Run lumivale from a desktop session, or add --headless to run without a window.\n", stderr);
            return kExitStartFailed;
        }
    }
    Script script;
    if (!o.script.empty() && !readScript(o.script, script)) return kExitUsage;
    // A replay is checked before anything starts: one the game cannot play
    // back is refused with its reason.
    std::shared_ptr<const Replay> replay;
    if (!o.replay.empty()) {
        std::string why;
        replay = PlayStart::loadReplay(o.replay, &why);
        if (!replay) {
            say("--replay: " + why);
            return kExitUsage;
        }
    }
    if (!o.screenshotDir.empty() && !makeFolder(o.screenshotDir)) return kExitStartFailed;
    reportPath = o.report;
    if (!reportPath.empty()) {
        const std::string why = unwritableTarget(reportPath);
        if (!why.empty() || !lv::Files::writeAtomic(reportPath, "", 0)) {
            say("cannot write the report " + reportPath + ": " + (why.empty() ? std::strerror(errno) : why));
            return kExitStartFailed;
        }
    }
    if (!o.dataDir.empty()) {
        if (!makeFolder(o.dataDir)) return kExitStartFailed;
        lv::Files::instance().setWritableDir(o.dataDir);
    }
    // A store left open by an earlier run in this process belongs to that
    // run's folder; the player of this run must be read from and written to
    // this one.
    lv::Settings::instance().close();

    DesktopPlatformOptions platform;
    platform.country = o.country;
    platform.language = o.lang;
    platform.server = o.server;
    DesktopPlatform* layer = DesktopPlatform::install(platform);
    // A run without a window is a test or a picture: its race page looks
    // for races on this machine only.
    if (o.headless) layer->race().setDefaultAnnounceAddress("127.0.0.1");
    std::string raceError;
    if ((o.raceHostPort && !layer->race().host(static_cast<uint16_t>(o.raceHostPort), &raceError)) ||
        (!o.raceJoinHost.empty() &&
         !layer->race().join(o.raceJoinHost, static_cast<uint16_t>(o.raceJoinPort), &raceError))) {
        say("cannot start the race: " + raceError);
        DesktopPlatform::uninstall();
        lv::Settings::instance().close();
        return kExitStartFailed;
    }

    // Before the launch, which draws the first level; a run without --seed
    // in the same process goes back to the clock.
    if (o.seed >= 0)
        GameRandom::fixSeed(o.seed);
    else
        GameRandom::unfixSeed();
    GameApplication* app = GameApplication::enter();
    lv::ApplicationOptions run;
    run.window.headless = o.headless;
    run.window.width = o.width;
    run.window.height = o.height;
    std::string error;
    if (!app->start(run, &error)) {
        say("cannot start: " + error);
        GameApplication::leave();
        DesktopPlatform::uninstall();
        lv::Settings::instance().close();
        return kExitStartFailed;
    }
    // The player can do something about a store that cannot be written, and
    // would otherwise lose what this run achieves without a word.
    std::string saveProblem = lv::Settings::instance().writeProblem();
    if (!saveProblem.empty()) say("nothing this run achieves will be kept: " + saveProblem);

    const bool playRefused = (o.playMode == "stage" && !PlayStart::startStageGame(o.playLevel)) ||
                             (o.playMode == "dark" && !PlayStart::startDarkGame(o.playLevel)) ||
                             (o.playMode == "time-attack" && !PlayStart::startTimeAttack());
    if (playRefused) say("--play: the terms agreement or the consent comes first; the game starts from the menus");
    if (replay && !PlayStart::startReplay(replay))
        say("--replay: the terms agreement or the consent comes first; the game starts from the menus");

    std::vector<std::string> pendingShots;
    ScriptPlayer player(script, [] { return describeScreen(""); });
    int status = kExitOk;
    bool lastShotTaken = false;
    bool quitPending = false;
    // Script input for a frame is queued before that frame runs; the
    // director delivers it first thing in the frame. A screenshot or a quit
    // of the script happens once that frame has been drawn.
    auto queueInput = [&](long frame) {
        for (const ScriptInput& in : player.inputFor(frame)) {
            if (in.type == ScriptInput::Type::Quit) {
                quitPending = true;
            } else if (in.type == ScriptInput::Type::Unmet) {
                // The screen the script waited for never came: the rest of
                // it would press on whatever is there instead.
                say("the script " + o.script + ": " + in.path);
                status = kExitStartFailed;
                quitPending = true;
            } else if (in.type == ScriptInput::Type::Screenshot) {
                pendingShots.push_back(in.path);
            } else {
                deliver(*app, in);
            }
        }
    };
    queueInput(0);

    lv::LoopOptions loop;
    loop.maxFrames = o.frames;
    // Headless runs are for tests and pictures: the same frames every time,
    // as fast as the machine goes, unless they must keep pace with another
    // game over the network.
    loop.fixedStep = o.headless && !o.realTime;
    loop.afterFrame = [&](long frames) {
        const bool lastFrame = (o.frames > 0 && frames >= o.frames) || lv::Director::instance().isEnding();
        const bool shotDue = !pendingShots.empty() || (o.screenshotEvery > 0 && frames % o.screenshotEvery == 0) ||
                             (lastFrame && !o.screenshot.empty());
        // A frame that drew nothing shows the last picture: headless it is
        // still in the back buffer, but a window's went to the screen.
        if (shotDue && !o.headless) lv::Director::instance().redraw();
        // The platform layer's overlay and toast go over the frame before it
        // is kept or shown; its waiting answers reach the game here too.
        if (DesktopPlatform* p = DesktopPlatform::instance()) p->afterFrame();
        // The frame just drawn is still in the back buffer here.
        for (const std::string& path : pendingShots)
            if (!writeScreenshot(path)) status = kExitStartFailed;
        pendingShots.clear();
        if (o.screenshotEvery > 0 && frames % o.screenshotEvery == 0 &&
            !writeScreenshot(everyFramePath(o.screenshotDir, frames)))
            status = kExitStartFailed;
        if (quitPending) app->quit();
        const bool last = (o.frames > 0 && frames >= o.frames) || lv::Director::instance().isEnding();
        if (last && !o.screenshot.empty() && !lastShotTaken) {
            lastShotTaken = true;
            if (!writeScreenshot(o.screenshot)) status = kExitStartFailed;
        }
        queueInput(frames);
    };
    app->run(loop);
    if (!o.screenshot.empty() && !lastShotTaken) {
        say("the game ended before a frame could be kept for " + o.screenshot);
        status = kExitStartFailed;
    }
    GameApplication::leave();
    DesktopPlatform::uninstall();
    if (saveProblem.empty()) {
        saveProblem = lv::Settings::instance().writeProblem();
        if (!saveProblem.empty()) say("some of what this run achieved was not kept: " + saveProblem);
    }
    lv::Settings::instance().close();
    return status;
}

int runShell(int argc, const char* const* argv) {
    ShellOptions o;
    std::string error;
    switch (parseOptions(argc, argv, o, &error)) {
    case OptionsResult::Help: std::fputs(usageText().c_str(), stdout); return kExitOk;
    case OptionsResult::Version: std::fputs(versionText().c_str(), stdout); return kExitOk;
    case OptionsResult::Error:
        say(error);
        std::fputs(usageText().c_str(), stderr);
        return kExitUsage;
    case OptionsResult::Run: break;
    }
    return runShell(o);
}
