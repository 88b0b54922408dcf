// The headless GL window the drawing benchmarks run in: opened once per
// process, and a clear line on stderr when it cannot be; and frames stepped
// on it as the game's own loop presents them.
#pragma once

#include <GLES2/gl2.h>

#include <cstdio>
#include <string>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Window.h"

inline bool openHeadlessWindow() {
    auto& w = lv::Window::instance();
    if (w.isOpen()) return true;
    lv::WindowOptions o;
    o.headless = true;
    std::string err;
    if (!w.open(o, &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return false;
    }
    return true;
}

// The window, with the director drawing the game's 480 x 800 layout over all
// of it, for benchmarks that run scenes without the game's launch.
inline bool openDesignWindow() {
    if (!openHeadlessWindow()) return false;
    auto& w = lv::Window::instance();
    auto& d = lv::Director::instance();
    d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
    d.setFrameSize(static_cast<float>(w.pixelWidth()), static_cast<float>(w.pixelHeight()));
    return true;
}

// Steps `frames` frames the way the game's loop does: each frame waits for
// the GPU before the next, as presenting it would. A frame stepped without
// that is only queued (llvmpipe draws when a frame is finished), and the
// first frame that waits pays for every frame queued before it: timed frames
// after unfinished warm-up frames look slower the longer the warm-up was.
inline void stepFinished(int frames, float dt = 1.0f / 60) {
    auto& d = lv::Director::instance();
    const bool gl = lv::Renderer::instance().hasContext();
    for (int i = 0; i < frames; ++i) {
        d.step(dt);
        if (gl) glFinish();
    }
}
