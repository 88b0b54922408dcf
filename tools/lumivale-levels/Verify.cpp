#include "tools/lumivale-levels/Verify.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "desktop/shell/Printable.h"
#include "game/maze/LevelCheck.h"
#include "game/rules/ReplayCheck.h"
#include "game/rules/ReplayFile.h"

const char* const kVerifyHelp =
    "Plays the replay in FILE again through the game's rules alone, on the\n"
    "level files in DIR (default: the installed game's, or the build's),\n"
    "and prints what it was worth, one \"name value\" line each: mode, level\n"
    "(and stage in dark mode), gate, result, then stars, clear-seconds and\n"
    "clear-time (stage), clear-time and clock (time attack), or points,\n"
    "moves, torches, flash and perfect (dark), then hints and continues.\n"
    "Exits 1, saying why, when the replay is damaged, of another version,\n"
    "on another maze, or could not have been played (a move through a\n"
    "wall, an input before the start, a time the inputs cannot give).";

namespace {

namespace fs = std::filesystem;

// Where the game's level files are: beside an installed tool, else the
// build's resource folder, else the configured install's.
std::string defaultLevelFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = self.parent_path().parent_path() / "share" / "lumivale" / "leveldata";
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#ifdef LUMIVALE_RES_DIR
    if (fs::is_directory(LUMIVALE_RES_DIR "/leveldata", ec)) return LUMIVALE_RES_DIR "/leveldata";
#endif
#ifdef LUMIVALE_DATA_DIR
    return LUMIVALE_DATA_DIR "/leveldata";
#else
    return "leveldata";
#endif
}

const char* modeName(GameMode::Type mode) {
    switch (mode) {
    case GameMode::Stage: return "stage";
    case GameMode::TimeAttack: return "time-attack";
    default: return "dark";
    }
}

// Hundredths truncated, as the game shows them.
std::string hundredths(float seconds) {
    const double truncated = std::floor(double(seconds) * 100.0) / 100.0;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", truncated);
    return text;
}

int usage(const std::string& message) {
    std::fprintf(stderr, "lumivale-levels: %s (see --help)\n", printable(message).c_str());
    return 2;
}

}  // namespace

int verifyReplayFile(const std::string& file, std::string levels) {
    if (file.empty()) return usage("verify needs FILE");
    if (levels.empty()) levels = defaultLevelFolder();
    std::error_code ec;
    if (!fs::is_directory(levels, ec)) return usage("no folder " + levels);

    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(file, &why, kMaxReplayBytes);
    if (!bytes) {
        std::fprintf(stderr, "lumivale-levels: %s\n", printable(file + ": " + why).c_str());
        return 1;
    }
    const ReplayVerdict v = verifyReplay(*bytes, folderLevelSource(levels));
    if (!v.valid) {
        std::fprintf(stderr, "lumivale-levels: %s\n", printable(file + ": " + v.reason).c_str());
        return 1;
    }
    const VerifiedRun& r = v.run;
    const ReplayOutcome& o = r.outcome;
    std::printf("mode %s\n", modeName(r.mode));
    if (r.mode == GameMode::Dark) std::printf("stage %d\n", r.darkStage);
    std::printf("level %d\n", r.level);
    std::printf("gate %s\n", r.startAtFinish ? "finish" : "start");
    std::printf("result %s\n", o.won ? "cleared" : "lost");
    if (r.mode == GameMode::Stage) {
        std::printf("stars %d\n", o.won ? o.grade + 1 : 0);
        std::printf("clear-seconds %d\n", o.clearSeconds);
        std::printf("clear-time %s\n", hundredths(o.clearTime).c_str());
    } else if (r.mode == GameMode::TimeAttack) {
        std::printf("clear-time %s\n", hundredths(o.clearTime).c_str());
        std::printf("clock %s\n", clockText(o.clearTime).c_str());
    } else {
        std::printf("points %d\n", o.won ? o.grade : 0);
        std::printf("moves %d\n", o.moves);
        std::printf("torches %d\n", o.torchesUsed);
        std::printf("flash %s\n", o.flashUsed ? "used" : "unused");
        std::printf("perfect %s\n", r.perfect ? "yes" : "no");
    }
    std::printf("hints %d\n", o.hintsUsed);
    std::printf("continues %d\n", o.continues);
    return 0;
}
