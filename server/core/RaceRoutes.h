// How quickly a race's maze can be run at best: the route from gate to gate
// at the band's run speed, from the level files the game ships. The relay
// counts a Finish as a win only if it comes no sooner after the match's
// Start than that, so a client that claims a finish it cannot have run wins
// nothing. Thread-safe; each level is read and searched once.
//
//   RaceRoutes routes("/usr/share/lumivale-server/leveldata");
//   std::optional<int64_t> ms = routes.shortestRunMs(134);
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class RaceRoutes {
public:
    // An empty folder: no level is known.
    explicit RaceRoutes(std::string levelFolder);
    // nullopt when the level file cannot be read or has no route.
    std::optional<int64_t> shortestRunMs(int level);
    bool enabled() const { return !folder_.empty(); }

private:
    std::string folder_;
    std::mutex mutex_;
    std::map<int, std::optional<int64_t>> known_;
};
