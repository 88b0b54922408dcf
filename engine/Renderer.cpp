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
#include <utility>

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

// Pictures drawn as they are (every vertex opaque white: texture times one
// is the texture): the same pixels for less work, and a shader simple
// enough for a software rasteriser to copy rows instead of shading them.
const char* kBlitFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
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

// A linked program and where its uniforms are.
struct Program {
    GLuint name = 0;
    GLint projection = -1;
    bool projectionStale = true;  // the projection changed since it was sent
};

struct Renderer::Impl {
    // GL objects of the current context: the program that tints, the one
    // that copies (kBlitFragmentShader), the one in use.
    Program shade, blit;
    Program* inUse = nullptr;
    GLuint vbo = 0, ibo = 0;
    // The projection of the current framebuffer, sent to each program
    // before it next draws.
    float projection[4] = {1, 1, 0, 0};
    GLint maxTextureSize = 0;
    unsigned context = 0;  // generation of the current context, 0 without one

    // The window: its pixels, the design space it shows and how, and from
    // those the window in design units and the pixels per unit.
    int pixelW = 480, pixelH = 800;
    Size design{480, 800};
    FitMode fit = FitMode::Stretch;
    Rect window{0, 0, 480, 800};
    float scaleX = 1, scaleY = 1;
    bool spare = false;

    void computeFit() {
        const ScreenFit f = fitScreen(pixelW, pixelH, design, fit);
        window = f.window;
        scaleX = f.scaleX;
        scaleY = f.scaleY;
        spare = f.spare;
    }
    // Drawing an extended background: the design clip is widened to the
    // window along the axes it extends on.
    bool extending = false;
    Rect extendClip;

    // The framebuffer being drawn to: the window (target == nullptr) or a
    // render target.
    struct Frame {
        RenderTarget* target = nullptr;
        std::vector<Rect> scissors;  // intersections so far, design units
    };
    Frame current;
    std::vector<Frame> saved;

    // The batch being collected.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    unsigned batchTexture = 0;
    BlendFunc batchBlend;
    bool batchWhite = true;  // every vertex of the batch opaque white

    // What GL has now, so that unchanged state is not sent again: colour
    // factors, then alpha factors.
    BlendFunc glBlend{0xffffffff, 0xffffffff};
    BlendFunc glBlendAlpha{0xffffffff, 0xffffffff};
    bool glBlending = true;
    // The colour mask the caller set, put back after work that must write
    // every channel (making and clearing targets).
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    bool pending() const { return !indices.empty(); }

    // The current framebuffer in design (or target) units, and its pixels.
    Rect units() const {
        if (!current.target) return window;
        return Rect(current.target->origin_, current.target->size());
    }
    int framePixelW() const { return current.target ? current.target->texture()->width() : pixelW; }
    int framePixelH() const { return current.target ? current.target->texture()->height() : pixelH; }

    // Targets are drawn upside down (their first row is their top), so
    // their textures read like pictures, unless they keep the window's order.
    bool upsideDown() const { return current.target && !current.target->bottomRowFirst_; }

    // The window, or a target that stands for it: drawing is kept to the
    // design space unless it asks to extend.
    bool clipsToDesign() const { return spare && (!current.target || current.target->windowSized_); }

    // Design rectangle to framebuffer pixels, every pixel it touches.
    PixelRect toPixelsOutward(const Rect& r) const {
        const Rect u = units();
        const float sx = framePixelW() / u.size.width, sy = framePixelH() / u.size.height;
        const float x0 = std::floor((r.minX() - u.minX()) * sx), x1 = std::ceil((r.maxX() - u.minX()) * sx);
        float y0, y1;
        if (upsideDown()) {
            y0 = std::floor((u.maxY() - r.maxY()) * sy);
            y1 = std::ceil((u.maxY() - r.minY()) * sy);
        } else {
            y0 = std::floor((r.minY() - u.minY()) * sy);
            y1 = std::ceil((r.maxY() - u.minY()) * sy);
        }
        return {int(x0), int(y0), std::max(0, int(x1 - x0)), std::max(0, int(y1 - y0))};
    }

    // The clip drawing is kept to now, in framebuffer pixels; false: none.
    bool clipPixels(PixelRect& out) const {
        if (!current.scissors.empty()) {
            out = toPixels(current.scissors.back());
            return true;
        }
        if (clipsToDesign() && !extending) {
            out = toPixels(Rect(Vec2(), design));
            return true;
        }
        return false;
    }

    // Design rectangle to framebuffer pixels.
    PixelRect toPixels(const Rect& r) const {
        const Rect u = units();
        float sx = framePixelW() / u.size.width, sy = framePixelH() / u.size.height;
        float x0 = std::floor((r.minX() - u.minX()) * sx + 0.5f);
        float x1 = std::floor((r.maxX() - u.minX()) * sx + 0.5f);
        float y0, y1;
        if (upsideDown()) {
            y0 = std::floor((u.maxY() - r.maxY()) * sy + 0.5f);
            y1 = std::floor((u.maxY() - r.minY()) * sy + 0.5f);
        } else {
            y0 = std::floor((r.minY() - u.minY()) * sy + 0.5f);
            y1 = std::floor((r.maxY() - u.minY()) * sy + 0.5f);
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
        const Rect u = units();
        const float flip = upsideDown() ? -1.f : 1.f;
        const float ax = 2.f / u.size.width, ay = 2.f / u.size.height;
        const float p[4] = {ax, flip * ay, -1.f - u.minX() * ax, -flip * (1.f + u.minY() * ay)};
        if (!std::equal(p, p + 4, projection)) {
            std::copy(p, p + 4, projection);
            shade.projectionStale = blit.projectionStale = true;
        }
        applyScissor();
    }

    void use(Program& program) {
        if (inUse != &program) {
            glUseProgram(program.name);
            inUse = &program;
        }
        if (program.projectionStale) {
            glUniform4f(program.projection, projection[0], projection[1], projection[2], projection[3]);
            program.projectionStale = false;
        }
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
        // Only the bookkeeping changes here; GL keeps its old framebuffer and clip until
        // applyFrame() is called.
        if (current.target) current.target->release();
        for (Frame& f : saved) {
            if (f.target) f.target->release();
        }
        saved.clear();
        current = {};
    }

    void applyScissor() {
        if (!context) return;
        Rect clip;
        if (!current.scissors.empty()) {
            clip = current.scissors.back();
        } else if (clipsToDesign()) {
            clip = extending ? extendClip : Rect(Vec2(), design);
        } else {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        PixelRect p = toPixels(clip);
        glEnable(GL_SCISSOR_TEST);
        glScissor(p.x, p.y, p.w, p.h);
    }
};

ScreenFit fitScreen(int pixelW, int pixelH, Size design, FitMode fit) {
    ScreenFit f;
    if (design.width <= 0 || design.height <= 0 || pixelW < 1 || pixelH < 1) return f;
    if (fit == FitMode::Stretch) {
        f.scaleX = pixelW / design.width;
        f.scaleY = pixelH / design.height;
        f.window = Rect(Vec2(), design);
        return f;
    }
    const float s = std::min(pixelW / design.width, pixelH / design.height);
    f.scaleX = f.scaleY = s;
    // On whole pixels, so that the design space's pixels are the same
    // wherever the window puts it.
    const float offX = std::floor((pixelW - design.width * s) / 2);
    const float offY = std::floor((pixelH - design.height * s) / 2);
    f.window = Rect(-offX / s, -offY / s, pixelW / s, pixelH / s);
    // Less than a pixel to spare is rounding, not space to fill.
    f.spare = pixelW - design.width * s >= 1 || pixelH - design.height * s >= 1;
    return f;
}

static unsigned g_contextGeneration = 0;

Renderer& Renderer::instance() {
    static Renderer renderer;
    return renderer;
}

Renderer::Impl& Renderer::impl() {
    if (!impl_) impl_ = new Impl();
    return *impl_;
}

namespace {

// Links the shared vertex shader with a fragment shader; 0 on failure (said
// in the log).
GLuint linkProgram(const char* fragmentSource) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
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
        return 0;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

}  // namespace

bool Renderer::initGL() {
    Impl& m = impl();
    if (hasContext_) shutdownGL();
    // Pictures loaded before the context exists have no GL names.
    TextureCache::instance().clear();
    const GLuint shade = linkProgram(kFragmentShader);
    const GLuint blit = shade ? linkProgram(kBlitFragmentShader) : 0;
    if (!blit) {
        if (shade) glDeleteProgram(shade);
        return false;
    }
    m.shade = {shade, glGetUniformLocation(shade, "u_projection"), true};
    m.blit = {blit, glGetUniformLocation(blit, "u_projection"), true};
    m.inUse = &m.blit;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m.maxTextureSize);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);

    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    m.glBlending = true;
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
    glDeleteProgram(m.shade.name);
    glDeleteProgram(m.blit.name);
    m.shade = m.blit = {};
    m.inUse = nullptr;
    m.vbo = m.ibo = 0;
    m.maxTextureSize = 0;
    m.context = 0;
    hasContext_ = false;
}

void Renderer::setViewport(int pixelWidth, int pixelHeight, Size design, FitMode fit) {
    Impl& m = impl();
    flush();
    m.pixelW = std::max(1, pixelWidth);
    m.pixelH = std::max(1, pixelHeight);
    if (design.width > 0 && design.height > 0) m.design = design;
    m.fit = fit;
    m.computeFit();
    if (!m.current.target) m.applyFrame();
}

Size Renderer::designSize() const { return impl_ ? impl_->design : Size{480, 800}; }
FitMode Renderer::fitMode() const { return impl_ ? impl_->fit : FitMode::Stretch; }
int Renderer::pixelWidth() const { return impl_ ? impl_->pixelW : 480; }
int Renderer::pixelHeight() const { return impl_ ? impl_->pixelH : 800; }
Rect Renderer::windowRect() const { return impl_ ? impl_->window : Rect(0, 0, 480, 800); }
bool Renderer::hasSpareSpace() const { return impl_ && impl_->spare; }
float Renderer::pixelsPerUnitX() const { return impl_ ? impl_->scaleX : 1; }
float Renderer::pixelsPerUnitY() const { return impl_ ? impl_->scaleY : 1; }

float Renderer::contentScale() const {
    if (!impl_) return 1;
    return std::max(impl_->scaleX, impl_->scaleY);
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
    // The spare space beside the design space too.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    m.applyScissor();
}

void Renderer::endFrame() { flush(); }

namespace {
bool opaqueWhite(Color4B c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }
}  // namespace

void Renderer::drawQuad(Texture* texture, const Quad& quad, BlendFunc blend) {
    Impl& m = impl();
    unsigned name = texture ? texture->glName() : 0;
    if (m.pending() &&
        (name != m.batchTexture || !(blend == m.batchBlend) || m.vertices.size() + 4 > kMaxBatchVertices)) {
        flush();
    }
    if (!m.pending()) m.batchWhite = true;
    m.batchTexture = name;
    m.batchBlend = blend;
    m.batchWhite = m.batchWhite && opaqueWhite(quad.bl.color) && opaqueWhite(quad.br.color) &&
                   opaqueWhite(quad.tl.color) && opaqueWhite(quad.tr.color);
    auto base = uint16_t(m.vertices.size());
    m.vertices.push_back(quad.bl);
    m.vertices.push_back(quad.br);
    m.vertices.push_back(quad.tl);
    m.vertices.push_back(quad.tr);
    const uint16_t idx[6] = {
        base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1), uint16_t(base + 3)};
    m.indices.insert(m.indices.end(), idx, idx + 6);
    ++quads_;
}

namespace {

bool axisAligned(const Quad& q) {
    return q.bl.y == q.br.y && q.tl.y == q.tr.y && q.bl.x == q.tl.x && q.br.x == q.tr.x && q.bl.x != q.br.x &&
           q.bl.y != q.tl.y;
}

// How many copies of a span [lo, hi] it takes to reach `from` below it and
// `to` above it.
std::pair<int, int> copiesToCover(float lo, float hi, float from, float to) {
    const float w = hi - lo;
    return {std::max(0, int(std::ceil((lo - from) / w - 1e-4f))), std::max(0, int(std::ceil((to - hi) / w - 1e-4f)))};
}

}  // namespace

void Renderer::drawExtended(Texture* texture, const Quad& quad, BlendFunc blend, bool original) {
    Impl& m = impl();
    if (!m.clipsToDesign() || !m.current.scissors.empty() || !axisAligned(quad)) {
        if (original) drawQuad(texture, quad, blend);
        return;
    }
    // The corners by place: [right][top].
    const bool flipX = quad.bl.x > quad.br.x, flipY = quad.bl.y > quad.tl.y;
    Vertex corner[2][2];
    corner[flipX][flipY] = quad.bl;
    corner[!flipX][flipY] = quad.br;
    corner[flipX][!flipY] = quad.tl;
    corner[!flipX][!flipY] = quad.tr;
    const float x0 = corner[0][0].x, x1 = corner[1][0].x;
    const float y0 = corner[0][0].y, y1 = corner[0][1].y;
    const Rect win = m.window;
    constexpr float kSlack = 0.01f;
    // The design space's edges the picture reaches: it goes on past those.
    const bool left = x0 <= kSlack, right = x1 >= m.design.width - kSlack;
    const bool down = y0 <= kSlack, top = y1 >= m.design.height - kSlack;
    if (!left && !right && !down && !top) {
        if (original) drawQuad(texture, quad, blend);
        return;
    }
    const std::pair<int, int> allAcross = copiesToCover(x0, x1, win.minX(), win.maxX());
    const std::pair<int, int> allUp = copiesToCover(y0, y1, win.minY(), win.maxY());
    const std::pair<int, int> across{left ? allAcross.first : 0, right ? allAcross.second : 0};
    const std::pair<int, int> up{down ? allUp.first : 0, top ? allUp.second : 0};
    flush();
    m.extending = true;
    const float cx0 = left ? win.minX() : 0, cx1 = right ? win.maxX() : m.design.width;
    const float cy0 = down ? win.minY() : 0, cy1 = top ? win.maxY() : m.design.height;
    m.extendClip = Rect(cx0, cy0, cx1 - cx0, cy1 - cy0);
    m.applyScissor();
    const float w = x1 - x0, h = y1 - y0;
    for (int j = -up.first; j <= up.second; ++j) {
        for (int i = -across.first; i <= across.second; ++i) {
            if (i == 0 && j == 0 && !original) continue;
            // Every other copy is mirrored, so that neighbours meet on the
            // same row or column of the picture.
            const bool mirrorX = (i & 1) != 0, mirrorY = (j & 1) != 0;
            Vertex v[2][2];
            for (int cx = 0; cx < 2; ++cx) {
                for (int cy = 0; cy < 2; ++cy) {
                    v[cx][cy] = corner[mirrorX ? 1 - cx : cx][mirrorY ? 1 - cy : cy];
                    v[cx][cy].x = (cx ? x1 : x0) + float(i) * w;
                    v[cx][cy].y = (cy ? y1 : y0) + float(j) * h;
                }
            }
            drawQuad(texture, {v[0][0], v[1][0], v[0][1], v[1][1]}, blend);
        }
    }
    flush();
    m.extending = false;
    m.applyScissor();
}

void Renderer::drawTriangleStrip(Texture* texture, const Vertex* vertices, int count, BlendFunc blend) {
    if (!vertices || count < 3 || size_t(count) > kMaxBatchVertices) return;
    Impl& m = impl();
    unsigned name = texture ? texture->glName() : 0;
    if (m.pending() &&
        (name != m.batchTexture || !(blend == m.batchBlend) || m.vertices.size() + size_t(count) > kMaxBatchVertices)) {
        flush();
    }
    m.batchTexture = name;
    m.batchBlend = blend;
    // Strips are ribbons of changing colour: shaded whatever they join.
    m.batchWhite = false;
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
        // Source over nothing (one, zero) is no blending at all: off, the
        // destination is not even read.
        const bool blending = !(m.batchBlend.src == Blend::One && m.batchBlend.dst == Blend::Zero &&
                                alpha.src == Blend::One && alpha.dst == Blend::Zero && equation_ == BlendEquation::Add);
        if (blending != m.glBlending) {
            if (blending)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            m.glBlending = blending;
        }
        if (blending && (!(m.batchBlend == m.glBlend) || !(alpha == m.glBlendAlpha))) {
            glBlendFuncSeparate(m.batchBlend.src, m.batchBlend.dst, alpha.src, alpha.dst);
            m.glBlend = m.batchBlend;
            m.glBlendAlpha = alpha;
        }
        m.use(m.batchWhite ? m.blit : m.shade);
        unsigned name = m.batchTexture;
        if (!name) name = TextureCache::instance().white()->glName();
        glBindTexture(GL_TEXTURE_2D, name);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(Vertex)), m.vertices.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint16_t)), m.indices.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(m.indices.size()), GL_UNSIGNED_SHORT, nullptr);
    }
    m.vertices.clear();
    m.indices.clear();
}

void Renderer::fillRect(const Rect& rect, Color4F color) {
    flush();
    if (!hasContext_) return;
    Impl& m = impl();
    PixelRect p = m.toPixelsOutward(rect);
    PixelRect clip;
    if (m.clipPixels(clip)) {
        const int x0 = std::max(p.x, clip.x), y0 = std::max(p.y, clip.y);
        const int x1 = std::min(p.x + p.w, clip.x + clip.w), y1 = std::min(p.y + p.h, clip.y + clip.h);
        p = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    if (p.w <= 0 || p.h <= 0) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(p.x, p.y, p.w, p.h);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    m.applyScissor();
}

void Renderer::clearClip(Color4F color) {
    flush();
    if (!hasContext_) return;
    Impl& m = impl();
    m.applyScissor();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(m.colorMask[0], m.colorMask[1], m.colorMask[2], m.colorMask[3]);
}

unsigned Renderer::contextId() const { return impl_ ? impl_->context : 0; }

int Renderer::maxTextureSize() const { return impl_ ? impl_->maxTextureSize : 0; }

void Renderer::resumeFrame() {
    if (!hasContext_) return;
    Impl& m = impl();
    // Works because targets call glColorMask directly while clearing and leave the stored mask
    // untouched.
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
    impl().glBlending = true;
    impl().glBlend = impl().glBlendAlpha = {0xffffffff, 0xffffffff};
}

void Renderer::pushScissor(const Rect& rect) {
    Impl& m = impl();
    flush();
    Rect r = rect;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    const bool nested = !m.current.scissors.empty();
    if (nested || m.clipsToDesign()) {
        const Rect o = nested ? m.current.scissors.back() : Rect(Vec2(), m.design);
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
    // The new frame starts without clip rectangles, so the outer clip, measured in other units,
    // does not reach into the target; popTarget() brings it back.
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
    // Released last, since this may delete the target: by now its queued drawing is done and
    // another framebuffer is bound.
    if (done) done->release();
}

RenderTarget* Renderer::currentTarget() const { return impl_ ? impl_->current.target : nullptr; }

void Renderer::flipRows(std::vector<uint8_t>& rgba, int width, int height) {
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With five rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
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
    // Reads the window even while a target is current, then binds the target again; viewport and
    // scissor play no part in glReadPixels.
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
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace lv
