// The level tool's verify command: a replay played again through the rules
// alone, on the shipped level files.
//
//   lumivale-levels verify last.lvr [--levels DIR]
#pragma once

#include <string>
#include <vector>

// words: the command line after the program name, "verify" first. Prints
// the verified result and returns 0, or says why the replay is impossible
// and returns 1; 2 for a mistaken command line.
int verifyCommand(const std::vector<std::string>& words);

// What the help text says about the command.
extern const char* const kVerifyHelp;
