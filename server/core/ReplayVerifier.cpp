#include "server/core/ReplayVerifier.h"

#include <mutex>
#include <span>

#include "game/rules/ReplayCheck.h"

ReplayVerifier::ReplayVerifier(const std::string& levelFolder)
    : folder_(folderLevelSource(levelFolder)), levels_([this](int number) { return level(number); }) {}

std::optional<std::vector<std::uint8_t>> ReplayVerifier::level(int number) {
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        if (auto it = read_.find(number); it != read_.end()) return it->second;
    }
    auto file = folder_(number);
    // A missing file is not remembered: what is kept is at most the levels
    // the server ships.
    if (!file) return file;
    std::unique_lock<std::shared_mutex> lock(mutex_);
    return read_.try_emplace(number, std::move(file)).first->second;
}

Verification ReplayVerifier::verify(const std::string& replay) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(replay.data()), replay.size());
    const ReplayVerdict verdict = verifyReplay(bytes, levels_);
    Verification v;
    if (!verdict.valid) {
        v.reason = verdict.reason.empty() ? "the replay cannot be played" : verdict.reason;
        return v;
    }
    const ReplayOutcome& outcome = verdict.run.outcome;
    v.verified = true;
    v.run.cleared = outcome.won;
    // The game reports a time as its seconds times 1000, truncated.
    const auto ms = static_cast<int64_t>(outcome.clearTime * 1000.0f);
    switch (verdict.run.mode) {
    case GameMode::Stage: v.run = {RunMode::Stage, verdict.run.level, ms, outcome.won}; break;
    case GameMode::TimeAttack: v.run = {RunMode::TimeAttack, verdict.run.level, ms, outcome.won}; break;
    case GameMode::Dark: v.run = {RunMode::Dark, verdict.run.darkStage, outcome.grade, outcome.won}; break;
    }
    return v;
}
