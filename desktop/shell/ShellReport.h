// What is on screen, in words: the line --report writes beside each
// screenshot, so that a script run can be checked for reaching the screen it
// meant to without reading pixels.
//
//   appendReport("tour/report.txt", "tour/pause.png");
//   // tour/pause.png scene=GameScene layers=GameScene,PauseLayer marks=focus
//   //   overlay=none pictures=popup/continue.png,popup/menu.png,...   (one line)
//
// scene is the running scene's name (its first layer's class when it has
// none); layers are the classes of every shown layer and popup (and of
// nodes named ...Layer or ...Popup), outermost first; marks are the names of
// shown named nodes (the tutorial's hand, the keyboard focus, ...); overlay
// is what the platform layer draws over the game: none, achievements,
// leaderboards, race, profile or keyboard; pictures are the picture files of the shown
// sprites, each once, in name order.
#pragma once

#include <string>

// The line for the frame on stage now, without a newline.
std::string describeScreen(const std::string& shotPath);

// Appends describeScreen(shotPath) and a newline to the file; false (and a
// message on stderr) when it cannot be written.
bool appendReport(const std::string& reportPath, const std::string& shotPath);
