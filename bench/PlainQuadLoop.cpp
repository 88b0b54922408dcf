#include "bench/PlainQuadLoop.h"

#include "engine/Window.h"

namespace {

// The 480 x 800 layout goes to clip space by fixed numbers, with no uniform to set: x 360 gives
// 360 / 240 - 1 = 0.5, and y 0 gives -1, the bottom edge.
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

}  // namespace

// Bottom left, bottom right, top left, top right: the constructor's index pattern depends on this
// order.
void addQuad(std::vector<lv::Vertex>& v, float x0, float y0, float x1, float y1, lv::Color4B c) {
    v.push_back({x0, y0, 0, 1, c});
    v.push_back({x1, y0, 1, 1, c});
    v.push_back({x0, y1, 0, 0, c});
    v.push_back({x1, y1, 1, 0, c});
}

PlainQuadLoop::PlainQuadLoop(std::vector<lv::Vertex> vertices, Texture texture) : vertices_(std::move(vertices)) {
    for (uint16_t q = 0; q < vertices_.size() / 4; ++q) {
        uint16_t b = q * 4;
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)})
            indices_.push_back(i);
    }

    program_ = glCreateProgram();
    vertexShader_ = shader(GL_VERTEX_SHADER, kVertexSource);
    fragmentShader_ = shader(GL_FRAGMENT_SHADER, kFragmentSource);
    glAttachShader(program_, vertexShader_);
    glAttachShader(program_, fragmentShader_);
    glBindAttribLocation(program_, 0, "a_position");
    glBindAttribLocation(program_, 1, "a_texCoord");
    glBindAttribLocation(program_, 2, "a_color");
    glLinkProgram(program_);
    glGenBuffers(2, buffers_);
    glActiveTexture(GL_TEXTURE0);
    if (texture == Texture::White) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        const uint8_t pixel[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    // Onto the window, whatever target or clip the scene graph left.
    auto& w = lv::Window::instance();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w.pixelWidth(), w.pixelHeight());
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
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
}

PlainQuadLoop::~PlainQuadLoop() {
    glDisable(GL_SCISSOR_TEST);
    // Still 0 with Texture::Caller, whose textures belong to the caller.
    if (texture_) glDeleteTextures(1, &texture_);
    glDeleteBuffers(2, buffers_);
    glDeleteShader(vertexShader_);
    glDeleteShader(fragmentShader_);
    glDeleteProgram(program_);
    // The renderer keeps its GL state bound between frames; give it back.
    lv::Renderer::instance().initGL();
}

void PlainQuadLoop::clearAndUpload() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(lv::Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
}

void PlainQuadLoop::drawAll() { glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr); }

void PlainQuadLoop::drawQuads(int first, int count) {
    // With an index buffer bound, the last argument is an offset in bytes: quad 10 starts at 10 *
    // 6 * 2 = 120.
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                   reinterpret_cast<void*>(std::size_t(first) * 6 * sizeof(uint16_t)));
}

void PlainQuadLoop::measureFrames(benchmark::State& state) {
    for (auto _ : state) {
        clearAndUpload();
        drawAll();
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(quadCount());
}
