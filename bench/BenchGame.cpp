#include "bench/BenchGame.h"

#include <unistd.h>

#include <cstdio>

#include "bench/PlainQuadLoop.h"
#include "desktop/platform/DesktopPlatform.h"
#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/SpriteBatch.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"

namespace fs = std::filesystem;

bool BenchGame::launch(const std::string& folder, bool draw) {
    dir = fs::temp_directory_path() / (folder + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    lv::Files::instance().setWritableDir(dir.string());
    PlayerInfo::resetForTests();
    DesktopPlatformOptions p;
    p.dataDir = dir.string() + "/";
    DesktopPlatform::install(p);
    app = GameApplication::enter();
    lv::ApplicationOptions o;
    o.window.headless = true;
    o.noDraw = !draw;
    std::string error;
    if (!app->start(o, &error)) {
        std::fprintf(stderr, "launch failed: %s\n", error.c_str());
        return false;
    }
    return true;
}

void BenchGame::shutDown() {
    GameApplication::leave();
    DesktopPlatform::uninstall();
    PlayerInfo::resetForTests();
    lv::Settings::instance().close();
    fs::remove_all(dir);
}

std::vector<lv::Vertex> wallQuadsOf(GameScene* scene) {
    std::vector<lv::Vertex> vertices;
    for (lv::Node* wall : scene->getWallBatch()->getChildren()) {
        const lv::Color3B c = wall->getColor();
        const lv::Rect box = wall->getBoundingBox();
        addQuad(vertices, box.minX(), box.minY(), box.maxX(), box.maxY(), {c.r, c.g, c.b, 255});
    }
    return vertices;
}
