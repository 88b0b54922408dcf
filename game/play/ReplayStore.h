// ReplayStore: the replays kept in the player's data folder, in "replays/":
// the last finished game ("last.lvr"), and the best won game of each stage
// level, each dark stage, each time-attack maze and of time attack as a
// whole ("stage-0007.lvr", "dark-012.lvr", "time-attack-0742.lvr",
// "time-attack.lvr"; a game from the finish gate adds "-from-finish"). Each
// file is replaced atomically, and the folder never holds more than
// kBudgetBytes: the replays written longest ago go first.
//
//   ReplayStore store;
//   store.record(rules.replay());          // a game has finished
//   std::optional<Replay> ghost = store.best(setup, levelFile);
//
// A best is better by the result screen's figures: more stars, then a
// quicker clear in stage mode; a quicker clear in time attack; more points,
// then fewer moves in dark mode. A tie keeps the earlier run. A kept replay
// that this version of the game cannot play (another version, another
// maze, a damaged file) counts as none.
//
// The ghost of the best run is shown unless the player switched it off
// (the settings store's key "ghostShown").
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "game/rules/PlaySetup.h"
#include "game/rules/Replay.h"

class ReplayStore {
public:
    static constexpr std::uint64_t kBudgetBytes = 16u << 20;
    static constexpr const char* kGhostKey = "ghostShown";

    static bool isGhostShown();
    static void setGhostShown(bool shown);

    // The store in `folder` ("" = "replays/" in the writable folder).
    explicit ReplayStore(std::string folder = "");

    // Keeps the replay of a finished game as the last one and, when won and
    // better than the one kept, as the best of its kind; true when it became
    // a best. False too when nothing could be written.
    bool record(const Replay& replay);
    // The best won replay of the game `setup` plays, when one is kept that
    // this game plays on this very maze.
    std::optional<Replay> best(const PlaySetup& setup, std::span<const std::uint8_t> levelFile) const;

    const std::string& folder() const { return folder_; }
    std::string lastPath() const { return folder_ + "last.lvr"; }
    // The file of the best run of a game of this kind; the whole time
    // attack's best when `overall`.
    std::string bestPath(GameMode::Type mode, int level, int darkStage, bool startAtFinish, bool overall = false) const;

    // A replay file read and checked for its form (not for its game):
    // nothing, with `error` saying why, when it is no sound replay.
    static std::optional<Replay> read(const std::string& path, std::string* error = nullptr);

private:
    bool write(const std::string& path, const Replay& replay) const;
    // Removes the replays written longest ago, but never `keep`, until the
    // folder fits the budget.
    void trim(const std::string& keepA, const std::string& keepB) const;

    std::string folder_;
};
