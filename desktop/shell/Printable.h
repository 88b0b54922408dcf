// Text from outside (command-line words, paths, names) made safe to print
// on a terminal: every control byte is written out as \xNN, so an echoed
// value cannot move the cursor, clear the screen or forge a line of its own.
// Both command lines (lumivale and lumivale-levels) print their messages
// through it.
//
//   std::fprintf(stderr, "lumivale: %s\n", printable(message).c_str());
//   printable("a\n\x1b[2J") == "a\\x0a\\x1b[2J"
#pragma once

#include <string>

std::string printable(const std::string& text);
