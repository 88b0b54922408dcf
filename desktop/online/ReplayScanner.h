// Finds the replays the games service has not seen yet: the best runs the
// game keeps in "replays/" of the data folder (docs/REPLAYS.md: one file per
// stage level, dark stage and the whole time attack), each time one of them
// is new or was replaced by a better run. What was handed on is remembered
// in the platform store by file name, size and time, so a file is read only
// when it changed.
//
//   ReplayScanner scanner(store, dataDir + "replays/", "online_sent:" + server);
//   for (const auto& run : scanner.changed()) outbox.add(run.bytes);
//   scanner.markSent(run);   // once the outbox holds it
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlatformStore;

class ReplayScanner {
public:
    struct Run {
        std::string file;   // "stage-0007.lvr"
        std::string stamp;  // size and time, as remembered
        std::vector<uint8_t> bytes;
    };

    ReplayScanner(PlatformStore& store, std::string folder, std::string keyPrefix);

    // The best runs new since they were last marked; at most `limit`.
    std::vector<Run> changed(size_t limit = 64);
    void markSent(const Run& run);

    // Whether a file of the folder is a best run the boards take (not the
    // last game, not a single time-attack maze's best).
    static bool isBoardRun(const std::string& file);

private:
    PlatformStore& store_;
    std::string folder_;
    std::string prefix_;
};
