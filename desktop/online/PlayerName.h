// The player's one name, as the player types it and as the games service
// keeps it: 1 to 16 printable characters, in Unicode's composed form (NFC),
// with no space at either end and no control, format, private or unassigned
// character (nothing that hides, reorders or breaks the line of the text
// around it).
//
//   std::string name = PlayerName::normalize(typed);   // NFC, ends trimmed
//   if (const char* why = PlayerName::problem(name)) show(OverlayKit::tr(why));
#pragma once

#include <string>

class PlayerName {
public:
    static constexpr size_t kMaxLength = 16;
    // What a name is until the player chooses one.
    static constexpr const char* kDefault = "Player";

    // NFC with the white space at both ends taken off; "" for text that is
    // not UTF-8.
    static std::string normalize(const std::string& utf8);
    // nullptr for a good name (already normalized), else the text key of why
    // not: "OV_NAME_EMPTY", "OV_NAME_LONG" or "OV_NAME_BAD".
    static const char* problem(const std::string& name);
    // Characters (code points) of valid UTF-8.
    static size_t length(const std::string& utf8);
};
