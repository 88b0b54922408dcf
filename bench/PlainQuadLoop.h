// The plain GLES2 loop the drawing benchmarks set beside the scene graph: the
// quads a frame shows, uploaded every frame and drawn with one small shader,
// nothing else. What the engine costs on top of this is the figure to watch.
//
//   std::vector<lv::Vertex> v;
//   addQuad(v, x0, y0, x1, y1, {120, 80, 25, 255});
//   PlainQuadLoop loop(std::move(v), PlainQuadLoop::Texture::White);
//   loop.measureFrames(state);          // every quad in one call a frame
//
// or, drawing runs of quads with textures of its own:
//
//   for (auto _ : state) {
//       loop.clearAndUpload();
//       ... glBindTexture(...); loop.drawQuads(first, count); ...
//       glFinish();
//   }
//
// The loop owns its program, buffers and texture while it lives; when it goes
// it gives the renderer its GL state back.
#pragma once

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/Renderer.h"

// Four vertices of an axis-aligned quad from (x0, y0) to (x1, y1), design
// units, the picture upright.
void addQuad(std::vector<lv::Vertex>& v, float x0, float y0, float x1, float y1, lv::Color4B c);

class PlainQuadLoop {
public:
    // White: a 1 x 1 white texture is bound for the whole loop; Caller: the
    // caller binds the texture of each run it draws.
    enum class Texture { White, Caller };

    PlainQuadLoop(std::vector<lv::Vertex> vertices, Texture texture);
    ~PlainQuadLoop();
    PlainQuadLoop(const PlainQuadLoop&) = delete;
    PlainQuadLoop& operator=(const PlainQuadLoop&) = delete;

    // Clears the frame to black and uploads the vertices and their indices.
    void clearAndUpload();
    // Draws every quad in one call.
    void drawAll();
    // Draws `count` quads from quad `first` in one call.
    void drawQuads(int first, int count);
    // Times frames of clearAndUpload() and drawAll(), each waiting for the
    // GPU as presenting would, and counts the quads.
    void measureFrames(benchmark::State& state);

    std::size_t quadCount() const { return vertices_.size() / 4; }

private:
    std::vector<lv::Vertex> vertices_;
    std::vector<uint16_t> indices_;
    GLuint program_ = 0, vertexShader_ = 0, fragmentShader_ = 0;
    GLuint buffers_[2] = {0, 0};
    GLuint texture_ = 0;
};
