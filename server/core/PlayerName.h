// The names players give themselves, shown on every board and to every
// opponent: trimmed of surrounding white space, normalised to NFC, 1 to 16
// characters, none of them a control, format, surrogate, private-use,
// unassigned, line or paragraph separator character. Invalid UTF-8 is
// refused outright.
//
//   std::optional<std::string> name = normalisedPlayerName(" Mina ");  // "Mina"
#pragma once

#include <optional>
#include <string>

constexpr int kPlayerNameMaxChars = 16;

std::optional<std::string> normalisedPlayerName(const std::string& utf8);
// Two lower-case letters, or "" for anything else.
std::string normalisedCountry(const std::string& text);
