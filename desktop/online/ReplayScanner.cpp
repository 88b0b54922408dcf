#include "desktop/online/ReplayScanner.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <utility>

#include "desktop/online/RunOutbox.h"
#include "desktop/platform/PlatformStore.h"
#include "engine/Files.h"

namespace fs = std::filesystem;

ReplayScanner::ReplayScanner(PlatformStore& store, std::string folder, std::string keyPrefix)
    : store_(store), folder_(std::move(folder)), prefix_(std::move(keyPrefix)) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

bool ReplayScanner::isBoardRun(const std::string& file) {
    static const std::regex board("(stage-[0-9]{4}|dark-[0-9]{3}|time-attack)(-from-finish)?\\.lvr");
    return std::regex_match(file, board);
}

std::vector<ReplayScanner::Run> ReplayScanner::changed(size_t limit) {
    std::vector<Run> out;
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (const auto& e : fs::directory_iterator(folder_, ec)) entries.push_back(e);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const auto& entry : entries) {
        if (out.size() >= limit) break;
        const std::string file = entry.path().filename().string();
        if (!isBoardRun(file) || !entry.is_regular_file(ec)) continue;
        const auto size = entry.file_size(ec);
        const auto when = entry.last_write_time(ec).time_since_epoch().count();
        if (ec) continue;
        Run run;
        run.file = file;
        run.stamp = std::to_string(size) + ":" + std::to_string(when);
        if (store_.getSetting(prefix_ + file) == run.stamp) continue;
        auto bytes = lv::Files::readRegularFile(folder_ + file, RunOutbox::kMaxReplayBytes);
        if (!bytes) {
            // Larger than the service takes: remembered, so it is not read again.
            markSent(run);
            continue;
        }
        run.bytes = std::move(*bytes);
        out.push_back(std::move(run));
    }
    return out;
}

void ReplayScanner::markSent(const Run& run) { store_.setSetting(prefix_ + run.file, run.stamp); }
