// A frame of the darkest play: the largest maze (37 x 49 cells of 13 units,
// 7,500 wall sprites in a batch drawn from its render cache) under the
// DarkLayer with every light of a single-player game (the figure, the goal
// gate, three torches) and a walked path of 600 cells, updated and drawn as
// the play scene does, side by side with a plain GLES2 loop that draws the
// same wall quads and the lights' quads in one call. Both wait for the GPU.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "game/play/DarkLayer.h"
#include "HeadlessWindow.h"

namespace {

constexpr int kWalls = 7500;
constexpr int kWalked = 600;
constexpr int kCell = 13;

struct Quad {
    float x, y, w, h;   // centre and size
};

std::vector<Quad> walls() {
    std::vector<Quad> q;
    for (int i = 0; i < kWalls; ++i) {
        int cell = (i / 4) % (37 * 49);
        float cx = (cell % 37) * 13.f + 6.5f, cy = (cell / 37) * 13.f + 6.5f;
        bool across = i % 4 < 2;
        float off = i % 2 ? 6.5f : -6.5f;
        q.push_back({across ? cx : cx + off, across ? cy + off : cy, across ? 15.f : 2.f,
                     across ? 2.f : 15.f});
    }
    return q;
}

// A path that snakes through the maze, cell centre by cell centre.
lv::Vec2 walkedCell(int i) {
    int row = i / 37, col = i % 37;
    if (row % 2) col = 36 - col;
    return {col * 13.f + 6.5f, row * 13.f + 6.5f};
}

void BM_DarkPlayFrame(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    if (!lv::TextureCache::instance().get("mask.png"))
        return state.SkipWithError("no light picture: run from the build tree");
    auto& w = lv::Window::instance();
    auto& d = lv::Director::instance();
    d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
    d.setFrameSize(static_cast<float>(w.pixelWidth()), static_cast<float>(w.pixelHeight()));
    d.reset();
    auto* scene = lv::Scene::create();
    auto* play = lv::Node::create();
    scene->addChild(play);
    lv::Texture* white = lv::TextureCache::instance().white();
    auto* batch = lv::SpriteBatch::createWithTexture(white, kWalls);
    for (const Quad& q : walls()) {
        auto* s = lv::Sprite::createWithTexture(white);
        s->setScale(q.w, q.h);
        s->setPosition(q.x, q.y);
        s->setColor({120, 80, 25});
        batch->addChild(s);
    }
    batch->setRenderCache(true);
    play->addChild(batch, 0);
    DarkLayer* dark = DarkLayer::create(kCell, false);
    play->addChild(dark, 1);
    dark->setGoalGate({460, 620});
    for (int i = 0; i < DarkLayer::kTorches; ++i) dark->setTorch(i, {80.f + 150 * i, 300});
    for (int i = 0; i < kWalked; ++i) dark->setWayMask(walkedCell(i));
    dark->setDarkFadeIn(0);
    int frame = 0, darkDraws = 0, darkQuads = 0;
    auto& r = lv::Renderer::instance();
    play->schedule(
        [&](float dt) {
            // The figure runs along its path, a cell every few frames.
            dark->setPlayerPosition(walkedCell((frame++ / 6) % kWalked));
            // Drawn in the update, before the frame's own count starts.
            const int calls = r.drawCalls(), quads = r.quadCount();
            dark->drawDark(dt);
            darkDraws = r.drawCalls() - calls;
            darkQuads = r.quadCount() - quads;
        },
        0, "dark");
    d.runWithScene(scene);
    for (int i = 0; i < 300; ++i) d.step(1.0f / 60);   // fully dark, caches built
    for (auto _ : state) {
        d.step(1.0f / 60);
        glFinish();
    }
    state.counters["draw_calls"] = r.drawCalls() + darkDraws;
    state.counters["quads"] = r.quadCount() + darkQuads;
    d.reset();
}
BENCHMARK(BM_DarkPlayFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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

void addQuad(std::vector<lv::Vertex>& v, const Quad& q, lv::Color4B c) {
    float x0 = q.x - q.w / 2, x1 = q.x + q.w / 2, y0 = q.y - q.h / 2, y1 = q.y + q.h / 2;
    v.push_back({x0, y0, 0, 1, c});
    v.push_back({x1, y0, 1, 1, c});
    v.push_back({x0, y1, 0, 0, c});
    v.push_back({x1, y1, 1, 0, c});
}

// The same walls, the five lights (as 269- and 109-unit squares) and the
// darkness texture's full-screen quad, in one call.
void BM_PlainDarkQuads(benchmark::State& state) {
    if (!openHeadlessWindow()) return state.SkipWithError("no headless window");
    std::vector<lv::Vertex> vertices;
    for (const Quad& q : walls()) addQuad(vertices, q, {120, 80, 25, 255});
    const lv::Color4B light{255, 255, 255, 128};
    addQuad(vertices, {240, 400, 269, 269}, light);
    addQuad(vertices, {460, 620, 109, 109}, light);
    for (int i = 0; i < 3; ++i) addQuad(vertices, {80.f + 150 * i, 300, 198, 198}, light);
    addQuad(vertices, {240, 400, 480, 800}, {0, 0, 0, 200});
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
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    auto& w = lv::Window::instance();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w.pixelWidth(), w.pixelHeight());
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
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
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(lv::Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(vertices.size() / 4);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(2, buffers);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteProgram(program);
    // The renderer keeps its GL state bound between frames; give it back.
    lv::Renderer::instance().initGL();
}
BENCHMARK(BM_PlainDarkQuads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
