#include "engine/Window.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/GameController.h"
#include "engine/Renderer.h"
#include "engine/X11Desktop.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LV_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LV_LEAK_CHECKED 1
#endif

#ifdef LV_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

namespace lv {

namespace {

#ifdef LV_LEAK_CHECKED
// The GL driver keeps allocations for the life of the process and SDL unloads
// it when the window goes. Keeping every library the context brought in
// mapped until exit lets the leak checker name (and its suppressions match)
// the driver's blocks instead of reporting them from an unknown module.
int keepLoaded(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) {
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}
#endif

bool haveDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return true;  // the user chose a driver; let SDL judge
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool headless = false;
    bool fullscreen = false;
    // Fullscreen made by moving and sizing the window over the screen, where
    // no window manager would (see X11Desktop.h); `windowed` is where it
    // was before, to go back to.
    bool fillsScreen = false;
    SDL_Rect windowed{0, 0, 0, 0};
    bool mouseDown = false;
    bool backgrounded = false;         // minimised or hidden
    bool setDriver = false;            // we set SDL_VIDEODRIVER for the headless window
    int reportedW = 0, reportedH = 0;  // the drawable size last reported
    GameControllers controllers;
};

Window& Window::instance() {
    static Window window;
    return window;
}

bool Window::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        close();
        return false;
    };
    if (isOpen()) close();
    if (!impl_) impl_ = new Impl();
    Impl& m = *impl_;
    m.headless = options.headless;
    m.backgrounded = false;

    if (options.headless) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || std::strcmp(driver, "offscreen") != 0) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            m.setDriver = true;
        }
    } else {
        if (m.setDriver) {
            unsetenv("SDL_VIDEODRIVER");
            m.setDriver = false;
        }
        if (!haveDisplay()) {
            return fail(
                "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY "
                "is set); use --headless to draw offscreen");
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("cannot start the video system: ") + SDL_GetError());
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    const SurfaceAttributes& a = options.surface;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamples);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int w = std::max(1, options.width), h = std::max(1, options.height);
    if (!options.headless) {
        // Keep the shape but fit a screen smaller than the window.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            double fit = std::min({1.0, double(usable.w) / w, double(usable.h) / h});
            w = std::max(1, int(std::floor(w * fit)));
            h = std::max(1, int(std::floor(h * fit)));
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!m.window) return fail(std::string("cannot create the window: ") + SDL_GetError());
    m.context = SDL_GL_CreateContext(m.window);
    if (!m.context) {
        return fail(std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError());
    }
#ifdef LV_LEAK_CHECKED
    dl_iterate_phdr(keepLoaded, nullptr);
#endif
    SDL_GL_SetSwapInterval(options.headless ? 0 : 1);

    Renderer& r = Renderer::instance();
    if (!r.initGL()) return fail("cannot build the shader program");
    m.reportedW = pixelWidth();
    m.reportedH = pixelHeight();
    r.setViewport(m.reportedW, m.reportedH, r.designSize(), r.fitMode());
    // SDL hands controller input only to the window with the keyboard focus,
    // so two instances side by side each follow their own player. A headless
    // window never has the focus, yet scripted runs and tests drive it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, options.headless ? "1" : "0");
    // Without controllers the keyboard and mouse still play the whole game.
    m.controllers.open();
    return true;
}

void Window::close() {
    if (!impl_) return;
    Impl& m = *impl_;
    m.controllers.close();
    if (m.context) {
        Renderer::instance().shutdownGL();
        SDL_GL_DeleteContext(m.context);
        m.context = nullptr;
    }
    if (m.window) {
        SDL_DestroyWindow(m.window);
        m.window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m.fullscreen = m.fillsScreen = false;
    m.mouseDown = false;
}

bool Window::isOpen() const { return impl_ && impl_->window; }
bool Window::isHeadless() const { return impl_ && impl_->headless; }

int Window::pixelWidth() const {
    if (!isOpen()) return 0;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    if (!isOpen()) return 0;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void Window::setFullscreen(bool on) {
    if (!isOpen() || impl_->fullscreen == on) return;
    Impl& m = *impl_;
    if (on) {
        SDL_GetWindowPosition(m.window, &m.windowed.x, &m.windowed.y);
        SDL_GetWindowSize(m.window, &m.windowed.w, &m.windowed.h);
        if (x11ManagerLacksFullscreen(m.window)) {
            SDL_Rect screen;
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m.window)), &screen) != 0) return;
            SDL_SetWindowBordered(m.window, SDL_FALSE);
            SDL_SetWindowPosition(m.window, screen.x, screen.y);
            SDL_SetWindowSize(m.window, screen.w, screen.h);
            SDL_RaiseWindow(m.window);
            m.fillsScreen = m.fullscreen = true;
            return;
        }
        if (SDL_SetWindowFullscreen(m.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) m.fullscreen = true;
        return;
    }
    if (m.fillsScreen) {
        SDL_SetWindowSize(m.window, m.windowed.w, m.windowed.h);
        SDL_SetWindowPosition(m.window, m.windowed.x, m.windowed.y);
        SDL_SetWindowBordered(m.window, SDL_TRUE);
        m.fillsScreen = m.fullscreen = false;
        return;
    }
    if (SDL_SetWindowFullscreen(m.window, 0) == 0) m.fullscreen = false;
}

bool Window::isFullscreen() const { return impl_ && impl_->fullscreen; }

std::size_t Window::controllerCount() const { return impl_ ? impl_->controllers.count() : 0; }

void Window::poll(std::vector<InputEvent>& out) {
    if (!isOpen()) return;
    Impl& m = *impl_;
    // Mouse positions arrive in window coordinates; the game works in
    // drawable pixels, which differ on high-density screens.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(m.window, &ww, &wh);
    float sx = float(std::max(1, pixelWidth())) / float(std::max(1, ww));
    float sy = float(std::max(1, pixelHeight())) / float(std::max(1, wh));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (m.controllers.handle(e, out)) continue;
        InputEvent ev;
        switch (e.type) {
        case SDL_QUIT:
            ev.type = InputEvent::Type::Quit;
            out.push_back(ev);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || m.mouseDown) break;
            m.mouseDown = true;
            ev.type = InputEvent::Type::MouseDown;
            ev.x = e.button.x * sx;
            ev.y = e.button.y * sy;
            out.push_back(ev);
            break;
        case SDL_MOUSEMOTION:
            // A finger does not hover: only drags are reported.
            if (!m.mouseDown) break;
            ev.type = InputEvent::Type::MouseMove;
            ev.x = e.motion.x * sx;
            ev.y = e.motion.y * sy;
            out.push_back(ev);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !m.mouseDown) break;
            m.mouseDown = false;
            ev.type = InputEvent::Type::MouseUp;
            ev.x = e.button.x * sx;
            ev.y = e.button.y * sy;
            out.push_back(ev);
            break;
        case SDL_MOUSEWHEEL: {
            // Whatever the desktop's "natural scrolling" says, away from the
            // player is positive.
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            ev.type = InputEvent::Type::MouseWheel;
            ev.x = mx * sx;
            ev.y = my * sy;
            ev.wheel = notches;
            out.push_back(ev);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            ev.key = e.key.keysym.sym;
            out.push_back(ev);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: reportSize(out, true); break;
            case SDL_WINDOWEVENT_EXPOSED:
                ev.type = InputEvent::Type::Exposed;
                out.push_back(ev);
                break;
            // The game leaves the foreground when its window can no longer
            // be seen, not when another window takes the keyboard: two
            // players racing with two instances side by side both play on.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!impl_->backgrounded) {
                    impl_->backgrounded = true;
                    ev.type = InputEvent::Type::Backgrounded;
                    out.push_back(ev);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                if (impl_->backgrounded) {
                    impl_->backgrounded = false;
                    ev.type = InputEvent::Type::Foregrounded;
                    out.push_back(ev);
                }
                break;
            default: break;
            }
            break;
        default: break;
        }
    }
    // Without a window manager, going fullscreen (or a resize by another
    // program) may change the drawable without a word.
    reportSize(out, false);
}

void Window::reportSize(std::vector<InputEvent>& out, bool always) {
    Impl& m = *impl_;
    InputEvent ev;
    ev.type = InputEvent::Type::Resized;
    ev.width = pixelWidth();
    ev.height = pixelHeight();
    if (!always && ev.width == m.reportedW && ev.height == m.reportedH) return;
    m.reportedW = ev.width;
    m.reportedH = ev.height;
    Renderer& r = Renderer::instance();
    r.setViewport(ev.width, ev.height, r.designSize(), r.fitMode());
    out.push_back(ev);
}

bool Window::dropIgnoredEvents() {
    Impl& m = *impl_;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        bool ignored = false;
        switch (e.type) {
        // A finger does not hover, and only the left button is one.
        case SDL_MOUSEMOTION: ignored = !m.mouseDown; break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: ignored = e.button.button != SDL_BUTTON_LEFT; break;
        case SDL_KEYDOWN: ignored = e.key.repeat != 0; break;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_KEYMAPCHANGED:
        case SDL_CLIPBOARDUPDATE:
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED: ignored = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_CLOSE: ignored = false; break;
            default: ignored = true; break;
            }
            break;
        default: break;
        }
        if (!ignored) return true;
        // The first event of its type is the one at the head of the queue.
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, e.type, e.type);
    }
    return false;
}

void Window::waitForEvent(double seconds) {
    // Rounded up: whatever is due then is due when the wait ends.
    const int ms = std::max(0, int(std::ceil(seconds * 1000)));
    if (!isOpen()) {
        SDL_Delay(Uint32(ms));
        return;
    }
    // Woken by what poll() would not report (the pointer hovering, the
    // focus moving), the wait goes on: the frame it would start has
    // nothing to do and would only come before the timer it waits for.
    // The end is kept on the steady clock: SDL's millisecond ticks would
    // end it up to a millisecond early, before the timer is due, and its
    // call would wait a frame more.
    using Steady = std::chrono::steady_clock;
    const Steady::time_point end = Steady::now() + std::chrono::milliseconds(ms);
    while (!dropIgnoredEvents()) {
        const auto left = end - Steady::now();
        if (left <= Steady::duration::zero()) return;
        SDL_WaitEventTimeout(nullptr, int(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    }
}

void Window::swap() {
    if (!isOpen()) return;
    if (impl_->headless) {
        // Nothing presents an offscreen surface, so nothing else makes the
        // driver finish the frame: its drawing would queue up until exit.
        // The frame stays in the back buffer, where it can be read back.
        glFinish();
        return;
    }
    SDL_GL_SwapWindow(impl_->window);
}

}  // namespace lv
