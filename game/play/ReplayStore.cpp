#include "game/play/ReplayStore.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "game/rules/ReplayCheck.h"
#include "game/rules/ReplayFile.h"

namespace {

// Whether `run` beats `kept` by the figures the result screen shows.
bool beats(const Replay& run, const Replay& kept) {
    const ReplayOutcome& a = run.outcome;
    const ReplayOutcome& b = kept.outcome;
    if (!a.won) return false;
    if (!b.won) return true;
    switch (run.mode) {
    case GameMode::Stage: return a.grade > b.grade || (a.grade == b.grade && a.clearTime < b.clearTime);
    case GameMode::Dark: return a.grade > b.grade || (a.grade == b.grade && a.moves < b.moves);
    default: return a.clearTime < b.clearTime;
    }
}

bool isReplayFile(const std::string& name) { return name.size() > 4 && name.ends_with(".lvr"); }

}  // namespace

bool ReplayStore::isGhostShown() { return lv::Settings::instance().getBool(kGhostKey, true); }

void ReplayStore::setGhostShown(bool shown) {
    lv::Settings& s = lv::Settings::instance();
    s.setBool(kGhostKey, shown);
    s.flush();
}

ReplayStore::ReplayStore(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty()) folder_ = lv::Files::instance().writableDir() + "replays/";
    if (folder_.back() != '/') folder_ += '/';
}

std::string ReplayStore::bestPath(GameMode::Type mode, int level, int darkStage, bool startAtFinish,
                                  bool overall) const {
    char name[64];
    const char* gate = startAtFinish ? "-from-finish" : "";
    if (mode == GameMode::Dark)
        std::snprintf(name, sizeof name, "dark-%03d.lvr", darkStage);
    else if (mode == GameMode::Stage)
        std::snprintf(name, sizeof name, "stage-%04d%s.lvr", level, gate);
    else if (overall)
        std::snprintf(name, sizeof name, "time-attack.lvr");
    else
        std::snprintf(name, sizeof name, "time-attack-%04d%s.lvr", level, gate);
    return folder_ + name;
}

std::optional<Replay> ReplayStore::read(const std::string& path, std::string* error) {
    std::string why;
    std::optional<std::vector<uint8_t>> bytes = lv::Files::readRegularFile(path, kMaxReplayBytes, &why);
    if (!bytes) {
        if (error) *error = why;
        return std::nullopt;
    }
    Replay r;
    if (!decodeReplay(*bytes, r, error)) return std::nullopt;
    return r;
}

bool ReplayStore::write(const std::string& path, const Replay& replay) const {
    const std::vector<std::uint8_t> bytes = encodeReplay(replay);
    // A game longer than any replay holds is not kept at all.
    if (bytes.size() > kMaxReplayBytes || !lv::Files::makeFolder(folder_)) return false;
    return lv::Files::writeAtomic(path, bytes.data(), bytes.size());
}

bool ReplayStore::record(const Replay& replay) {
    const std::string last = lastPath();
    if (!write(last, replay)) return false;
    bool best = false;
    std::string written = last;
    if (replay.outcome.won) {
        const bool attack = replay.mode == GameMode::TimeAttack;
        for (bool overall : attack ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            const std::string path =
                bestPath(replay.mode, replay.level, replay.darkStage, replay.startAtFinish, overall);
            std::optional<Replay> kept = read(path);
            if (kept && replayVersionProblem(*kept).empty() && !beats(replay, *kept)) continue;
            if (write(path, replay)) {
                best = true;
                written = path;
            }
        }
    }
    trim(last, written);
    return best;
}

std::optional<Replay> ReplayStore::best(const PlaySetup& setup, std::span<const std::uint8_t> levelFile) const {
    std::optional<Replay> kept = read(bestPath(setup.mode, setup.level, setup.darkStage, setup.startAtFinish));
    if (!kept || kept->mode != setup.mode || kept->level != setup.level || kept->startAtFinish != setup.startAtFinish ||
        !kept->outcome.won)
        return std::nullopt;
    // Only a run this game can play again on this maze: anything else would
    // run through walls.
    const std::vector<std::uint8_t> maze(levelFile.begin(), levelFile.end());
    const ReplayVerdict v =
        verifyReplay(*kept, [&maze](int) -> std::optional<std::vector<std::uint8_t>> { return maze; });
    if (!v.valid) return std::nullopt;
    return kept;
}

void ReplayStore::trim(const std::string& keepA, const std::string& keepB) const {
    std::vector<lv::Files::FileEntry> files = lv::Files::listFiles(folder_);
    std::erase_if(files, [](const lv::Files::FileEntry& f) { return !isReplayFile(f.name); });
    std::uint64_t total = 0;
    for (const auto& f : files) total += f.size;
    std::sort(files.begin(), files.end(),
              [](const lv::Files::FileEntry& a, const lv::Files::FileEntry& b) { return a.modified < b.modified; });
    for (const auto& f : files) {
        if (total <= kBudgetBytes) break;
        const std::string path = folder_ + f.name;
        if (path == keepA || path == keepB) continue;
        if (lv::Files::removeFile(path)) total -= f.size;
    }
}
