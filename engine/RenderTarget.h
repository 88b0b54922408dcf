// An offscreen picture to draw into: a framebuffer object with a texture,
// sized in design units. The renderer draws into it between pushTarget and
// popTarget; its texture is then shown like any picture. RenderTexture is
// the node that wraps one for the scene graph.
//
//   lv::RenderTarget* t = lv::RenderTarget::create(480, 800);   // one reference
//   t->clear({0, 0, 0, 0.9f});
//   renderer.pushTarget(t); ... draw ...; renderer.popTarget();
//   sprite->setTexture(t->texture());
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace lv {

// An offscreen target (a framebuffer object), sized in design units. It has
// as many pixels as the window shows that much of the design space with
// (each axis as the window scales it), so a full-screen target is shown
// pixel for pixel, but never more along an axis than GL's largest texture.
class RenderTarget : public Ref {
public:
    static RenderTarget* create(int width, int height);  // one reference
    // A picture of the whole window, pixel for pixel: its units are the
    // window's in design units (origin() is the window's corner, left of and
    // below (0, 0) when there is spare space), and drawing into it is kept to
    // the design space and extended the way drawing on the window is.
    static RenderTarget* createForWindow();  // one reference
    ~RenderTarget() override;
    Texture* texture() const { return texture_.get(); }
    Size size() const { return size_; }
    Vec2 origin() const { return origin_; }
    bool isWindowSized() const { return windowSized_; }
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
    static RenderTarget* make(Vec2 origin, Size units, int pixelW, int pixelH);
    RefPtr<Texture> texture_;
    Vec2 origin_;
    Size size_;
    bool windowSized_ = false;
    unsigned fbo_ = 0;
    bool premultiplied_ = false;
    bool bottomRowFirst_ = false;
};

}  // namespace lv
