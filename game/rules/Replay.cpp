#include "game/rules/Replay.h"

#ifndef LUMIVALE_VERSION
#define LUMIVALE_VERSION "unknown"
#endif

const char* replayGameVersion() { return LUMIVALE_VERSION; }

std::string replayVersionProblem(const Replay& replay) {
    // The rules of a run are those of the version that played it: another
    // version may time or score it differently, so it is refused, never
    // played by the wrong rules.
    if (replay.gameVersion == replayGameVersion()) return "";
    return "made by Lumivale " + replay.gameVersion + "; this is Lumivale " + replayGameVersion();
}

std::uint32_t levelChecksum(std::span<const std::uint8_t> levelFile) {
    std::uint32_t h = 2166136261u;
    for (std::uint8_t b : levelFile) {
        h ^= b;
        h *= 16777619u;
    }
    return h;
}
