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
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/platform/DesktopPlatform.h"
#include "engine/ClippingRect.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Window.h"
#include "game/app/GameApplication.h"
#include "game/menus/StageScene_myscroll.h"
#include "game/progress/PlayerInfo.h"

namespace fs = std::filesystem;

namespace {

[[maybe_unused]] const int kRasteriseHere = setenv("LP_NUM_THREADS", "0", 0);

// The launched game on a fresh data folder with `cleared` levels cleared
// (two stars each), showing the stage selection.
struct Selection {
    fs::path dir;
    GameApplication* app = nullptr;
    StageScene_myscroll* layer = nullptr;

    bool up(int cleared) {
        dir = fs::temp_directory_path() / ("lumivale-select-bench-" + std::to_string(::getpid()));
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
        std::string error;
        if (!app->start(o, &error)) {
            std::fprintf(stderr, "launch failed: %s\n", error.c_str());
            return false;
        }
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

    void down() {
        GameApplication::leave();
        DesktopPlatform::uninstall();
        PlayerInfo::resetForTests();
        lv::Settings::instance().close();
        fs::remove_all(dir);
    }
};

// One frame of the fling cycle: 40 frames a cycle, the flick in the first
// six (press, five moves of 60 units, release with the fifth), the glide in
// the rest, about 900 units in all; every other cycle flicks the other way.
void flingFrame(GameApplication& app, long frame) {
    const int phase = static_cast<int>(frame % 40);
    const float dir = (frame / 40) % 2 == 0 ? -1.f : 1.f;   // first towards higher levels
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
        s.down();
        return state.SkipWithError("no stage selection");
    }
    if (const char* threads = std::getenv("LP_NUM_THREADS"))
        state.SetLabel(std::string("LP_NUM_THREADS=") + threads);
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
    s.down();
}
// 40 cleared: the path scrolls over rows 9 to 16 (levels 37 to 68) and back;
// 960 cleared: over rows 239 to 246 (levels 957 to 988), near the end.
BENCHMARK_CAPTURE(BM_StageSelectFling, near_start, 40)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_StageSelectFling, near_end, 960)->Unit(benchmark::kMicrosecond)->MinTime(3.0);


// --- The plain loop --------------------------------------------------------------

struct Run {
    unsigned texture;
    bool clipped;          // inside the selection's window
    lv::Rect clip;
    int first, count;      // in quads
};

// The quads the selection shows, in drawing order, each with its texture.
void collect(lv::Node* node, const lv::Affine& parent, const lv::ClippingRect* clip,
             std::vector<lv::Vertex>& vertices, std::vector<Run>& runs) {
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
            if (r.size.width > 0) uv = {r.origin.x / ts.width, r.origin.y / ts.height,
                                        r.size.width / ts.width, r.size.height / ts.height};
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
            vertices.push_back({p.x, p.y, uv.origin.x + u * uv.size.width,
                                uv.origin.y + v * uv.size.height, colour});
        };
        vertex(0, 0, 0, 1);
        vertex(s.width, 0, 1, 1);
        vertex(0, s.height, 0, 0);
        vertex(s.width, s.height, 1, 0);
        int quad = static_cast<int>(vertices.size() / 4) - 1;
        bool clipped = clip != nullptr;
        if (!runs.empty() && runs.back().texture == texture->glName() &&
            runs.back().clipped == clipped) {
            ++runs.back().count;
        } else {
            runs.push_back({texture->glName(), clipped, clip ? clip->getClippingRect() : lv::Rect(),
                            quad, 1});
        }
    }
    for (lv::Node* child : node->getChildren()) collect(child, t, clip, vertices, runs);
}

const char* kVertexSource = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position.x / 240.0 - 1.0, a_position.y / 400.0 - 1.0, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kFragmentSource = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord) * v_color; }
)";

GLuint shader(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

void BM_PlainGLES2SelectFrame(benchmark::State& state) {
    Selection s;
    if (!s.up(40)) {
        s.down();
        return state.SkipWithError("no stage selection");
    }
    // Mid-glide, as the fling frames mostly are.
    for (long f = 0; f < 12; ++f) flingFrame(*s.app, f);
    std::vector<lv::Vertex> vertices;
    std::vector<Run> runs;
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    collect(scene, lv::Affine(), nullptr, vertices, runs);
    std::vector<uint16_t> indices;
    for (uint16_t q = 0; q < vertices.size() / 4; ++q) {
        uint16_t b = q * 4;
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1),
                           uint16_t(b + 3)})
            indices.push_back(i);
    }

    GLuint program = glCreateProgram();
    GLuint vs = shader(GL_VERTEX_SHADER, kVertexSource), fs = shader(GL_FRAGMENT_SHADER, kFragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    GLuint buffers[2];
    glGenBuffers(2, buffers);

    auto& w = lv::Window::instance();
    const float sx = w.pixelWidth() / 480.f, sy = w.pixelHeight() / 800.f;
    glViewport(0, 0, w.pixelWidth(), w.pixelHeight());
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(lv::Vertex),
                          reinterpret_cast<void*>(offsetof(lv::Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(lv::Vertex),
                          reinterpret_cast<void*>(offsetof(lv::Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(lv::Vertex),
                          reinterpret_cast<void*>(offsetof(lv::Vertex, color)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    for (auto _ : state) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(lv::Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STREAM_DRAW);
        for (const Run& run : runs) {
            if (run.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(GLint(run.clip.origin.x * sx), GLint(run.clip.origin.y * sy),
                          GLsizei(run.clip.size.width * sx), GLsizei(run.clip.size.height * sy));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawElements(GL_TRIANGLES, run.count * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<void*>(std::size_t(run.first) * 6 * sizeof(uint16_t)));
        }
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(vertices.size() / 4);
    state.counters["draw_calls"] = static_cast<double>(runs.size());

    glDisable(GL_SCISSOR_TEST);
    glDeleteBuffers(2, buffers);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteProgram(program);
    // The renderer keeps its GL state bound between frames; give it back.
    lv::Renderer::instance().initGL();
    s.down();
}
BENCHMARK(BM_PlainGLES2SelectFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
