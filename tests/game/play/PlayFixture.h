// Shared set-up of the play scene's tests: the whole game booted without
// drawing, a stage game started the way `--play stage N` starts it, and a
// small hand-made level that replaces a shipped one, so that runs, turns and
// junctions are known.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "game/maze/LevelBand.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/play/PlayStart.h"
#include "game/progress/PlayerInfo.h"
#include "tests/game/rules/LevelFile.h"
#include "tests/harness/Harness.h"

class PlayTest : public ::testing::Test {
protected:
    // Without drawing unless a test needs the window (a controller, pixels).
    explicit PlayTest(bool draw = false) : h(HarnessOptions{.draw = draw}) {}

    void SetUp() override {
        resetSession();
        // Most tests are about the game, not the one-time question.
        PlayerInfo::getInstance()->setControlPopup();
    }
    // The session state outlives a harness; each test starts from a plain
    // single-player stage session.
    static void resetSession() {
        GameManager* gm = GameManager::getInstance();
        gm->setNetWork(false);
        gm->setGameMode(GameMode::Stage);
        gm->setStartStartPosition();
        gm->setGamePlayCount(0);
    }

    // Serves `file` as the level file of `level` (ahead of the shipped ones).
    void serveLevel(int level, const std::vector<std::uint8_t>& bytes) {
        const std::string dir = h.dataDir() + "levels/";
        std::filesystem::create_directories(dir + "leveldata");
        char name[32];
        std::snprintf(name, sizeof name, "leveldata/level%03d.dat", level);
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        lv::Files::instance().addSearchPath(dir, true);
    }

    // Starts a stage game of `level` as --play does and runs its first frame.
    GameScene* play(int level) {
        EXPECT_TRUE(PlayStart::startStageGame(level));
        h.step();
        scene_ = h.find<GameScene>();
        EXPECT_NE(scene_, nullptr);
        return scene_;
    }
    // Builds the play scene of `level` in the session as it stands (mode,
    // race, start position), as a menu does.
    GameScene* build(int level) {
        GameManager::getInstance()->setCurrentLevel(level);
        h.director().replaceScene(GameScene::scene());
        h.step();
        scene_ = h.find<GameScene>();
        return scene_;
    }
    // Plays the hand-made maze on level 2 (no tutorial, no question).
    GameScene* playCorridors() {
        serveLevel(2, LevelFile::corridors().bytes());
        return play(2);
    }
    // Past the start effect: touches and keys are live.
    void afterStart() { h.stepSeconds(1.3f); }

    lv::Vec2 cellAt() const {
        const Character* c = scene_->getPlayerCell();
        return {float(c->cellX), float(c->cellY)};
    }
    bool running() const { return !scene_->getPlayerCell()->movable; }
    // Steps until the figure stands still again (at most `seconds`).
    void untilStill(float seconds = 3.0f) {
        h.step(2);
        for (int i = 0; i < int(seconds * 60) && running(); ++i) h.step();
    }

    Harness h;
    GameScene* scene_ = nullptr;
};
