// The level tool's verify command: a replay played again through the rules
// alone, on the shipped level files.
//
//   lumivale-levels verify last.lvr [--levels DIR]
#pragma once

#include <string>

// What --help says of the command.
extern const char* const kVerifyHelp;

// Prints the verified result of the replay in `file` and returns 0, or says
// why the replay is impossible and returns 1; 2 for a mistaken command line.
// `levels` "" means the game's own level files.
int verifyReplayFile(const std::string& file, std::string levels);
