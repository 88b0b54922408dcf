#include "game/rules/ReplayCheck.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "game/rules/PlayRules.h"
#include "game/rules/ReplayFile.h"
#include "game/rules/ReplayPlayer.h"

namespace {

ReplayVerdict refused(const std::string& why) {
    ReplayVerdict v;
    v.reason = why;
    return v;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(v));
    return text;
}

// The first figure in which what the inputs gave differs from what the
// replay claims, in words.
std::string difference(GameMode::Type mode, const ReplayOutcome& played, const ReplayOutcome& claimed) {
    auto say = [](const std::string& what, const std::string& p, const std::string& c) {
        return "its inputs give " + what + " " + p + ", not the " + c + " it claims";
    };
    const auto n = [](int v) { return std::to_string(v); };
    if (played.won != claimed.won) return say("a game", played.won ? "won" : "lost", claimed.won ? "won" : "lost");
    if (played.grade != claimed.grade)
        return mode == GameMode::Dark ? say("points", n(played.grade), n(claimed.grade))
                                      : say("stars", n(played.grade + 1), n(claimed.grade + 1));
    if (played.clearSeconds != claimed.clearSeconds)
        return say("a clear in seconds", n(played.clearSeconds), n(claimed.clearSeconds));
    if (std::bit_cast<std::uint32_t>(played.clearTime) != std::bit_cast<std::uint32_t>(claimed.clearTime))
        return say("a clear time of", number(played.clearTime) + " s", number(claimed.clearTime) + " s");
    if (played.moves != claimed.moves) return say("moves", n(played.moves), n(claimed.moves));
    if (played.torchesUsed != claimed.torchesUsed) return say("torches", n(played.torchesUsed), n(claimed.torchesUsed));
    if (played.flashUsed != claimed.flashUsed)
        return say("the flash", played.flashUsed ? "used" : "unused", claimed.flashUsed ? "used" : "unused");
    if (played.hintsUsed != claimed.hintsUsed) return say("hints", n(played.hintsUsed), n(claimed.hintsUsed));
    return say("continues", n(played.continues), n(claimed.continues));
}

}  // namespace

std::string clockText(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    const long whole = long(seconds);
    const int hundredths = std::min(99, int(std::floor(std::fmod(seconds, 1.0f) * 100.0f)));
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld.%02d", whole / 60, whole % 60, hundredths);
    return text;
}

std::string describeOutcome(GameMode::Type mode, const ReplayOutcome& o) {
    if (!o.won) return "lost";
    char text[96];
    if (mode == GameMode::Stage) {
        std::snprintf(text, sizeof text, "cleared in %d s (%.2f s), %d star%s", o.clearSeconds, double(o.clearTime),
                      o.grade + 1, o.grade == 0 ? "" : "s");
    } else if (mode == GameMode::Dark) {
        std::snprintf(text, sizeof text, "cleared with %d points in %d moves", o.grade, o.moves);
    } else {
        return "cleared in " + clockText(o.clearTime);
    }
    return text;
}

ReplayVerdict verifyReplay(std::span<const std::uint8_t> replayFile, const LevelSource& levels) {
    Replay replay;
    std::string why;
    if (!decodeReplay(replayFile, replay, &why)) return refused(why);
    return verifyReplay(replay, levels);
}

ReplayVerdict verifyReplay(const Replay& replay, const LevelSource& levels) {
    if (std::string why = replayVersionProblem(replay); !why.empty()) return refused(why);
    std::optional<std::vector<std::uint8_t>> level = levels ? levels(replay.level) : std::nullopt;
    if (!level) return refused("the level file of level " + std::to_string(replay.level) + " cannot be read");
    if (levelChecksum(*level) != replay.levelChecksum)
        return refused("played on another maze than this game's level " + std::to_string(replay.level));
    if (replay.frameTimes.empty()) return refused("no frames");

    PlaySetup setup;
    setup.mode = replay.mode;
    setup.level = replay.level;
    setup.darkStage = replay.darkStage;
    setup.startAtFinish = replay.startAtFinish;
    PlayRules rules(setup, *level);
    ReplayPlayer player(replay);
    std::size_t endFrame = 0;
    while (!player.done()) {
        const bool wasFinished = rules.isFinished();
        const std::size_t frame = player.frame();
        if (!player.step(rules)) return refused(player.problem());
        if (!wasFinished && rules.isFinished()) endFrame = frame;
    }
    if (!rules.isFinished()) return refused("the replay stops before the game ends");
    // A replay is kept when its game ends: frames after that are no game.
    if (endFrame + 1 != replay.frameTimes.size())
        return refused("the replay goes on " + std::to_string(replay.frameTimes.size() - endFrame - 1) +
                       " frames after the game ended");

    VerifiedRun run;
    run.mode = replay.mode;
    run.level = replay.level;
    run.darkStage = replay.darkStage;
    run.startAtFinish = replay.startAtFinish;
    run.outcome = rules.outcome();
    run.perfect = rules.isPerfect();
    run.frames = player.frame();
    run.seconds = player.time();
    if (run.outcome != replay.outcome) return refused(difference(replay.mode, run.outcome, replay.outcome));
    ReplayVerdict v;
    v.valid = true;
    v.run = run;
    return v;
}
