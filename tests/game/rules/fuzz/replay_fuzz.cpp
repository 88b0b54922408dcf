// Feeds arbitrary bytes to the replay reader, and every replay it accepts to
// the check that plays it through the rules. The input is a replay without
// its checksum, which is added here, so that the bytes reach the fields
// rather than stopping at a damaged checksum; and the check runs on a small
// maze of its own whatever level the replay names, so that they reach the
// rules rather than stopping at the level's.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/maze/LevelSet.h"
#include "game/rules/ReplayCheck.h"
#include "game/rules/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxReplayBytes) {
        return 0;
    }
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::uint32_t crc = replayChecksum(bytes);
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(std::uint8_t(crc >> (8 * i)));
    }
    Replay replay;
    if (!decodeReplay(bytes, replay)) {
        return 0;
    }
    static const std::vector<std::uint8_t> maze = tutorialLevelBytes();
    replay.levelChecksum = levelChecksum(maze);
    replay.gameVersion = replayGameVersion();
    verifyReplay(replay, [](int) -> std::optional<std::vector<std::uint8_t>> { return maze; });
    return 0;
}
