// The messages two race services exchange, and their byte form. Everything
// decoded here came from another machine: decode() refuses any packet whose
// layout is wrong and bounds every field it keeps, so that what it returns
// can be handed to the game without further doubt (apart from what needs
// the match's context: whether a cell lies in the maze, see positionInGrid).
//
//   RaceMessage m = RaceMessage::position(match, 3, 7, 4);
//   std::vector<uint8_t> bytes = encodeRaceMessage(m);
//   std::optional<RaceMessage> back = decodeRaceMessage(bytes.data(), bytes.size());
//
// Layout: one type byte, then the type's fields, integers big-endian, texts
// as a length byte and that many bytes. A packet with bytes left over, or cut
// short, is malformed.
//
// Discovery on the local network uses two tiny datagrams of their own
// (raceQuery / raceQueryAnswer) that share the game's port: they start with
// a tag that, read as the transport's header, names a peer number far above
// any host's, so the transport itself would drop them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Raised whenever a message changes meaning; both ends must agree.
constexpr uint16_t kRaceProtocolVersion = 1;
// Names longer than this (in bytes) are cut at a character boundary.
constexpr size_t kRaceNameRoom = 32;
// Win and loss counts are kept within 0 .. this.
constexpr int kRaceMaxRecord = 9999999;
// The port a race is hosted on unless the player names another.
constexpr uint16_t kRaceDefaultPort = 47810;

struct RacePlayerFacts {
    std::string name;
    // Two lower-case letters, or "" when unknown.
    std::string country;
    int wins = 0;
    int losses = 0;
};

struct RaceMessage {
    enum class Type : uint8_t {
        Hello = 1,     // joiner -> host: version, joiner's facts
        Welcome = 2,   // host -> joiner: version, host's facts
        Refuse = 3,    // host -> joiner: reason, host's version
        Accept = 4,    // either way: ready for match `match`: dark wanted, level, record
        Start = 5,     // host -> joiner: match, level, dark
        Position = 6,  // match, cell x, cell y, direction 0 .. 4
        Ping = 7,      // match, sequence
        Pong = 8,      // match, sequence (the answer to a ping)
        Finish = 9,    // match: the sender reached its goal
        GiveUp = 10,   // match: the sender gives the match up
        Leave = 11,    // the sender leaves the race altogether
    };
    enum class Refusal : uint8_t { Full = 1, Version = 2, Malformed = 3 };

    Type type = Type::Leave;
    uint16_t version = kRaceProtocolVersion;
    RacePlayerFacts player;  // Hello, Welcome; wins and losses also in Accept
    Refusal refusal = Refusal::Full;
    uint32_t match = 0;
    bool dark = false;
    int level = 0;      // 1 .. 1000
    int x = 0, y = 0;   // 0 .. 65535 on the wire; see positionInGrid
    int direction = 0;  // 0 .. 4
    uint32_t sequence = 0;

    static RaceMessage hello(const RacePlayerFacts& me);
    static RaceMessage welcome(const RacePlayerFacts& me);
    static RaceMessage refuse(Refusal why);
    static RaceMessage accept(uint32_t match, bool dark, int level, int wins, int losses);
    static RaceMessage start(uint32_t match, int level, bool dark);
    static RaceMessage position(uint32_t match, int x, int y, int direction);
    static RaceMessage ping(uint32_t match, uint32_t sequence);
    static RaceMessage pong(uint32_t match, uint32_t sequence);
    static RaceMessage finish(uint32_t match);
    static RaceMessage giveUp(uint32_t match);
    static RaceMessage leave();
};

std::vector<uint8_t> encodeRaceMessage(const RaceMessage& message);
// nullopt for anything malformed: unknown type, wrong length, a name that is
// not UTF-8 or holds control characters, a level outside 1 .. 1000, a
// direction outside 0 .. 4. Kept but bounded: names are cut to
// kRaceNameRoom bytes (an empty one becomes "Player"), a country that is not
// two lower-case letters becomes "", counts are clamped to 0 .. kRaceMaxRecord.
std::optional<RaceMessage> decodeRaceMessage(const uint8_t* data, size_t size);

// Whether (x, y) is a cell of the maze of `level`.
bool positionInGrid(int level, int x, int y);

// The facts of a player as this side will send them, bounded the same way a
// received one is.
RacePlayerFacts boundedFacts(RacePlayerFacts facts);
bool isValidUtf8Text(const std::string& text);

// Local-network discovery: a seeker sends raceQuery(); every host that hears
// it answers with raceQueryAnswer().
struct RaceAnnouncement {
    std::string name;
    uint16_t port = 0;
    bool open = false;  // false: a race is already being played there
};
std::vector<uint8_t> raceQuery();
bool isRaceQuery(const uint8_t* data, size_t size);
std::vector<uint8_t> raceQueryAnswer(const RaceAnnouncement& announcement);
std::optional<RaceAnnouncement> decodeRaceQueryAnswer(const uint8_t* data, size_t size);
