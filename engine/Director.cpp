#include "engine/Director.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/InputDevice.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

namespace lv {

Director& Director::instance() {
    // Never destroyed: nodes released during process exit still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
    const char* everything = std::getenv("LUMIVALE_DRAW_EVERYTHING");
    if (everything && std::strcmp(everything, "1") == 0) reuseDrawing_ = false;
}

// --- Screen -------------------------------------------------------------------

void Director::setDesignResolution(const Size& size, ResolutionPolicy policy) {
    designSize_ = size;
    policy_ = policy;
    applyFit();
}

void Director::setFrameSize(float width, float height) {
    frameSize_ = {width, height};
    applyFit();
}

namespace {
FitMode fitFor(ResolutionPolicy policy) {
    return policy == ResolutionPolicy::ShowAll ? FitMode::Uniform : FitMode::Stretch;
}
}  // namespace

void Director::applyFit() {
    needsRedraw_ = true;
    Renderer::instance().setViewport(static_cast<int>(frameSize_.width), static_cast<int>(frameSize_.height),
                                     designSize_, fitFor(policy_));
}

Rect Director::getWindowRect() const {
    return fitScreen(int(frameSize_.width), int(frameSize_.height), designSize_, fitFor(policy_)).window;
}

float Director::getContentScale() const {
    const ScreenFit f = fitScreen(int(frameSize_.width), int(frameSize_.height), designSize_, fitFor(policy_));
    return std::max(f.scaleX, f.scaleY);
}

Vec2 Director::convertToDesign(const Vec2& p) const {
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return p;
    const ScreenFit f = fitScreen(int(frameSize_.width), int(frameSize_.height), designSize_, fitFor(policy_));
    return {f.window.minX() + p.x / f.scaleX, f.window.maxY() - p.y / f.scaleY};
}

Vec2 Director::convertToWindow(const Vec2& d) const {
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return d;
    const ScreenFit f = fitScreen(int(frameSize_.width), int(frameSize_.height), designSize_, fitFor(policy_));
    return {(d.x - f.window.minX()) * f.scaleX, (f.window.maxY() - d.y) * f.scaleY};
}

// --- Scenes -------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    needsRedraw_ = true;
    scene->onEnter();
}

// The last request in a frame wins. Asking for the scene that already runs drops a replacement
// that was waiting.
void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // Replacing a scene by itself would clean it up and leave it empty.
    next_ = scene == running_.get() ? nullptr : scene;
}

// The old scene leaves the stage and lets go of its actions, timers and
// listeners; the last reference (ours) goes at the end of this call, so its
// nodes are freed now unless something else still holds them. Taken by
// value for that, which the copy check cannot see.
static void retire(RefPtr<Scene> old) {  // NOLINT(performance-unnecessary-value-param)
    if (!old) return;
    if (old->isRunning()) old->onExit();
    old->cleanup();
}

void Director::swapScenes() {
    if (ending_) {
        next_.reset();
        retire(std::move(running_));
        return;
    }
    if (!next_) return;
    needsRedraw_ = true;
    RefPtr<Scene> old = std::move(running_);
    running_ = std::move(next_);
    retire(std::move(old));
    running_->onEnter();
}

// --- Frames -------------------------------------------------------------------

void Director::draw() {
    auto& r = Renderer::instance();
    r.beginFrame(clearColor_);
    if (running_) running_->visit(r, Affine::identity(), false);
    r.endFrame();
}

void Director::step(float dt) {
    const bool input = !input_.empty();
    dispatchPendingInput();
    drewFrame_ = false;
    if (animating_) {
        if (!paused_) {
            scheduler_->update(dt);
            actions_->update(dt);
        }
        if (Renderer::instance().hasContext() && (!reuseDrawing_ || needsRedraw_ || input || settleFrames_ > 0)) {
            // Cleared first: whatever changes while the scene is drawn (a lazy
            // layout) is shown by the next frame.
            needsRedraw_ = false;
            if (settleFrames_ > 0) --settleFrames_;
            draw();
            drewFrame_ = true;
        }
        ++frames_;
    }
    swapScenes();
    AutoreleasePool::instance().drain();
}

void Director::redraw() {
    if (drewFrame_ || !Renderer::instance().hasContext()) return;
    draw();
    drewFrame_ = true;
}

double Director::idleSeconds() const {
    constexpr double kLongestWait = 0.2;
    if (!animating_) return kLongestWait;
    if (paused_) return kLongestWait;
    if (actions_->hasRunningActions()) return 0;
    return std::min(kLongestWait, scheduler_->secondsUntilNextCall());
}

namespace {
LoopOptions::Clock wallClock(Window& window) {
    using Steady = std::chrono::steady_clock;
    return {[] { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); },
            [](double seconds) {
                if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            },
            [&window](double seconds) { window.waitForEvent(seconds); }};
}
}  // namespace

void Director::mainLoop(Window& window, const LoopOptions& options) {
    const LoopOptions::Clock clock = options.clock.now ? options.clock : wallClock(window);
    std::vector<InputEvent> events;
    long frame = 0;
    double last = clock.now();
    double nextFrame = last;
    while (!ending_) {
        events.clear();
        window.poll(events);
        for (const auto& e : events) handleInputEvent(e);
        if (ending_) break;

        float dt = frameInterval_;
        if (!options.fixedStep) {
            const double now = clock.now();
            // A long stall (the window dragged, the machine asleep) must not
            // make every action jump to its end.
            dt = std::min(0.25f, static_cast<float>(now - last));
            last = now;
        }
        step(dt);
        const bool drew = drewFrame_;
        ++frame;
        if (options.afterFrame) options.afterFrame(frame);
        if (drew) window.swap();
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;
        if (options.fixedStep) continue;
        const double now = clock.now();
        nextFrame += frameInterval_;
        if (nextFrame < now) nextFrame = now;
        // Nothing to show and nothing due for a while: sleep until the
        // player does something or the next timer is due.
        const double idle = (drew || needsRedraw_ || settleFrames_ > 0) ? 0 : idleSeconds();
        if (idle > frameInterval_) {
            clock.waitForInput(idle);
            nextFrame = clock.now();
        } else {
            clock.sleep(nextFrame - now);
        }
    }
    if (ending_) {
        swapScenes();
        AutoreleasePool::instance().drain();
    }
}

void Director::handleInputEvent(const InputEvent& e) {
    if (windowHandler_ && windowHandler_(e)) return;
    using T = InputEvent::Type;
    // A press of the mouse is noted where every touch comes in.
    if (e.type == T::KeyDown) noteInputDevice(InputDevice::Keyboard);
    if (e.type == T::ControllerDown) noteInputDevice(InputDevice::Controller);
    switch (e.type) {
    case T::MouseDown:
        if (!mouseDown_) {
            // The spare space beside the layout is no part of the game:
            // a press there starts nothing.
            const Vec2 at = convertToDesign({e.x, e.y});
            if (!Rect(Vec2(), designSize_).containsPoint(at)) break;
            mouseDown_ = true;
            injectTouchBegan(0, at);
        }
        break;
    case T::MouseMove:
        if (mouseDown_) injectTouchMoved(0, convertToDesign({e.x, e.y}));
        break;
    case T::MouseUp:
        if (mouseDown_) {
            mouseDown_ = false;
            injectTouchEnded(0, convertToDesign({e.x, e.y}));
        }
        break;
    case T::MouseWheel: {
        const Vec2 at = convertToDesign({e.x, e.y});
        if (Rect(Vec2(), designSize_).containsPoint(at)) injectWheel(at, e.wheel);
        break;
    }
    case T::KeyDown: injectKeyPressed(keyCodeFromSdl(e.key)); break;
    case T::KeyUp: injectKeyReleased(keyCodeFromSdl(e.key)); break;
    case T::ControllerDown: injectKeyPressed(e.code); break;
    case T::ControllerUp: injectKeyReleased(e.code); break;
    case T::Resized:
        if (e.width > 0 && e.height > 0) setFrameSize(static_cast<float>(e.width), static_cast<float>(e.height));
        // The window system may apply a size after the game has drawn for
        // it, and a window that shrinks is sent nothing to redraw for (seen
        // without a window manager on a loaded machine: the picture of the
        // last size stayed). A few frames more are drawn while it settles.
        settleFrames_ = kSettleFrames;
        break;
    case T::Exposed: needsRedraw_ = true; break;
    case T::Backgrounded: stopAnimation(); break;
    case T::Foregrounded:
        stopAnimation();
        startAnimation();
        break;
    case T::Quit: end(); break;
    }
}

// --- Input --------------------------------------------------------------------

void Director::injectTouchBegan(int id, const Vec2& at) {
    // On the desktop every finger is the mouse.
    noteInputDevice(InputDevice::Mouse);
    input_.push_back({Input::Kind::TouchBegan, id, at});
}
void Director::injectTouchMoved(int id, const Vec2& at) { input_.push_back({Input::Kind::TouchMoved, id, at}); }
void Director::injectTouchEnded(int id, const Vec2& at) { input_.push_back({Input::Kind::TouchEnded, id, at}); }
void Director::injectTouchCancelled(int id, const Vec2& at) { input_.push_back({Input::Kind::TouchCancelled, id, at}); }
void Director::injectKeyPressed(KeyCode key) { input_.push_back({Input::Kind::KeyDown, 0, {}, key}); }
void Director::injectKeyReleased(KeyCode key) { input_.push_back({Input::Kind::KeyUp, 0, {}, key}); }
void Director::injectWheel(const Vec2& at, float notches) {
    noteInputDevice(InputDevice::Mouse);
    input_.push_back({Input::Kind::Wheel, 0, at, KeyCode::None, notches});
}

void Director::dispatchPendingInput() {
    // Most frames bring none, and an empty queue allocates when made.
    if (input_.empty()) return;
    // Listeners may inject more input; that waits for the next frame.
    std::deque<Input> batch;
    batch.swap(input_);
    for (const auto& in : batch) deliver(in);
}

void Director::deliver(const Input& in) {
    using K = Input::Kind;
    if (in.kind == K::Wheel) {
        WheelEvent ev(in.at, in.notches);
        dispatcher_->dispatch(ev);
        return;
    }
    if (in.kind == K::KeyDown || in.kind == K::KeyUp) {
        KeyEvent ev(in.key, in.kind == K::KeyDown);
        dispatcher_->dispatch(ev);
        return;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const auto& t) { return t->getId() == in.id; });
    if (in.kind == K::TouchBegan) {
        // A finger that is already down does not begin again.
        if (it != touches_.end()) return;
        touches_.push_back(std::make_unique<Touch>(in.id, in.at));
        TouchEvent ev(TouchEvent::Phase::Began, {touches_.back().get()});
        dispatcher_->dispatch(ev);
        return;
    }
    if (it == touches_.end()) return;
    std::unique_ptr<Touch> ending;
    Touch* touch = it->get();
    touch->moveTo(in.at);
    TouchEvent::Phase phase = TouchEvent::Phase::Moved;
    if (in.kind != K::TouchMoved) {
        phase = in.kind == K::TouchEnded ? TouchEvent::Phase::Ended : TouchEvent::Phase::Cancelled;
        ending = std::move(*it);
        touches_.erase(it);
    }
    TouchEvent ev(phase, {touch});
    dispatcher_->dispatch(ev);
}

void Director::reset() {
    input_.clear();
    touches_.clear();
    mouseDown_ = false;
    next_.reset();
    retire(std::move(running_));
    scheduler_->unscheduleAll();
    actions_->removeAllActions();
    dispatcher_->removeAllListeners();
    AutoreleasePool::instance().drain();
    paused_ = false;
    ending_ = false;
    animating_ = true;
    frames_ = 0;
    needsRedraw_ = true;
    drewFrame_ = false;
}

}  // namespace lv
