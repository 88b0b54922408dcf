#include "engine/RenderTarget.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Renderer.h"

namespace lv {

RenderTarget* RenderTarget::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    Renderer& r = Renderer::instance();
    const int pw = std::max(1, int(std::lround(width * r.pixelsPerUnitX())));
    const int ph = std::max(1, int(std::lround(height * r.pixelsPerUnitY())));
    return make(Vec2(), Size(float(width), float(height)), pw, ph);
}

RenderTarget* RenderTarget::createForWindow() {
    Renderer& r = Renderer::instance();
    const Rect window = r.windowRect();
    RenderTarget* t = make(window.origin, window.size, r.pixelWidth(), r.pixelHeight());
    if (t) t->windowSized_ = true;
    return t;
}

RenderTarget* RenderTarget::make(Vec2 origin, Size units, int pw, int ph) {
    Renderer& r = Renderer::instance();
    // A larger texture would leave the framebuffer incomplete.
    if (int largest = r.maxTextureSize(); largest > 0) {
        pw = std::min(pw, largest);
        ph = std::min(ph, largest);
    }
    auto* t = new RenderTarget();
    t->origin_ = origin;
    t->size_ = units;
    Texture* tex = Texture::fromRGBA(nullptr, pw, ph);
    tex->setScale(float(pw) / units.width, float(ph) / units.height);
    t->texture_ = tex;
    tex->release();  // held by texture_
    if (r.hasContext()) {
        r.flush();
        glGenFramebuffers(1, &t->fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->glName(), 0);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glClearColor(0, 0, 0, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT);
        r.resumeFrame();
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "render target %d x %d is incomplete (0x%x)", pw, ph, status);
            delete t;
            return nullptr;
        }
    }
    return t;
}

RenderTarget::~RenderTarget() {
    Renderer& r = Renderer::instance();
    // GL numbers framebuffers per context, so a name from an earlier context could belong to
    // another object in this one and must not be deleted here.
    if (fbo_ && r.hasContext() && texture_ && texture_->context_ == r.contextId()) {
        glDeleteFramebuffers(1, &fbo_);
    }
}

void RenderTarget::clear(Color4F color) {
    Renderer& r = Renderer::instance();
    r.flush();
    if (!r.hasContext() || !fbo_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    r.resumeFrame();
}

bool RenderTarget::isCurrent() const {
    Renderer& r = Renderer::instance();
    return r.hasContext() && fbo_ && texture_ && texture_->context_ == r.contextId();
}

bool RenderTarget::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Renderer& r = Renderer::instance();
    if (!r.hasContext() || !fbo_) return false;
    r.flush();
    width = texture_->width();
    height = texture_->height();
    rgba.resize(size_t(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    r.resumeFrame();
    // Targets are mostly drawn with their top at the first row already.
    if (bottomRowFirst_) Renderer::flipRows(rgba, width, height);
    return true;
}

}  // namespace lv
