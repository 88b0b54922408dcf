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
// The design space is laid over the window either stretched (each axis on
// its own) or uniformly scaled and centred; then the window shows spare
// space beside or above it, where only drawing that asks for it shows
// (drawExtended: full-screen backgrounds continuing past the design space);
// everything else is clipped to the design space.
//
// Without a GL context (the no-draw mode of logic tests) every call is
// accepted and counted but nothing is drawn. Textures carry straight
// (non-premultiplied) alpha.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/RenderTarget.h"
#include "engine/Texture.h"
#include "engine/Types.h"
// Not needed by the renderer's own API: kept so that files which include
// this header for pictures and text go on building.
#include "engine/Text.h"
#include "engine/TextureCache.h"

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

// How the design space covers the window. Stretch: all of the window, each
// axis scaled on its own. Uniform: one scale for both axes, as large as fits,
// centred on whole pixels, with spare space on the longer axis.
enum class FitMode { Stretch, Uniform };

// A window of pixelW x pixelH showing `design` under `fit`: the whole window
// in design units (the design space is (0, 0) to its size, the spare space
// lies around it) and the window pixels per design unit on each axis.
struct ScreenFit {
    Rect window{0, 0, 480, 800};
    float scaleX = 1, scaleY = 1;
    bool spare = false;  // the window shows more than the design space
};
ScreenFit fitScreen(int pixelW, int pixelH, Size design, FitMode fit);

struct Vertex {
    float x = 0, y = 0;  // design units (or target units inside a render target)
    float u = 0, v = 0;  // texture coordinates, v = 0 at the top row of the picture
    Color4B color;
};

// Corners: bl, br, tl, tr.
struct Quad {
    Vertex bl, br, tl, tr;
};

class Renderer {
public:
    static Renderer& instance();

    // Called once the GL context exists (never in no-draw mode).
    bool initGL();
    bool hasContext() const { return hasContext_; }
    // The window's drawable size in pixels, the design size it shows and how.
    void setViewport(int pixelWidth, int pixelHeight, Size design, FitMode fit = FitMode::Stretch);
    Size designSize() const;
    FitMode fitMode() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The whole window in design units: the design space, (0, 0) to its
    // size, and under a uniform fit the spare space around it.
    Rect windowRect() const;
    // Whether the window shows more than the design space.
    bool hasSpareSpace() const;
    // Window pixels per design unit along each axis.
    float pixelsPerUnitX() const;
    float pixelsPerUnitY() const;
    // Pixels per design unit for pictures made for the window (text), so
    // that they stay sharp on a large window: the uniform scale, or the
    // larger of the two axis scales when stretched.
    float contentScale() const;
    // Drops every GL object of the renderer before the context goes away;
    // the renderer is then in no-draw mode until the next initGL().
    void shutdownGL();

    // Clears the window (colour only: no pass uses depth or stencil).
    void beginFrame(Color4F clear = {0, 0, 0, 1});
    void endFrame();  // flushes

    void drawQuad(Texture* texture, const Quad& quad, BlendFunc blend);
    // A full-screen background: on the window (or a target that stands for
    // it) with spare space and no clipping pushed, an axis-aligned quad goes
    // on past each edge of the design space it reaches, to the window's edge,
    // in copies mirrored at each edge, so that the picture continues without
    // a seam and is never stretched (a background reaches all four edges, a
    // band along the top the top and both sides). Anywhere else it is
    // drawQuad. With `original`
    // false only the copies in the spare space are drawn (nothing at all
    // where there is none).
    void drawExtended(Texture* texture, const Quad& quad, BlendFunc blend, bool original = true);
    void drawTriangleStrip(Texture* texture, const Vertex* vertices, int count, BlendFunc blend);
    // Sets every pixel an axis-aligned rectangle (units of the current
    // target) touches, rounded outwards, to the colour, inside the clip and
    // in drawing order: the quickest fill there is (no shading, no blending),
    // for opaque plain areas. Flushes first.
    void fillRect(const Rect& rect, Color4F color);
    // Sets every pixel the current clip lets through (the pushed scissors,
    // else the whole framebuffer) to the colour, every channel whatever the
    // colour mask: exactly the pixels drawing under that clip reaches, for
    // drawing a part of a picture again. Flushes first.
    void clearClip(Color4F color);
    void flush();

    // State changes; each flushes the queued drawing first. Prefer the
    // scopes below, which always put the state back.
    void setBlendEquation(BlendEquation eq);
    BlendEquation blendEquation() const { return equation_; }
    void setColorMask(bool r, bool g, bool b, bool a);
    // Red, green, blue, alpha: whether each channel is written.
    std::array<bool, 4> colorMask() const;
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
    // GL's largest texture side, 0 without a context.
    int maxTextureSize() const;
    // After work on another framebuffer with every channel written (making
    // and clearing targets): the current framebuffer and the caller's colour
    // mask again.
    void resumeFrame();
    static void flipRows(std::vector<uint8_t>& rgba, int width, int height);
    bool hasContext_ = false;
    int drawCalls_ = 0, quads_ = 0;
    BlendEquation equation_ = BlendEquation::Add;
    struct Impl;
    Impl* impl_ = nullptr;
    Impl& impl();
};

// Drawing with another blend equation for as long as the scope lasts; on
// leaving it, whatever the way out (a return, an exception), the equation is
// addition again, which every other drawing expects:
//
//   {
//       lv::BlendEquationScope max(lv::BlendEquation::Max);
//       mask->drawNode(brush);          // keeps the larger alpha
//   }                                   // adds again
class BlendEquationScope {
public:
    explicit BlendEquationScope(BlendEquation eq) { Renderer::instance().setBlendEquation(eq); }
    ~BlendEquationScope() { Renderer::instance().setBlendEquation(BlendEquation::Add); }
    BlendEquationScope(const BlendEquationScope&) = delete;
    BlendEquationScope& operator=(const BlendEquationScope&) = delete;
};

// Writing only the named channels for as long as the scope lasts; on leaving
// it the mask is what it was before:
//
//   lv::ColorMaskScope alphaOnly(false, false, false, true);
class ColorMaskScope {
public:
    ColorMaskScope(bool r, bool g, bool b, bool a) : saved_(Renderer::instance().colorMask()) {
        Renderer::instance().setColorMask(r, g, b, a);
    }
    ~ColorMaskScope() { Renderer::instance().setColorMask(saved_[0], saved_[1], saved_[2], saved_[3]); }
    ColorMaskScope(const ColorMaskScope&) = delete;
    ColorMaskScope& operator=(const ColorMaskScope&) = delete;

private:
    std::array<bool, 4> saved_;
};

}  // namespace lv
