// The headless GL window the drawing benchmarks run in: opened once per
// process, and a clear line on stderr when it cannot be.
#pragma once

#include <cstdio>
#include <string>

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
