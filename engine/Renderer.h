// The drawing back end: an OpenGL ES 2.0 renderer that nodes submit textured,
// coloured quads to, in design units. Consecutive quads with the same texture
// and blend state are drawn with one call, so a maze of thousands of wall
// sprites costs a handful of draw calls.
//
//   auto& r = lv::Renderer::instance();
//   r.drawQuad(texture, quad, lv::BlendFunc::alpha());   // queued
//   r.setColorMask(false, false, false, true);           // flushes first
//   r.pushTarget(target); ... r.popTarget();             // draw offscreen
//
// Without a GL context (the no-draw mode of logic tests) every call is
// accepted and counted but nothing is drawn. Textures carry straight
// (non-premultiplied) alpha.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace lv {

// Blend factors and equations carry the values of their OpenGL ES names.
namespace Blend {
constexpr uint32_t Zero = 0, One = 1;
constexpr uint32_t SrcColor = 0x0300, OneMinusSrcColor = 0x0301;
constexpr uint32_t SrcAlpha = 0x0302, OneMinusSrcAlpha = 0x0303;
constexpr uint32_t DstAlpha = 0x0304, OneMinusDstAlpha = 0x0305;
constexpr uint32_t DstColor = 0x0306, OneMinusDstColor = 0x0307;
}  // namespace Blend

struct BlendFunc {
    uint32_t src = Blend::SrcAlpha;
    uint32_t dst = Blend::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc alpha() { return {Blend::SrcAlpha, Blend::OneMinusSrcAlpha}; }
    static constexpr BlendFunc additive() { return {Blend::SrcAlpha, Blend::One}; }
    // For pictures whose colour is already multiplied by their alpha.
    static constexpr BlendFunc premultiplied() { return {Blend::One, Blend::OneMinusSrcAlpha}; }
};

enum class BlendEquation : uint32_t { Add = 0x8006, Max = 0x8008 };

struct Vertex {
    float x = 0, y = 0;   // design units (or target units inside a render target)
    float u = 0, v = 0;   // texture coordinates, v = 0 at the top row of the picture
    Color4B color;
};

// Corners: bl, br, tl, tr.
struct Quad {
    Vertex bl, br, tl, tr;
};

// A GPU texture (or, in no-draw mode, just its size).
class Texture : public Ref {
public:
    // From RGBA rows, top row first. Returned with one reference.
    static Texture* fromRGBA(const uint8_t* pixels, int width, int height);
    ~Texture() override;
    int width() const { return width_; }    // pixels
    int height() const { return height_; }
    unsigned glName() const { return glName_; }
    // Texture size in design units (pixels divided by the texture's scale).
    Size contentSize() const { return {width_ / scaleX_, height_ / scaleY_}; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    // Pixels per design unit along each axis.
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setLinearFilter(bool linear);

private:
    friend class Renderer;
    friend class RenderTarget;
    Texture() = default;
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    unsigned glName_ = 0;
    // The GL context the name belongs to; a texture that outlives its
    // context must not delete a name the next context reuses.
    unsigned context_ = 0;
};

// Pictures loaded from the resource search paths, cached by full path.
// get() returns nullptr for a missing or unreadable picture, never throws.
class TextureCache {
public:
    static TextureCache& instance();
    Texture* get(const std::string& name);
    // A 1 x 1 opaque white texture (what "no texture" draws with).
    Texture* white();
    void remove(const std::string& name);
    void clear();

private:
    TextureCache() = default;
    struct Entry;
    std::vector<std::pair<std::string, RefPtr<Texture>>> entries_;
    RefPtr<Texture> white_;
    // Names already resolved to full paths, valid while the search paths
    // are those they were resolved with: thousands of sprites of one picture
    // then cost no file-system look-ups.
    std::unordered_map<std::string, std::string> resolved_;
    std::vector<std::string> resolvedWith_;
};

// Text rendered into a texture with SDL_ttf. An empty font name means the
// system font: fontconfig picks a font that covers the text's script (Noto
// for Korean and Japanese, DejaVu otherwise). A font file name is resolved
// through the resource search paths, then fontconfig.
struct TextStyle {
    std::string font;
    float size = 20;            // design units
    Size box;                   // 0 x 0: as large as the text; width only: wrap
    enum class HAlign { Left, Center, Right } hAlign = HAlign::Left;
    enum class VAlign { Top, Center, Bottom } vAlign = VAlign::Top;
};
struct TextImage {
    RefPtr<Texture> texture;    // white glyphs on transparent; tint by vertex colour
    Size size;                  // content size in design units
};
TextImage renderText(const std::string& utf8, const TextStyle& style);

// An offscreen target (a framebuffer object), sized in design units. It has
// as many pixels as the window shows that much of the design space with
// (each axis as the window stretches it), so a full-screen target is shown
// pixel for pixel, but never more along an axis than GL's largest texture.
class RenderTarget : public Ref {
public:
    static RenderTarget* create(int width, int height);  // one reference
    ~RenderTarget() override;
    Texture* texture() const { return texture_.get(); }
    Size size() const { return size_; }
    // Clears the whole target to a colour (flushes queued drawing first).
    // Every channel is cleared whatever the colour mask.
    void clear(Color4F color);
    // The target's pixels, RGBA rows top first (flushes first); false
    // without a GL context.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // On: what is drawn into the target keeps its colour multiplied by its
    // alpha (alpha-blended and additive drawing compose in the alpha channel
    // as they would on screen), so that the texture laid over a picture with
    // BlendFunc::premultiplied() shows what drawing the same quads straight
    // onto it would have shown.
    void setPremultipliedAlpha(bool on) { premultiplied_ = on; }
    bool premultipliedAlpha() const { return premultiplied_; }
    // On: rows are kept in GL's own order, bottom row first, as the window
    // keeps them, so that drawing covers exactly the pixels it would cover on
    // screen (an edge through pixel centres included or not alike); the
    // texture then shows upright with v = 0 at its bottom row. readPixels
    // still gives the top row first.
    void setBottomRowFirst(bool on) { bottomRowFirst_ = on; }
    bool bottomRowFirst() const { return bottomRowFirst_; }
    // False once the GL context it was made in is gone.
    bool isCurrent() const;

private:
    friend class Renderer;
    RenderTarget() = default;
    RefPtr<Texture> texture_;
    Size size_;
    unsigned fbo_ = 0;
    bool premultiplied_ = false;
    bool bottomRowFirst_ = false;
};

class Renderer {
public:
    static Renderer& instance();

    // Called once the GL context exists (never in no-draw mode).
    bool initGL();
    bool hasContext() const { return hasContext_; }
    // The window's drawable size in pixels and the design size it shows
    // (exact fit: both axes stretched independently).
    void setViewport(int pixelWidth, int pixelHeight, Size design);
    Size designSize() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Pixels per design unit used for text, so that it stays sharp on a
    // large window (the larger of the two axis scales).
    float contentScale() const;
    // Drops every GL object of the renderer before the context goes away;
    // the renderer is then in no-draw mode until the next initGL().
    void shutdownGL();

    void beginFrame(Color4F clear = {0, 0, 0, 1});
    void endFrame();   // flushes

    void drawQuad(Texture* texture, const Quad& quad, BlendFunc blend);
    void drawTriangleStrip(Texture* texture, const Vertex* vertices, int count, BlendFunc blend);
    void flush();

    // State changes; each flushes the queued drawing first.
    void setBlendEquation(BlendEquation eq);
    void setColorMask(bool r, bool g, bool b, bool a);
    // Restores the blend state the renderer expects between batches (blending
    // on, the blend factors re-sent with the next batch). The blend equation
    // and the colour mask stay as they were set.
    void restoreBlendState();
    // Nested clipping: drawing is limited to the intersection of every
    // pushed rectangle (design units of the current target).
    void pushScissor(const Rect& rect);
    void popScissor();
    // Drawing goes to the target until the matching popTarget.
    void pushTarget(RenderTarget* target);
    void popTarget();
    // The target being drawn to; nullptr while drawing to the window.
    RenderTarget* currentTarget() const;

    // Counts since beginFrame.
    int drawCalls() const { return drawCalls_; }
    int quadCount() const { return quads_; }

    // The window's frame drawn so far, RGBA rows top first: call it after
    // endFrame() and before Window::swap().
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    bool savePNG(const std::string& path);

private:
    friend class Texture;
    friend class RenderTarget;
    Renderer() = default;
    // A texture about to be deleted: queued drawing that uses it goes first.
    void textureGone(unsigned glName);
    // Tells GL contexts apart: 0 without one, a new number for each.
    unsigned contextId() const;
    bool hasContext_ = false;
    int drawCalls_ = 0, quads_ = 0;
    struct Impl;
    Impl* impl_ = nullptr;
    Impl& impl();
};

}  // namespace lv
