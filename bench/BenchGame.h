// The game launched headless for a benchmark: a fresh data folder of its own,
// the desktop platform layer, the application object and its launch
// sequence, as a player's first start. shutDown() undoes all of it.
//
//   BenchGame game;
//   if (!game.launch("lumivale-play-bench")) { game.shutDown(); ...skip... }
//   ... game.app->runFrame() ...
//   game.shutDown();
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Renderer.h"
#include "game/app/GameApplication.h"

class GameScene;

struct BenchGame {
    std::filesystem::path dir;
    GameApplication* app = nullptr;

    // `folder` names the data folder under the temporary folder (the process
    // id is added); false, with a line on stderr, when the game did not start.
    // draw false: no window and no GL context, as logic tests run.
    bool launch(const std::string& folder, bool draw = true);
    void shutDown();
};

// The quads of `scene`'s wall batch (margins included) in their colours, as
// the plain loop draws them: the yardstick of a stage frame.
std::vector<lv::Vertex> wallQuadsOf(GameScene* scene);
