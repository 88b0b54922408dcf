// PlayStart: starting a game straight from the command line, past the logo
// and the menus (`lumivale --play stage 7`, `--play dark 5`,
// `--play time-attack`). The game is played and recorded by the normal
// rules; leaving it goes to the main menu as always.
//
//   if (!PlayStart::startStageGame(7)) ...the terms or the consent come first...
//
// A replay (`lumivale --replay FILE`) is read and checked before the game
// starts, so that a file the game cannot play is refused with its reason,
// then played back the same way:
//
//   std::string why;
//   std::shared_ptr<const Replay> r = PlayStart::loadReplay(path, &why);
//   if (!r) ...why: "damaged: ..."...
//   PlayStart::startReplay(r);
#pragma once

#include <memory>
#include <string>

#include "game/rules/Replay.h"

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

// The replay in `path`, when it is one this game can play back on its own
// level files: read within the replay's bounds, made by this version, on
// this maze, and every input one the game could take. Nothing, with `error`
// saying why, for anything else.
std::shared_ptr<const Replay> loadReplay(const std::string& path, std::string* error);

// Replaces the logo screen with the replay played back up to its result
// screen. False under the same conditions as the games above.
bool startReplay(std::shared_ptr<const Replay> replay);

// Starts the game of `ghost` (a stage, or time attack on its maze), with
// `ghost` run beside the player as the ghost instead of the player's own
// best: racing the world's best run, which the platform fetched. False for
// a replay of another kind of game, or under the conditions above.
bool startWithGhost(std::shared_ptr<const Replay> ghost);
// The same on the next frame, from a replay file the platform wrote
// (incoming receiveChar 143); a file this game cannot play is ignored.
void startWithGhostFile(const std::string& path);

}  // namespace PlayStart
