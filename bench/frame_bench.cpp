// The cost of the scene graph: one headless frame of the largest maze's
// 7,500 wall sprites in a sprite batch plus 200 loose sprites that turn every
// frame, updated and drawn through the director, side by side with a plain
// GLES2 loop that uploads the same quads and draws them in one call. Both
// wait for the GPU at the end of the frame, as presenting it would.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatch.h"
#include "engine/Window.h"
#include "HeadlessWindow.h"

namespace {

constexpr int kWalls = 7500;
constexpr int kLoose = 200;
const lv::Color3B kWallColour{120, 80, 25};

bool openWindow() {
    if (!openHeadlessWindow()) return false;
    auto& w = lv::Window::instance();
    auto& d = lv::Director::instance();
    d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
    d.setFrameSize(static_cast<float>(w.pixelWidth()), static_cast<float>(w.pixelHeight()));
    return true;
}

// A wall of the 37 x 49 maze of 13-unit cells: centre, length and thickness.
struct Wall {
    float x, y, w, h;
};

std::vector<Wall> mazeWalls() {
    std::vector<Wall> walls;
    for (int y = 0; static_cast<int>(walls.size()) < kWalls; y = (y + 1) % 49)
        for (int x = 0; x < 37 && static_cast<int>(walls.size()) < kWalls; ++x) {
            float cx = x * 13.f + 6.5f, cy = y * 13.f + 6.5f;
            walls.push_back({cx, cy + 6.5f, 15, 2});
            walls.push_back({cx, cy - 6.5f, 15, 2});
            walls.push_back({cx - 6.5f, cy, 2, 15});
            walls.push_back({cx + 6.5f, cy, 2, 15});
        }
    walls.resize(kWalls);
    return walls;
}

lv::Vec2 loosePosition(int i) { return {20.f + (i % 20) * 22.f, 100.f + (i / 20) * 60.f}; }

void BM_SceneGraphFrame(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no headless window");
    auto& d = lv::Director::instance();
    d.reset();
    auto* scene = lv::Scene::create();
    auto* batch = lv::SpriteBatch::create("white.png", kWalls);
    lv::Texture* white = lv::TextureCache::instance().white();
    if (!batch->getTexture()) batch = lv::SpriteBatch::createWithTexture(white, kWalls);
    scene->addChild(batch, 1);
    for (const Wall& w : mazeWalls()) {
        auto* s = lv::Sprite::createWithTexture(batch->getTexture());
        s->setScale(w.w / s->getContentSize().width, w.h / s->getContentSize().height);
        s->setPosition(w.x, w.y);
        s->setColor(kWallColour);
        batch->addChild(s);
    }
    for (int i = 0; i < kLoose; ++i) {
        auto* s = lv::Sprite::createSolid({8, 8}, {255, 122, 33});
        s->setPosition(loosePosition(i));
        s->runAction(lv::RepeatForever::create(lv::RotateBy::create(1.0f, 360)));
        scene->addChild(s, 2);
    }
    d.runWithScene(scene);
    d.step(1.0f / 60);   // the first frame builds every quad
    auto& r = lv::Renderer::instance();
    for (auto _ : state) {
        d.step(1.0f / 60);
        glFinish();
    }
    state.counters["quads"] = r.quadCount();
    state.counters["draw_calls"] = r.drawCalls();
    d.reset();
}
BENCHMARK(BM_SceneGraphFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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

void addQuad(std::vector<lv::Vertex>& v, float cx, float cy, float w, float h, lv::Color4B c) {
    float x0 = cx - w / 2, x1 = cx + w / 2, y0 = cy - h / 2, y1 = cy + h / 2;
    v.push_back({x0, y0, 0, 1, c});
    v.push_back({x1, y0, 1, 1, c});
    v.push_back({x0, y1, 0, 0, c});
    v.push_back({x1, y1, 1, 0, c});
}

void BM_PlainGLES2Frame(benchmark::State& state) {
    if (!openWindow()) return state.SkipWithError("no headless window");
    std::vector<lv::Vertex> vertices;
    for (const Wall& w : mazeWalls()) addQuad(vertices, w.x, w.y, w.w, w.h, {120, 80, 25, 255});
    for (int i = 0; i < kLoose; ++i) {
        lv::Vec2 p = loosePosition(i);
        addQuad(vertices, p.x, p.y, 8, 8, {255, 122, 33, 255});
    }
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
    glViewport(0, 0, w.pixelWidth(), w.pixelHeight());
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
BENCHMARK(BM_PlainGLES2Frame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
