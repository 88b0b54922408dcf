// Standard base64 with padding, as replays travel in JSON. decode refuses
// anything that is not exactly that (other characters, bad padding, white
// space) and anything that would decode to more than `limit` bytes.
#pragma once

#include <optional>
#include <string>

std::string base64Encode(const std::string& bytes);
std::optional<std::string> base64Decode(const std::string& text, size_t limit);
