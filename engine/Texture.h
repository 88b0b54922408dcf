// A picture on the GPU: a GL texture of RGBA pixels with straight (not
// premultiplied) alpha, and its size in design units. Sprites, labels and
// render targets hold one; without a GL context it is just its size.
//
//   lv::Texture* t = lv::Texture::fromRGBA(rgba, 64, 64);   // one reference
//   t->setScale(2);                      // 64 pixels show as 32 design units
//   auto* sprite = lv::Sprite::createWithTexture(t);
//   t->release();
#pragma once

#include <cstdint>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace lv {

// A GPU texture (or, in no-draw mode, just its size).
class Texture : public Ref {
public:
    // From RGBA rows, top row first. Returned with one reference.
    static Texture* fromRGBA(const uint8_t* pixels, int width, int height);
    ~Texture() override;
    int width() const { return width_; }  // pixels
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

}  // namespace lv
