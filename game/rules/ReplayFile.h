// ReplayFile: the replay file format (docs/REPLAYS.md), a small versioned
// binary layout, and its bounded reader. A replay from outside is outside
// input: every size, count and value is checked before it is used, and a
// damaged, cut or foreign file is refused with the reason.
//
//   std::vector<std::uint8_t> bytes = encodeReplay(replay);
//   Replay back;
//   std::string why;
//   if (!decodeReplay(bytes, back, &why)) ...why: "damaged: ..."...
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/rules/Replay.h"

// The layout version written, and the only one read.
constexpr int kReplayFormat = 1;
// Larger files are refused unread.
constexpr std::size_t kMaxReplayBytes = 2u << 20;
// An hour of frames at 60 a second: a longer game is not recorded.
constexpr std::size_t kMaxReplayFrames = 216000;
constexpr std::size_t kMaxReplayInputs = 100000;
// The longest frame the game advances by (a longer stall counts as this).
constexpr float kMaxFrameSeconds = 0.25f;
constexpr std::size_t kMaxVersionBytes = 32;

std::vector<std::uint8_t> encodeReplay(const Replay& replay);
// The CRC-32 that a replay's last four bytes hold of all before them.
std::uint32_t replayChecksum(std::span<const std::uint8_t> bytes);
// False, with `error` saying why, for anything but a whole, sound replay of
// this format. The game version is read, not judged (replayVersionProblem).
bool decodeReplay(std::span<const std::uint8_t> bytes, Replay& out, std::string* error = nullptr);
