// The relay's own frames and its view of the race messages it forwards
// (docs/ONLINE.md, "The relay"). Everything decoded here came from a client:
// a frame whose layout is wrong is refused, and a race message is forwarded
// only when its layout is exactly that of its type.
//
//   auto join = decodeRelayJoin(data, size);       // the first frame of a client
//   RaceFrameInfo info = inspectRaceMessage(data, size);
//   if (info.type == 0) drop();                    // not a race message
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr uint16_t kRelayVersion = 1;
constexpr size_t kRelayMaxPacket = 512;

enum class RelayFrame : uint8_t { Join = 0x81, Joined = 0x82, Ready = 0x83, Refused = 0x84, Gone = 0x85 };
enum class RelayRefusal : uint8_t { Ticket = 1, Version = 2, Malformed = 3, TooFast = 4, Alone = 5 };

// The race message types the relay reads for results.
enum class RaceType : uint8_t {
    Hello = 1,
    Welcome = 2,
    Refuse = 3,
    Accept = 4,
    Start = 5,
    Position = 6,
    Ping = 7,
    Pong = 8,
    Finish = 9,
    GiveUp = 10,
    Leave = 11,
};

struct RelayJoin {
    uint16_t version = 0;
    std::string ticket;  // at most 64 printable ASCII characters
};

std::vector<uint8_t> encodeRelayJoin(uint16_t version, const std::string& ticket);
// nullopt unless the packet is exactly a Join frame.
std::optional<RelayJoin> decodeRelayJoin(const uint8_t* data, size_t size);
std::vector<uint8_t> encodeRelayJoined(bool host);
std::vector<uint8_t> encodeRelayReady();
std::vector<uint8_t> encodeRelayRefused(RelayRefusal why);
std::vector<uint8_t> encodeRelayGone();

struct RaceFrameInfo {
    uint8_t type = 0;    // 0: not a race message of a right layout
    uint32_t match = 0;  // for the types that carry one
    int level = 0;       // Start: the maze level of the match
};
RaceFrameInfo inspectRaceMessage(const uint8_t* data, size_t size);
