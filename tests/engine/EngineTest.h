// A fresh director for every engine test: design space 480 x 800 with exact
// fit on a window of the same size, a running empty scene, and helpers that
// step whole frames at 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace lvtest {

constexpr float kFrame = 1.0f / 60;

// Counts live instances so tests can see when nodes are really freed.
template <class Base>
class Counted : public Base {
public:
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    static Counted* create() {
        auto* n = new Counted();
        n->init();
        n->autorelease();
        return n;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& d = director();
        d.reset();
        d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
        d.setFrameSize(480, 800);
        scene = lv::Scene::create();
        d.runWithScene(scene);
    }
    void TearDown() override { director().reset(); }

    static lv::Director& director() { return lv::Director::instance(); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) director().step(kFrame);
    }

    lv::Scene* scene = nullptr;
};

}  // namespace lvtest
