// ReplayPlayer: plays a Replay's inputs and frame times into PlayRules one
// frame at a time, and says when an input is one the game could not have
// taken (a move through a wall, from another cell, before the start, ...).
//
//   PlayRules rules(setup, levelFile);
//   ReplayPlayer player(replay);
//   while (!player.done())
//       if (!player.step(rules)) ...player.problem()...
//
// A ghost follows the game's own clock instead: stepTo(rules, seconds) feeds
// every frame that ends by then.
#pragma once

#include <cstddef>
#include <string>

#include "game/rules/PlayRules.h"
#include "game/rules/Replay.h"

class ReplayPlayer {
public:
    // The replay must outlive the player.
    explicit ReplayPlayer(const Replay& replay);

    // Feeds frame frame(): its inputs in order, then its time. False, with
    // problem() saying why, when an input cannot be made; false too once the
    // replay is over.
    bool step(PlayRules& rules);
    // Feeds every frame that ends within `seconds` of summed frame time;
    // false when an input could not be made.
    bool stepTo(PlayRules& rules, double seconds);

    bool done() const { return frame_ >= replay_.frameTimes.size(); }
    std::size_t frame() const { return frame_; }
    // Summed time of the frames fed so far.
    double time() const { return time_; }
    const std::string& problem() const { return problem_; }

private:
    bool apply(PlayRules& rules, const ReplayInput& in, std::size_t number);
    bool refuse(std::size_t number, const ReplayInput& in, const std::string& why);

    const Replay& replay_;
    std::size_t frame_ = 0;
    std::size_t nextInput_ = 0;
    double time_ = 0.0;
    std::string problem_;
};
