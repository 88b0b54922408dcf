/*
 * Uploads RGBA pixels as a GL texture and ties the resulting name to the context it was made in.
 * fromRGBA stores the renderer's context id beside the name; the destructor and setLinearFilter
 * compare it with the current one before touching GL. Without a context only the pixel size is
 * kept, and glName_ stays 0.
 */
#include "engine/Texture.h"

#include <GLES2/gl2.h>

#include "engine/Renderer.h"

namespace lv {

Texture* Texture::fromRGBA(const uint8_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    Renderer& r = Renderer::instance();
    if (!r.hasContext()) return t;
    t->context_ = r.contextId();
    glGenTextures(1, &t->glName_);
    glBindTexture(GL_TEXTURE_2D, t->glName_);
    // Pictures are of any size, which GLES2 samples only without mipmaps
    // and with clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows must be tightly packed, width * 4 bytes each, which also meets GL's default unpack
    // alignment of 4.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return t;
}

Texture::~Texture() {
    Renderer& r = Renderer::instance();
    if (glName_ && r.hasContext() && context_ == r.contextId()) {
        r.textureGone(glName_);
        glDeleteTextures(1, &glName_);
    }
}

void Texture::setLinearFilter(bool linear) {
    Renderer& r = Renderer::instance();
    if (!glName_ || !r.hasContext() || context_ != r.contextId()) return;
    r.textureGone(glName_);
    GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, glName_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace lv
