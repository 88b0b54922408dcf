// PlayStart: starting a game straight from the command line, past the logo
// and the menus (`lumivale --play stage 7`, `--play dark 5`,
// `--play time-attack`). The game is played and recorded by the normal
// rules; leaving it goes to the main menu as always.
//
//   if (!PlayStart::startStageGame(7)) ...the terms or the consent come first...
#pragma once

namespace PlayStart {

constexpr int kFirstStage = 1;
constexpr int kLastStage = 1000;
constexpr int kLastDarkStage = 600;

// Replaces the logo screen with a stage game of level (kFirstStage ..
// kLastStage). False, leaving the game where it is, when the level is out of
// range or the launch is showing the terms agreement or the consent, which
// a player answers before any game.
bool startStageGame(int level);

// Replaces the logo screen with a game of dark stage stage (1 ..
// kLastDarkStage), on that stage's maze. False under the same conditions.
bool startDarkGame(int stage);

// Replaces the logo screen with a time-attack game on a maze drawn as the
// main menu draws it, from the start gate. False under the same conditions.
bool startTimeAttack();

}  // namespace PlayStart
