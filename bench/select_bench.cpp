// The cost of scrolling the stage selection: frames of repeated flings (a
// flick of five moves, then the glide, back and forth) near level 1 and near
// level 1000, in the launched game, headless; beside them a plain GLES2 loop
// that draws the quads one frame of the selection shows, one call per run of
// quads sharing a texture. Every frame waits for the GPU, as presenting
// would.
//
// Compare BM_StageSelectFling/near_start with /near_end (the recycled slots
// should make them cost the same), and each with BM_PlainGLES2SelectFrame.
//
// Mesa's software rasteriser is asked to draw on the benchmark's own thread
// (LP_NUM_THREADS=0 unless set otherwise): with its worker threads the wall
// time follows how busy the other cores are more than what is drawn, and
// here both sides do the same drawing on one thread, which is what is
// compared.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchGame.h"
#include "bench/PlainQuadLoop.h"
#include "engine/ClippingRect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Window.h"
#include "game/menus/StageScene_myscroll.h"
#include "game/progress/PlayerInfo.h"

namespace {

[[maybe_unused]] const int kRasteriseHere = setenv("LP_NUM_THREADS", "0", 0);

// The launched game on a fresh data folder with `cleared` levels cleared
// (two stars each), showing the stage selection.
struct Selection : BenchGame {
    StageScene_myscroll* layer = nullptr;

    bool up(int cleared) {
        if (!launch("lumivale-select-bench")) return false;
        PlayerInfo* info = PlayerInfo::getInstance();
        info->setClearLevel(cleared);
        for (int level = 1; level <= cleared; ++level) info->setClearGrade(level, 2);
        lv::Scene* scene = StageScene_myscroll::scene();
        lv::Director::instance().replaceScene(scene);
        app->runFrame();
        app->runFrame();
        layer = dynamic_cast<StageScene_myscroll*>(scene->getChildren().front());
        return layer != nullptr;
    }
};

// One frame of the fling cycle: 40 frames a cycle, the flick in the first
// six (press, five moves of 60 units, release with the fifth), the glide in
// the rest, about 900 units in all; every other cycle flicks the other way.
void flingFrame(GameApplication& app, long frame) {
    const int phase = static_cast<int>(frame % 40);
    const float dir = (frame / 40) % 2 == 0 ? -1.f : 1.f;  // first towards higher levels
    const lv::Vec2 start{240, dir < 0 ? 600.f : 100.f};
    if (phase == 0) app.injectTouch(lv::TouchEvent::Phase::Began, start);
    if (phase >= 1 && phase <= 5) {
        lv::Vec2 at = start + lv::Vec2(0, dir * 60.f * phase);
        app.injectTouch(lv::TouchEvent::Phase::Moved, at);
        if (phase == 5) app.injectTouch(lv::TouchEvent::Phase::Ended, at);
    }
    app.runFrame();
}

void BM_StageSelectFling(benchmark::State& state, int cleared) {
    Selection s;
    if (!s.up(cleared)) {
        s.shutDown();
        return state.SkipWithError("no stage selection");
    }
    if (const char* threads = std::getenv("LP_NUM_THREADS")) state.SetLabel(std::string("LP_NUM_THREADS=") + threads);
    long frame = 0;
    float lowest = 0, highest = -1e9f;
    auto& r = lv::Renderer::instance();
    for (auto _ : state) {
        flingFrame(*s.app, frame++);
        glFinish();
        float p = s.layer->getScrollPosition();
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    state.counters["draw_calls"] = r.drawCalls();
    state.counters["quads"] = r.quadCount();
    state.counters["lowest_level_row"] = -highest / 140;
    state.counters["highest_level_row"] = -lowest / 140;
    s.shutDown();
}
// 40 cleared: the path scrolls over rows 9 to 16 (levels 37 to 68) and back;
// 960 cleared: over rows 239 to 246 (levels 957 to 988), near the end.
BENCHMARK_CAPTURE(BM_StageSelectFling, near_start, 40)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_StageSelectFling, near_end, 960)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// --- The plain loop --------------------------------------------------------------

struct Run {
    unsigned texture;
    bool clipped;  // inside the selection's window
    lv::Rect clip;
    int first, count;  // in quads
};

// The quads the selection shows, in drawing order, each with its texture.
void collect(lv::Node* node, const lv::Affine& parent, const lv::ClippingRect* clip, std::vector<lv::Vertex>& vertices,
             std::vector<Run>& runs) {
    if (!node->isVisible()) return;
    lv::Affine t = parent * node->getNodeToParentTransform();
    if (auto* c = dynamic_cast<lv::ClippingRect*>(node)) clip = c;
    lv::Texture* texture = nullptr;
    lv::Rect uv{0, 0, 1, 1};
    lv::Color4B colour{255, 255, 255, 255};
    if (auto* sprite = dynamic_cast<lv::Sprite*>(node)) {
        texture = sprite->getTexture();
        if (texture && sprite->getSpriteFrame()) {
            const lv::Rect& r = sprite->getSpriteFrame()->getRect();
            lv::Size ts = texture->contentSize();
            if (r.size.width > 0)
                uv = {r.origin.x / ts.width, r.origin.y / ts.height, r.size.width / ts.width,
                      r.size.height / ts.height};
        }
    } else if (auto* label = dynamic_cast<lv::Label*>(node)) {
        texture = label->getTexture();
    }
    if (texture) {
        const lv::Color3B& c = node->getDisplayedColor();
        colour = {c.r, c.g, c.b, node->getDisplayedOpacity()};
        const lv::Size& s = node->getContentSize();
        auto vertex = [&](float x, float y, float u, float v) {
            lv::Vec2 p = t.apply(lv::Vec2{x, y});
            vertices.push_back({p.x, p.y, uv.origin.x + u * uv.size.width, uv.origin.y + v * uv.size.height, colour});
        };
        vertex(0, 0, 0, 1);
        vertex(s.width, 0, 1, 1);
        vertex(0, s.height, 0, 0);
        vertex(s.width, s.height, 1, 0);
        int quad = static_cast<int>(vertices.size() / 4) - 1;
        bool clipped = clip != nullptr;
        if (!runs.empty() && runs.back().texture == texture->glName() && runs.back().clipped == clipped) {
            ++runs.back().count;
        } else {
            runs.push_back({texture->glName(), clipped, clip ? clip->getClippingRect() : lv::Rect(), quad, 1});
        }
    }
    for (lv::Node* child : node->getChildren()) collect(child, t, clip, vertices, runs);
}

void BM_PlainGLES2SelectFrame(benchmark::State& state) {
    Selection s;
    if (!s.up(40)) {
        s.shutDown();
        return state.SkipWithError("no stage selection");
    }
    // Mid-glide, as the fling frames mostly are.
    for (long f = 0; f < 12; ++f) flingFrame(*s.app, f);
    std::vector<lv::Vertex> vertices;
    std::vector<Run> runs;
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    collect(scene, lv::Affine(), nullptr, vertices, runs);
    {
        PlainQuadLoop loop(std::move(vertices), PlainQuadLoop::Texture::Caller);
        auto& w = lv::Window::instance();
        const float sx = w.pixelWidth() / 480.f, sy = w.pixelHeight() / 800.f;
        for (auto _ : state) {
            glDisable(GL_SCISSOR_TEST);
            loop.clearAndUpload();
            for (const Run& run : runs) {
                if (run.clipped) {
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(GLint(run.clip.origin.x * sx), GLint(run.clip.origin.y * sy),
                              GLsizei(run.clip.size.width * sx), GLsizei(run.clip.size.height * sy));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                glBindTexture(GL_TEXTURE_2D, run.texture);
                loop.drawQuads(run.first, run.count);
            }
            glFinish();
        }
        state.counters["quads"] = static_cast<double>(loop.quadCount());
        state.counters["draw_calls"] = static_cast<double>(runs.size());
    }  // the loop gives the renderer its state back before the game goes
    s.shutDown();
}
BENCHMARK(BM_PlainGLES2SelectFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
