// The largest maze as the drawing benchmarks draw it. Its walls: 37 x
// 49 cells of 13 units, all four walls of every cell (an inner wall drawn
// once by each of its cells), 7,500 in all, so the rows wrap round once.
#pragma once

#include <vector>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include "bench/HeadlessWindow.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "engine/Types.h"

constexpr int kMazeWalls = 7500;
const lv::Color3B kMazeWallColour{120, 80, 25};

// A wall: its centre, width and height.
struct MazeWall {
    float x, y, w, h;
};

// Cell by cell, row by row from the bottom: top, bottom, left, right.
inline std::vector<MazeWall> mazeWalls() {
    std::vector<MazeWall> walls;
    for (int y = 0; static_cast<int>(walls.size()) < kMazeWalls; y = (y + 1) % 49)
        for (int x = 0; x < 37 && static_cast<int>(walls.size()) < kMazeWalls; ++x) {
            float cx = x * 13.f + 6.5f, cy = y * 13.f + 6.5f;
            walls.push_back({cx, cy + 6.5f, 15, 2});
            walls.push_back({cx, cy - 6.5f, 15, 2});
            walls.push_back({cx - 6.5f, cy, 2, 15});
            walls.push_back({cx + 6.5f, cy, 2, 15});
        }
    walls.resize(kMazeWalls);
    return walls;
}

// Beside the walls, small sprites that turn every frame, as the figures of a
// game do: kLooseSprites of them, 8 units square.
constexpr int kLooseSprites = 200;
const lv::Color3B kLooseColour{255, 122, 33};
inline lv::Vec2 loosePosition(int i) { return {20.f + (i % 20) * 22.f, 100.f + (i / 20) * 60.f}; }

// A scene of the walls as sprites of `batch`'s texture in `batch`, and the
// turning sprites loose above it.
inline lv::Scene* mazeFrameScene(lv::SpriteBatch* batch) {
    auto* scene = lv::Scene::create();
    scene->addChild(batch, 1);
    for (const MazeWall& w : mazeWalls()) {
        auto* s = lv::Sprite::createWithTexture(batch->getTexture());
        s->setScale(w.w / s->getContentSize().width, w.h / s->getContentSize().height);
        s->setPosition(w.x, w.y);
        s->setColor(kMazeWallColour);
        batch->addChild(s);
    }
    for (int i = 0; i < kLooseSprites; ++i) {
        auto* s = lv::Sprite::createSolid({8, 8}, kLooseColour);
        s->setPosition(loosePosition(i));
        s->runAction(lv::RepeatForever::create(lv::RotateBy::create(1.0f, 360)));
        scene->addChild(s, 2);
    }
    return scene;
}

// Times headless frames of `scene` through the director, each waiting for the
// GPU as presenting it would, and counts the quads and draw calls of one.
inline void measureSceneFrames(benchmark::State& state, lv::Scene* scene) {
    auto& d = lv::Director::instance();
    d.runWithScene(scene);
    stepFinished(1);  // the first frame builds every quad (and any render cache)
    auto& r = lv::Renderer::instance();
    for (auto _ : state) {
        d.step(1.0f / 60);
        glFinish();
    }
    state.counters["quads"] = r.quadCount();
    state.counters["draw_calls"] = r.drawCalls();
    d.reset();
}
