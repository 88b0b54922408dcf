// Tells the player, inside the game, what became of their saved data: a
// toast on the game's popup panel at the top of whatever screen runs, in the
// player's language, for a few seconds; it follows the player from scene to
// scene until its time is up.
//
//   DataNotice::post(DataNotice::Kind::DiskFull);   // once a run per kind
//
// Kinds: a damaged store was moved aside and its values salvaged; the data
// cannot be saved in this run (a store or a progress file that cannot be
// read or written now); the disk is full; no usable data folder was found.
// The same texts go to standard error at the next frame, for whoever
// started the game from a terminal.
#pragma once

#include <string>
#include <vector>

class DataNotice {
public:
    enum class Kind { Salvaged, ReadOnly, DiskFull, NoDataFolder };
    static constexpr float kSeconds = 5.0f;
    static constexpr const char* kNodeName = "DataNotice";

    // Queues the notice unless this kind was already posted in this run.
    static void post(Kind kind, const std::string& detail = "");
    // The text key of a kind ("DATA_DISK_FULL", ...).
    static const char* textKey(Kind kind);
    // The notices posted in this run, in order.
    static std::vector<Kind> posted();
    // The text on screen now, "" when none shows.
    static std::string showing();
    // Forgets every notice (tests start over with a fresh player record).
    static void resetForTests();
    // Ages and shows the toast; the director's scheduler calls it each frame.
    static void update(float dt);
};
