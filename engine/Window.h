// The game's window and GL ES 2.0 context on SDL2, and the raw input it
// receives. Headless, it uses SDL's offscreen video driver (EGL on Mesa), so
// frames are really drawn and can be read back. Game controllers are opened
// with the window, headless too, and arrive as keys (GameController.h).
//
//   lv::WindowOptions o; o.headless = true;
//   std::string err;
//   if (!lv::Window::instance().open(o, &err)) { ... err says why ... }
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/KeyCode.h"
#include "engine/Types.h"

namespace lv {

// What the drawing surface is asked for before it exists, in bits.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8;
    int depth = 24, stencil = 8;
    int multisamples = 0;  // 0: no multisampling
    constexpr bool operator==(const SurfaceAttributes&) const = default;
};

struct WindowOptions {
    bool headless = false;
    SurfaceAttributes surface;
    int width = 480, height = 800;  // initial size in pixels (a window is made smaller,
                                    // keeping its shape, to fit the screen)
    std::string title = "Lumivale";
    bool resizable = true;
};

// Raw input in window pixels, y downwards as SDL reports it. Backgrounded and
// Foregrounded: the window was minimised or hidden, and came back. Exposed:
// what the window showed was lost (uncovered, moved) and must be drawn again.
// ControllerDown and ControllerUp: a game controller pressed or let go of the
// engine key in `code` (see GameController.h).
struct InputEvent {
    enum class Type {
        MouseDown,
        MouseMove,
        MouseUp,
        MouseWheel,
        KeyDown,
        KeyUp,
        Resized,
        Backgrounded,
        Foregrounded,
        Quit,
        ControllerDown,
        ControllerUp,
        Exposed
    };
    Type type = Type::Quit;
    float x = 0, y = 0;            // mouse position in pixels
    int key = 0;                   // SDL keycode
    int width = 0, height = 0;     // Resized: new drawable size in pixels
    float wheel = 0;               // MouseWheel: notches, positive rolled away from the player
    KeyCode code = KeyCode::None;  // ControllerDown, ControllerUp
};

class Window {
public:
    static Window& instance();
    bool open(const WindowOptions& options, std::string* error);
    void close();
    bool isOpen() const;
    bool isHeadless() const;
    // Drawable size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    // Whatever a window manager does or does not do, the drawable size that
    // results is reported by the next poll() as a Resized event.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // Appends the pending events, game controllers' included. A drawable
    // size that changed without an event of its own (no window manager)
    // is reported as Resized too.
    void poll(std::vector<InputEvent>& out);
    // Sleeps until an event that poll() reports is pending or the seconds
    // have passed; the event stays queued for poll(). Events poll() would
    // drop (the pointer moving with no button down) are dropped meanwhile
    // and do not end the wait.
    void waitForEvent(double seconds);
    // Game controllers open at the moment.
    std::size_t controllerCount() const;
    // Presents the frame; headless, finishes its drawing and leaves it in
    // the back buffer to be read back.
    void swap();

private:
    Window() = default;
    // Appends a Resized event with the drawable size, unless `always` is
    // false and it is the size last reported.
    void reportSize(std::vector<InputEvent>& out, bool always);
    // Drops the events at the head of SDL's queue that poll() would not
    // report; true when one it reports is left.
    bool dropIgnoredEvents();
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace lv
