// SHA-256 of a text, as 64 lower-case hex digits: names the cached pictures
// of the catalogue after their addresses, so that no two addresses share a
// file and no address decides a path.
//
//   std::string name = Sha256::hex("https://cdn.example.org/icon.webp") + ".webp";
#pragma once

#include <string>

namespace Sha256 {
std::string hex(const std::string& data);
}
