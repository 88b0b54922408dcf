#include "engine/Renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace lv {

namespace {

// Indices are 16-bit, so one batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65532;

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader does not compile: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A rectangle in whole pixels of the bound framebuffer, GL's origin at the
// bottom left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace

struct Renderer::Impl {
    // GL objects of the current context.
    GLuint program = 0, vbo = 0, ibo = 0;
    GLint projectionLoc = -1, textureLoc = -1;
    GLint maxTextureSize = 0;
    unsigned context = 0;   // generation of the current context, 0 without one

    // The window.
    int pixelW = 480, pixelH = 800;
    Size design{480, 800};

    // The framebuffer being drawn to: the window (target == nullptr) or a
    // render target.
    struct Frame {
        RenderTarget* target = nullptr;
        std::vector<Rect> scissors;   // intersections so far, design units
    };
    Frame current;
    std::vector<Frame> saved;

    // The batch being collected.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    unsigned batchTexture = 0;
    BlendFunc batchBlend;

    // What GL has now, so that unchanged state is not sent again: colour
    // factors, then alpha factors.
    BlendFunc glBlend{0xffffffff, 0xffffffff};
    BlendFunc glBlendAlpha{0xffffffff, 0xffffffff};
    // The colour mask the caller set, put back after work that must write
    // every channel (making and clearing targets).
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    bool pending() const { return !indices.empty(); }

    // Size of the current framebuffer in design (or target) units and pixels.
    Size units() const { return current.target ? current.target->size() : design; }
    int framePixelW() const { return current.target ? current.target->texture()->width() : pixelW; }
    int framePixelH() const { return current.target ? current.target->texture()->height() : pixelH; }

    // Targets are drawn upside down (their first row is their top), so
    // their textures read like pictures, unless they keep the window's order.
    bool upsideDown() const { return current.target && !current.target->bottomRowFirst_; }

    // Design rectangle to framebuffer pixels.
    PixelRect toPixels(const Rect& r) const {
        Size u = units();
        float sx = framePixelW() / u.width, sy = framePixelH() / u.height;
        float x0 = std::floor(r.minX() * sx + 0.5f), x1 = std::floor(r.maxX() * sx + 0.5f);
        float y0, y1;
        if (upsideDown()) {
            y0 = std::floor((u.height - r.maxY()) * sy + 0.5f);
            y1 = std::floor((u.height - r.minY()) * sy + 0.5f);
        } else {
            y0 = std::floor(r.minY() * sy + 0.5f);
            y1 = std::floor(r.maxY() * sy + 0.5f);
        }
        PixelRect p;
        p.x = int(x0);
        p.y = int(y0);
        p.w = std::max(0, int(x1 - x0));
        p.h = std::max(0, int(y1 - y0));
        return p;
    }

    void applyFrame() {
        if (!context) return;
        glBindFramebuffer(GL_FRAMEBUFFER, current.target ? current.target->fbo_ : 0);
        glViewport(0, 0, framePixelW(), framePixelH());
        Size u = units();
        float flip = upsideDown() ? -1.f : 1.f;
        glUniform4f(projectionLoc, 2.f / u.width, flip * 2.f / u.height, -1.f, -flip);
        applyScissor();
    }

    void setColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
        colorMask[0] = r;
        colorMask[1] = g;
        colorMask[2] = b;
        colorMask[3] = a;
        if (context) glColorMask(r, g, b, a);
    }

    // Drops the frames pushed so far and the references they hold.
    void dropFrames() {
        if (current.target) current.target->release();
        for (Frame& f : saved) {
            if (f.target) f.target->release();
        }
        saved.clear();
        current = {};
    }

    void applyScissor() {
        if (!context) return;
        if (current.scissors.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        PixelRect p = toPixels(current.scissors.back());
        glEnable(GL_SCISSOR_TEST);
        glScissor(p.x, p.y, p.w, p.h);
    }
};

static unsigned g_contextGeneration = 0;

Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

Renderer::Impl& Renderer::impl() {
    if (!impl_) impl_ = new Impl();
    return *impl_;
}

bool Renderer::initGL() {
    Impl& m = impl();
    if (hasContext_) shutdownGL();
    // Pictures loaded before the context exists have no GL names.
    TextureCache::instance().clear();
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "shader program does not link: %s", log);
        glDeleteProgram(program);
        return false;
    }
    m.program = program;
    m.projectionLoc = glGetUniformLocation(program, "u_projection");
    m.textureLoc = glGetUniformLocation(program, "u_texture");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m.maxTextureSize);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);

    glUseProgram(program);
    glUniform1i(m.textureLoc, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    equation_ = BlendEquation::Add;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m.glBlend = m.glBlendAlpha = {0xffffffff, 0xffffffff};
    m.context = ++g_contextGeneration;
    hasContext_ = true;
    m.dropFrames();
    m.setColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m.applyFrame();
    return true;
}

void Renderer::shutdownGL() {
    Impl& m = impl();
    if (!hasContext_) return;
    m.vertices.clear();
    m.indices.clear();
    TextureCache::instance().clear();
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteProgram(m.program);
    m.vbo = m.ibo = m.program = 0;
    m.maxTextureSize = 0;
    m.context = 0;
    hasContext_ = false;
}

void Renderer::setViewport(int pixelWidth, int pixelHeight, Size design) {
    Impl& m = impl();
    flush();
    m.pixelW = std::max(1, pixelWidth);
    m.pixelH = std::max(1, pixelHeight);
    if (design.width > 0 && design.height > 0) m.design = design;
    if (!m.current.target) m.applyFrame();
}

Size Renderer::designSize() const { return impl_ ? impl_->design : Size{480, 800}; }
int Renderer::pixelWidth() const { return impl_ ? impl_->pixelW : 480; }
int Renderer::pixelHeight() const { return impl_ ? impl_->pixelH : 800; }

float Renderer::contentScale() const {
    if (!impl_) return 1;
    return std::max(impl_->pixelW / impl_->design.width, impl_->pixelH / impl_->design.height);
}

void Renderer::beginFrame(Color4F clear) {
    Impl& m = impl();
    flush();
    drawCalls_ = 0;
    quads_ = 0;
    // A frame always starts on the window, whatever the last one left pushed.
    m.dropFrames();
    m.setColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!hasContext_) return;
    m.applyFrame();
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::endFrame() { flush(); }

void Renderer::drawQuad(Texture* texture, const Quad& quad, BlendFunc blend) {
    Impl& m = impl();
    unsigned name = texture ? texture->glName() : 0;
    if (m.pending() && (name != m.batchTexture || !(blend == m.batchBlend) ||
                        m.vertices.size() + 4 > kMaxBatchVertices)) {
        flush();
    }
    m.batchTexture = name;
    m.batchBlend = blend;
    auto base = uint16_t(m.vertices.size());
    m.vertices.push_back(quad.bl);
    m.vertices.push_back(quad.br);
    m.vertices.push_back(quad.tl);
    m.vertices.push_back(quad.tr);
    const uint16_t idx[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                             uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
    m.indices.insert(m.indices.end(), idx, idx + 6);
    ++quads_;
}

void Renderer::drawTriangleStrip(Texture* texture, const Vertex* vertices, int count,
                                 BlendFunc blend) {
    if (!vertices || count < 3 || size_t(count) > kMaxBatchVertices) return;
    Impl& m = impl();
    unsigned name = texture ? texture->glName() : 0;
    if (m.pending() && (name != m.batchTexture || !(blend == m.batchBlend) ||
                        m.vertices.size() + size_t(count) > kMaxBatchVertices)) {
        flush();
    }
    m.batchTexture = name;
    m.batchBlend = blend;
    // As separate triangles, so that a strip joins the batch of the quads
    // around it.
    auto base = uint16_t(m.vertices.size());
    m.vertices.insert(m.vertices.end(), vertices, vertices + count);
    for (int i = 0; i + 2 < count; ++i) {
        m.indices.push_back(uint16_t(base + i));
        m.indices.push_back(uint16_t(base + i + 1));
        m.indices.push_back(uint16_t(base + i + 2));
    }
}

void Renderer::flush() {
    if (!impl_ || !impl_->pending()) return;
    Impl& m = *impl_;
    ++drawCalls_;
    if (hasContext_) {
        BlendFunc alpha = m.batchBlend;
        if (m.current.target && m.current.target->premultiplied_) {
            // Over: the alpha covers what is under it. Additive light adds
            // colour and covers nothing.
            alpha.src = m.batchBlend.dst == Blend::One ? Blend::Zero : Blend::One;
        }
        if (!(m.batchBlend == m.glBlend) || !(alpha == m.glBlendAlpha)) {
            glBlendFuncSeparate(m.batchBlend.src, m.batchBlend.dst, alpha.src, alpha.dst);
            m.glBlend = m.batchBlend;
            m.glBlendAlpha = alpha;
        }
        unsigned name = m.batchTexture;
        if (!name) name = TextureCache::instance().white()->glName();
        glBindTexture(GL_TEXTURE_2D, name);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)),
                     m.vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint16_t)),
                     m.indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    m.vertices.clear();
    m.indices.clear();
}

unsigned Renderer::contextId() const { return impl_ ? impl_->context : 0; }

int Renderer::maxTextureSize() const { return impl_ ? impl_->maxTextureSize : 0; }

void Renderer::resumeFrame() {
    if (!hasContext_) return;
    Impl& m = impl();
    glColorMask(m.colorMask[0], m.colorMask[1], m.colorMask[2], m.colorMask[3]);
    m.applyFrame();
}

void Renderer::textureGone(unsigned glName) {
    if (impl_ && impl_->pending() && impl_->batchTexture == glName) flush();
}

void Renderer::setBlendEquation(BlendEquation eq) {
    flush();
    equation_ = eq;
    if (hasContext_) glBlendEquation(GLenum(eq));
}

std::array<bool, 4> Renderer::colorMask() const {
    if (!impl_) return {true, true, true, true};
    const GLboolean* m = impl_->colorMask;
    return {m[0] == GL_TRUE, m[1] == GL_TRUE, m[2] == GL_TRUE, m[3] == GL_TRUE};
}

void Renderer::setColorMask(bool r, bool g, bool b, bool a) {
    flush();
    impl().setColorMask(r, g, b, a);
}

void Renderer::restoreBlendState() {
    flush();
    if (!hasContext_) return;
    glEnable(GL_BLEND);
    impl().glBlend = impl().glBlendAlpha = {0xffffffff, 0xffffffff};
}

void Renderer::pushScissor(const Rect& rect) {
    Impl& m = impl();
    flush();
    Rect r = rect;
    if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }
    if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }
    if (!m.current.scissors.empty()) {
        const Rect& o = m.current.scissors.back();
        float x0 = std::max(r.minX(), o.minX()), x1 = std::min(r.maxX(), o.maxX());
        float y0 = std::max(r.minY(), o.minY()), y1 = std::min(r.maxY(), o.maxY());
        r = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    m.current.scissors.push_back(r);
    m.applyScissor();
}

void Renderer::popScissor() {
    Impl& m = impl();
    if (m.current.scissors.empty()) return;
    flush();
    m.current.scissors.pop_back();
    m.applyScissor();
}

void Renderer::pushTarget(RenderTarget* target) {
    if (!target) return;
    Impl& m = impl();
    flush();
    target->retain();
    m.saved.push_back(std::move(m.current));
    m.current = {};
    m.current.target = target;
    m.applyFrame();
}

void Renderer::popTarget() {
    Impl& m = impl();
    if (m.saved.empty()) return;
    flush();
    RenderTarget* done = m.current.target;
    m.current = std::move(m.saved.back());
    m.saved.pop_back();
    m.applyFrame();
    if (done) done->release();
}

RenderTarget* Renderer::currentTarget() const { return impl_ ? impl_->current.target : nullptr; }

void Renderer::flipRows(std::vector<uint8_t>& rgba, int width, int height) {
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!hasContext_) return false;
    Impl& m = impl();
    flush();
    width = m.pixelW;
    height = m.pixelH;
    rgba.resize(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (m.current.target) glBindFramebuffer(GL_FRAMEBUFFER, m.current.target->fbo_);
    flipRows(rgba, width, height);
    // The window shows no transparency; what blending left in its alpha
    // channel would only make screenshots see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::savePNG(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace lv
