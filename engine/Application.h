// The application object: the game derives from it once and fills in the
// hooks; a shell (desktop/main.cpp, the test harness, a benchmark) starts it
// and runs its frames through the director.
//
//   class GameApplication : public lv::Application {
//       bool onLaunched() override { ... run the first scene ...; return true; }
//   };
//
//   GameApplication app;                   // becomes Application::instance()
//   lv::ApplicationOptions o;
//   o.window.headless = true;
//   std::string error;
//   if (!app.start(o, &error)) { ... error says why ... }
//   app.run({});                           // frames until the game ends
//   // or, frame by frame (tests): app.runFrame();
//
// start() asks onBeforeSurfaceCreated() for the drawing surface, opens the
// window (the drawing view), and calls onLaunched(). From then on the window's
// events reach the hooks: minimised or hidden is onEnterBackground(), shown
// again is onEnterForeground() (losing the keyboard focus to another window
// is neither), a new drawable size is onScreenSizeChanged(); F11
// switches fullscreen; closing the window ends the game after the frame under
// way; the mouse, the keys and game controllers go to the director as one
// finger and key codes.
#pragma once

#include <string>

#include "engine/Director.h"
#include "engine/Types.h"
#include "engine/Window.h"

namespace lv {

struct ApplicationOptions {
    WindowOptions window;
    // true: no window and no GL context (logic tests); the drawing view is a
    // frame size only, and nothing draws.
    bool noDraw = false;
};

// A debug line, shown only when SDL's log priority asks for debug output
// (SDL_LOGGING=app=debug, or a debugger attached to the log).
void debugLog(const char* tag, const std::string& message);

class Application {
public:
    // The newest application object becomes the instance; destroying it
    // clears the instance.
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    static Application* instance();

    // --- Hooks, named by when they run --------------------------------------
    // Before the drawing surface is created: ask for its attributes here.
    virtual void onBeforeSurfaceCreated() {}
    // Once, after the drawing surface exists. Returning false fails start().
    virtual bool onLaunched() = 0;
    // The window was minimised or hidden / is shown again.
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
    // The window's drawable size changed (whole pixels).
    virtual void onScreenSizeChanged(int width, int height) {}

    void setSurfaceAttributes(const SurfaceAttributes& attributes) { surface_ = attributes; }
    const SurfaceAttributes& surfaceAttributes() const { return surface_; }

    // --- The drawing view -----------------------------------------------------
    // True once start() opened the window, or createView() made one.
    bool hasView() const { return hasView_; }
    // Makes the drawing view when start() did not: the window (titled `name`),
    // or with noDraw a view of the window's size that shows nothing.
    bool createView(const std::string& name, std::string* error = nullptr);
    const std::string& viewName() const { return viewName_; }

    // --- Running ------------------------------------------------------------
    // Opens the drawing view (none with noDraw: onLaunched() then makes one)
    // and calls onLaunched().
    bool start(const ApplicationOptions& options, std::string* error);
    // The frame loop: the director's main loop on the window until the game
    // ends (or options.maxFrames).
    void run(const LoopOptions& options);
    // One frame at the frame interval: the window's pending events, then the
    // director's step, then present. For tests and tools that count frames.
    void runFrame();
    // False once the game ended (window closed, quit key, director end()).
    bool isRunning() const;
    // Ends the frame loop at the end of the current frame.
    void quit();
    // Ends the running scene and closes the window (also done by the
    // destructor of the instance).
    void shutdown();

    // Frames run since start().
    long frameCount() const;
    const ApplicationOptions& options() const { return options_; }

    // --- Input, as the window would deliver it --------------------------------
    // Design coordinates (480 x 800, y upwards), delivered with the next frame.
    void injectTouch(TouchEvent::Phase phase, Vec2 designPoint);
    // An SDL keycode; Escape and Backspace are the back key.
    void injectKey(int sdlKey, bool pressed);
    // A raw window event (hidden, shown, size, quit, mouse in window pixels).
    void injectWindowEvent(const InputEvent& event);

private:
    // The shell's share of the window's events; true when it took the event.
    bool handleWindowEvent(const InputEvent& event);

    SurfaceAttributes surface_;
    ApplicationOptions options_;
    bool started_ = false;
    bool endAfterFrame_ = false;
    bool hasView_ = false;
    std::string viewName_;
    long startFrame_ = 0;
};

}  // namespace lv
