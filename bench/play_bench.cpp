// The play scene of the heaviest stage, level 1000 (37 x 49 cells, about
// 3,600 wall sprites plus the HUD, the figure and its trail):
//
//   BM_StageFrame/1    one headless frame, update and draw, as the game runs it
//                      (background and walls drawn from their render cache)
//   BM_StageFrame/0    the same with the background and walls drawn directly
//   BM_PlainWallQuads  a plain GLES2 loop drawing the same wall quads in one call
//   BM_BuildMaze       reading the level, finding its route and building its
//                      walls, as the scene does when it is built
//   BM_BuildStageScene the whole scene: the maze, the HUD, the figure, the
//                      start effect and the notices to the platform layer
//                      (pictures already loaded)
//
// Both frame loops wait for the GPU at the end of the frame, as presenting
// it would. The game runs on the desktop platform layer in a fresh data
// folder, with the control-type question already answered.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/platform/DesktopPlatform.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"
#include "engine/Window.h"
#include "game/app/GameApplication.h"
#include "game/play/GameManager.h"
#include "game/play/GameScene.h"
#include "game/play/PlayStart.h"
#include "game/progress/PlayerInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLevel = 1000;
constexpr float kFrame = 1.0f / 60;

// The game launched headless with a stage game of kLevel on screen, past
// its start effect.
struct StageGame {
    fs::path dir;
    GameApplication* app = nullptr;
    GameScene* scene = nullptr;

    bool up() {
        dir = fs::temp_directory_path() / ("lumivale-play-bench-" + std::to_string(::getpid()));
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
        PlayerInfo::getInstance()->setControlPopup();
        if (!PlayStart::startStageGame(kLevel)) return false;
        auto& d = lv::Director::instance();
        for (int i = 0; i < 90; ++i) d.step(kFrame);   // past the start effect
        for (lv::Node* child : d.getRunningScene()->getChildren())
            if (auto* s = dynamic_cast<GameScene*>(child)) scene = s;
        return scene != nullptr;
    }

    void down() {
        GameApplication::leave();
        DesktopPlatform::uninstall();
        PlayerInfo::resetForTests();
        lv::Settings::instance().close();
        fs::remove_all(dir);
    }
};

void BM_StageFrame(benchmark::State& state) {
    StageGame game;
    if (!game.up()) {
        game.down();
        return state.SkipWithError("the stage game did not start");
    }
    auto& d = lv::Director::instance();
    auto& r = lv::Renderer::instance();
    game.scene->getMazeBoard()->setRenderCache(state.range(0) != 0);
    d.step(kFrame);   // builds the cache
    for (auto _ : state) {
        d.step(kFrame);
        glFinish();
    }
    state.counters["walls"] = game.scene->getWallSpriteCount();
    state.counters["quads"] = r.quadCount();
    state.counters["draw_calls"] = r.drawCalls();
    game.down();
}
BENCHMARK(BM_StageFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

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

void addQuad(std::vector<lv::Vertex>& v, const lv::Rect& r, lv::Color4B c) {
    v.push_back({r.minX(), r.minY(), 0, 1, c});
    v.push_back({r.maxX(), r.minY(), 1, 1, c});
    v.push_back({r.minX(), r.maxY(), 0, 0, c});
    v.push_back({r.maxX(), r.maxY(), 1, 0, c});
}

void BM_PlainWallQuads(benchmark::State& state) {
    // The very quads of the scene's wall batch (margins included).
    std::vector<lv::Vertex> vertices;
    {
        StageGame game;
        if (!game.up()) {
            game.down();
            return state.SkipWithError("the stage game did not start");
        }
        for (lv::Node* wall : game.scene->getWallBatch()->getChildren()) {
            const lv::Color3B c = wall->getColor();
            addQuad(vertices, wall->getBoundingBox(), {c.r, c.g, c.b, 255});
        }
        game.down();
    }
    std::vector<uint16_t> indices;
    for (uint16_t q = 0; q < vertices.size() / 4; ++q) {
        uint16_t b = q * 4;
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1),
                           uint16_t(b + 3)})
            indices.push_back(i);
    }
    lv::WindowOptions wo;
    wo.headless = true;
    std::string err;
    auto& w = lv::Window::instance();
    if (!w.isOpen() && !w.open(wo, &err)) return state.SkipWithError(err.c_str());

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
    state.counters["draw_calls"] = 1;

    glDeleteTextures(1, &texture);
    glDeleteBuffers(2, buffers);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteProgram(program);
    lv::Renderer::instance().initGL();
}
BENCHMARK(BM_PlainWallQuads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BuildMaze(benchmark::State& state) {
    StageGame game;
    if (!game.up()) {
        game.down();
        return state.SkipWithError("the stage game did not start");
    }
    lv::SpriteBatch* walls = game.scene->getWallBatch();
    for (auto _ : state) {
        state.PauseTiming();
        walls->removeAllChildren();
        lv::AutoreleasePool::instance().drain();
        state.ResumeTiming();
        game.scene->loadMaze();
        game.scene->drawMaze();
    }
    state.counters["walls"] = game.scene->getWallSpriteCount();
    state.counters["route"] = game.scene->maze().routeLength;
    game.down();
}
BENCHMARK(BM_BuildMaze)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BuildStageScene(benchmark::State& state) {
    StageGame game;
    if (!game.up()) {
        game.down();
        return state.SkipWithError("the stage game did not start");
    }
    GameManager::getInstance()->setCurrentLevel(kLevel);
    // Starting the music is the audio device's cost, not the scene's.
    PlayerInfo::getInstance()->setSound(false);
    int walls = 0;
    for (auto _ : state) {
        lv::RefPtr<GameScene> scene(GameScene::create());
        walls = scene->getWallSpriteCount();
        state.PauseTiming();
        scene.reset();
        lv::AutoreleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["walls"] = walls;
    game.down();
}
BENCHMARK(BM_BuildStageScene)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
