// A finished game's session and the result layer over a plain scene that
// stands for the play scene, on the launched game.
//
//   ResultTest t;                      // in a TEST_F of ResultTest
//   lostStageGame(7);
//   GameoverLayer* layer = openResult();
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"
#include "game/results/GameoverLayer.h"
#include "tests/harness/Harness.h"

class ResultTest : public ::testing::Test {
protected:
    ResultTest() : h(options()) {
        GameManager* gm = GameManager::getInstance();
        gm->resetGame();
        gm->setNetWork(false);
        gm->setEnemyLeft(false);
        gm->setContinue(false);
        gm->setGameMode(GameMode::Stage);
        gm->setCurrentLevel(7);
        gm->setCurrentLevelDarkMode(7);
        gm->setClearTime(0);
        gm->setMoveCountLimit(0);
        play = lv::Scene::create();
        play->setName("PlayStandIn");
        h.director().replaceScene(play);
        h.step();
    }

    static HarnessOptions options() {
        HarnessOptions o;
        o.draw = false;
        return o;
    }

    // The end of a game as the play scene leaves it.
    void finish(GameMode::Type mode, bool won) {
        GameManager* gm = GameManager::getInstance();
        gm->setGameMode(mode);
        gm->setFinishGame();
        if (won) gm->setWin();
    }

    // Over the plain stand-in, or over a real play scene as that scene
    // would open it (so that a continue has a game to go on with).
    GameoverLayer* openResult(GameScene* game = nullptr) {
        auto* layer = GameoverLayer::create(game);
        (game ? static_cast<lv::Node*>(game) : play)->addChild(layer, 100, GameScene::kTagResultLayer);
        return layer;
    }

    // A game of the mode on level 7, its start effect played.
    GameScene* startGame(GameMode::Type mode) {
        PlayerInfo::getInstance()->setControlPopup();  // no control-type question first
        GameManager::getInstance()->setGameMode(mode);
        h.director().replaceScene(GameScene::scene());
        h.stepSeconds(1.5f);
        auto* game = h.find<GameScene>();
        EXPECT_NE(game, nullptr);
        return game;
    }

    lv::Vec2 at(const lv::Node* node) const { return h.state(node).worldPosition; }
    void press(const lv::Node* node) { h.tap(at(node)); }

    // Sprites of the running scene showing `picture`, in draw order.
    std::vector<lv::Sprite*> sprites(const std::string& picture) const {
        std::vector<lv::Sprite*> found;
        for (lv::Sprite* s : h.findAll<lv::Sprite>())
            if (s->getFileName() == picture) found.push_back(s);
        return found;
    }
    // x of every star placed so far, whichever of its two frames it shows.
    std::vector<float> placedStars() const {
        std::vector<float> x = xs(sprites("ingame/star000.png"));
        for (float more : xs(sprites("ingame/star001.png"))) x.push_back(more);
        std::sort(x.begin(), x.end());
        return x;
    }
    std::vector<float> xs(const std::vector<lv::Sprite*>& list) const {
        std::vector<float> out;
        for (lv::Sprite* s : list) out.push_back(at(s).x);
        return out;
    }

    Harness h;
    lv::Scene* play = nullptr;
};
