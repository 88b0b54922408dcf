#include "server/core/ReplayVerifier.h"

#include <span>

#include "game/rules/ReplayCheck.h"

ReplayVerifier::ReplayVerifier(const std::string& levelFolder) : levels_(folderLevelSource(levelFolder)) {}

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
