// Random secrets, their hashes and the relay's tickets. A player's secret is
// 256 random bits shown once, in hex; the server keeps only its SHA-256 and
// compares hashes in constant time.
//
//   std::string secret = randomHex(32);              // 64 hex digits
//   std::string stored = sha256Hex(secret);
//   bool ok = sameSecret(sha256Hex(offered), stored);
#pragma once

#include <cstdint>
#include <string>

// `bytes` random bytes from the system's generator, as lower-case hex.
std::string randomHex(size_t bytes);
// A uniformly drawn index below `bound`.
uint32_t randomBelow(uint32_t bound);
std::string sha256Hex(const std::string& data);
std::string hmacSha256Hex(const std::string& key, const std::string& data);
// Constant-time comparison of two texts of equal length; false otherwise.
bool sameSecret(const std::string& a, const std::string& b);
bool isLowerHex(const std::string& s, size_t length);

// The relay ticket of one side of a pairing: "PAIRING.HEX". It is derived
// from the player's stored secret hash, so nothing else need be kept, and
// is good only for that pairing and side.
std::string relayTicket(int64_t pairing, bool hostSide, const std::string& secretHash);
