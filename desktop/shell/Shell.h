// The desktop shell: everything main() does, as a function that tests and
// tools can call too. It parses the command line, checks that a display
// exists (or --headless was given), points the game at its data folder and
// the desktop platform layer, starts the game and runs its frames, playing a
// --script and writing screenshots on the way.
//
//   int main(int argc, char** argv) { return runShell(argc, argv); }
#pragma once

#include <string>

#include "desktop/shell/Options.h"

// Exit statuses of the shell.
constexpr int kExitOk = 0;
constexpr int kExitStartFailed = 1;
constexpr int kExitUsage = 2;

int runShell(int argc, const char* const* argv);

// Runs the game with already parsed options; messages go to stderr.
int runShell(const ShellOptions& options);

// Why the game cannot open a window here, or "" when a display exists:
// without --headless the shell needs an X11 or Wayland display that can be
// reached (SDL would otherwise fall back to drawing nowhere).
std::string missingDisplayReason();

// The file name --screenshot-every gives the picture of `frame`.
std::string everyFramePath(const std::string& dir, long frame);
