// The headless GL window the drawing benchmarks run in: opened once per
// process, and a clear line on stderr when it cannot be.
#pragma once

#include <cstdio>
#include <string>

#include "engine/Director.h"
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
