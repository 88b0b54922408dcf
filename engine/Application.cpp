#include "engine/Application.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_log.h>

#include <vector>

#include "engine/Http.h"

namespace lv {

namespace {
Application* g_instance = nullptr;
}  // namespace

void debugLog(const char* tag, const std::string& message) {
    // The message is an argument, not the format, so percent signs in it print as they are.
    SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "%s: %s", tag, message.c_str());
}

Application::Application() { g_instance = this; }

Application::~Application() {
    shutdown();
    // A newer application may have taken the slot; it must stay registered when an older one is
    // destroyed.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::instance() { return g_instance; }

bool Application::createView(const std::string& name, std::string* error) {
    // A second call succeeds without doing anything, and the first name stays.
    if (hasView_) return true;
    Director& d = Director::instance();
    if (options_.noDraw) {
        d.setFrameSize(float(options_.window.width), float(options_.window.height));
    } else {
        WindowOptions w = options_.window;
        w.title = name;
        // Surface attributes are read at this moment, so changes made after the window is open
        // have no effect on it.
        w.surface = surface_;
        Window& window = Window::instance();
        if (!window.open(w, error)) return false;
        d.setFrameSize(float(window.pixelWidth()), float(window.pixelHeight()));
    }
    hasView_ = true;
    viewName_ = name;
    return true;
}

bool Application::start(const ApplicationOptions& options, std::string* error) {
    if (started_) shutdown();
    options_ = options;
    // Has to run before createView(), which copies the attributes this hook may set.
    onBeforeSurfaceCreated();
    if (!options_.noDraw && !createView(options_.window.title, error)) return false;
    Director& d = Director::instance();
    d.setWindowEventHandler([this](const InputEvent& e) { return handleWindowEvent(e); });
    startFrame_ = d.getFrameCount();
    // Set before onLaunched() so that quit() works inside the hook, and so that shutdown() does
    // its cleanup after a failed launch even when no view was made.
    started_ = true;
    if (!onLaunched()) {
        if (error) *error = "the game could not launch";
        shutdown();
        return false;
    }
    return true;
}

void Application::run(const LoopOptions& options) {
    if (!started_) return;
    LoopOptions loop = options;
    // The caller's callback is copied into the wrapper and runs last, so it still sees the final
    // frame after end() was called.
    loop.afterFrame = [this, user = options.afterFrame](long frame) {
        // Answers arrive between frames, on this thread, paused or not.
        Http::instance().poll();
        if (endAfterFrame_) Director::instance().end();
        if (user) user(frame);
    };
    Director::instance().mainLoop(Window::instance(), loop);
}

void Application::runFrame() {
    if (!started_) return;
    Director& d = Director::instance();
    Window& window = Window::instance();
    std::vector<InputEvent> events;
    window.poll(events);
    for (const InputEvent& e : events) d.handleInputEvent(e);
    d.step(d.getFrameInterval());
    if (d.wasFrameDrawn()) window.swap();
    Http::instance().poll();
    if (endAfterFrame_) d.end();
}

bool Application::isRunning() const { return started_ && !Director::instance().isEnding(); }

void Application::quit() {
    if (started_) Director::instance().end();
}

void Application::shutdown() {
    // Makes repeated calls harmless, such as an explicit shutdown followed by the destructor.
    if (!started_ && !hasView_) return;
    Director& d = Director::instance();
    // The handler holds a pointer to this object, so it goes first, before the reset and before
    // the object can be destroyed.
    d.setWindowEventHandler(nullptr);
    d.reset();
    // No answer may reach a game that is gone.
    Http::instance().cancelAll();
    if (!options_.noDraw) Window::instance().close();
    started_ = false;
    // Left set, it would end a restarted game after its first frame.
    endAfterFrame_ = false;
    hasView_ = false;
    viewName_.clear();
}

// If the director stood at 500 when start() ran and stands at 530 now, this is 30.
long Application::frameCount() const { return Director::instance().getFrameCount() - startFrame_; }

// Every phase uses finger 0, so injected touches act as a single finger and cannot form a
// multi-touch gesture.
void Application::injectTouch(TouchEvent::Phase phase, Vec2 p) {
    Director& d = Director::instance();
    switch (phase) {
    case TouchEvent::Phase::Began: d.injectTouchBegan(0, p); break;
    case TouchEvent::Phase::Moved: d.injectTouchMoved(0, p); break;
    case TouchEvent::Phase::Ended: d.injectTouchEnded(0, p); break;
    case TouchEvent::Phase::Cancelled: d.injectTouchCancelled(0, p); break;
    }
}

void Application::injectKey(int sdlKey, bool pressed) {
    InputEvent e;
    e.type = pressed ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = sdlKey;
    injectWindowEvent(e);
}

void Application::injectWindowEvent(const InputEvent& event) { Director::instance().handleInputEvent(event); }

bool Application::handleWindowEvent(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Resized: onScreenSizeChanged(e.width, e.height); return true;
    case InputEvent::Type::Backgrounded: onEnterBackground(); return true;
    case InputEvent::Type::Foregrounded: onEnterForeground(); return true;
    case InputEvent::Type::Quit:
        // The frame under way still runs, so whatever is watching the
        // frames (a last screenshot) sees the game as it was closed.
        endAfterFrame_ = true;
        return true;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
        if (e.key != SDLK_F11) return false;
        if (e.type == InputEvent::Type::KeyDown) {
            Window& w = Window::instance();
            w.setFullscreen(!w.isFullscreen());
        }
        return true;
    default: return false;
    }
}

}  // namespace lv
