// Plays a game of the running play scene the way a player who knows the
// way would: whenever the figure stands still, a key press towards the next
// cell of the shortest route, after a moment's thought.
//
//   RoutePlayer player(h, scene);
//   ASSERT_TRUE(player.playToGoal(20.0f));
#pragma once

#include <SDL2/SDL_keycode.h>

#include "game/maze/MazeDirection.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "tests/harness/Harness.h"

class RoutePlayer {
public:
    RoutePlayer(Harness& h, GameScene* scene, int thinkFrames = 2) : h_(h), scene_(scene), think_(thinkFrames) {}

    // The move the route asks for from cell (x, y): towards the finish, or
    // back towards the start when the game starts at the finish. 0 off the
    // route or at its end.
    int nextMove(int x, int y) const {
        const auto& route = scene_->maze().routeStack;
        const bool backwards = GameManager::getInstance()->getStartFinishPosition();
        for (int k = 0; k < route.size(); ++k) {
            const MazeCell& c = route.at(k);
            if (c.cellX != x || c.cellY != y) continue;
            if (!backwards) return c.routeStep;
            return k == 0 ? 0 : opposite(route.at(k - 1).routeStep);
        }
        return 0;
    }

    static int sdlKeyFor(int direction) {
        switch (direction) {
        case RouteDirection::Up: return SDLK_UP;
        case RouteDirection::Left: return SDLK_LEFT;
        case RouteDirection::Down: return SDLK_DOWN;
        case RouteDirection::Right: return SDLK_RIGHT;
        default: return 0;
        }
    }

    // Steps until the game is finished or `seconds` of game time have gone;
    // true when it finished. Counts the moves made.
    bool playToGoal(float seconds) {
        const float frame = h_.director().getFrameInterval();
        const int frames = int(seconds / frame);
        for (int i = 0; i < frames; ++i) {
            if (GameManager::getInstance()->isFinishGame()) return true;
            const Character* cell = scene_->getPlayerCell();
            if (cell->movable && scene_->isTouchable() && scene_->getMoveRequest() == 0) {
                if (const int key = sdlKeyFor(nextMove(cell->cellX, cell->cellY))) {
                    h_.step(think_);
                    h_.key(key);
                    ++moves_;
                    // The run starts on the frame after the request.
                    h_.step();
                    continue;
                }
            }
            h_.step();
        }
        return GameManager::getInstance()->isFinishGame();
    }

    int moves() const { return moves_; }

private:
    static int opposite(int direction) {
        switch (direction) {
        case RouteDirection::Up: return RouteDirection::Down;
        case RouteDirection::Down: return RouteDirection::Up;
        case RouteDirection::Left: return RouteDirection::Right;
        case RouteDirection::Right: return RouteDirection::Left;
        default: return 0;
        }
    }

    Harness& h_;
    GameScene* scene_;
    int think_;
    int moves_ = 0;
};
