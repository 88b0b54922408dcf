// The director runs the game: it holds the running scene, the design
// resolution, the scheduler, the action manager and the event dispatcher,
// and advances everything one frame at a time.
//
//   auto& d = lv::Director::instance();
//   d.setDesignResolution({480, 800}, lv::ResolutionPolicy::ExactFit);
//   d.setFrameSize(window.pixelWidth(), window.pixelHeight());
//   d.setFrameInterval(1.0f / 60);
//   d.runWithScene(IntroScene::createScene());
//   d.mainLoop(window, {});              // until end()
//
// A frame (step): queued input is delivered; unless paused, the per-frame
// updates, timers and actions advance by dt; the running scene is drawn; a
// scene replaced during the frame exits and the old one is released; the
// autorelease pool is drained. Tests drive it directly:
//
//   d.injectTouchBegan(0, {240, 400});
//   d.step(1.0f / 60);
//
// Exact fit: the design space is stretched over the whole window, each axis
// on its own, so a window pixel (x, y down) maps to design units (y up) by
// x * 480 / width and 800 - y * 800 / height. Show all: the design space is
// scaled uniformly, as large as the window allows, and centred; the spare
// space beside or above it shows the backgrounds that extend into it
// (Sprite::setExtendsToWindow) and nothing else; a press or a wheel turn
// there is ignored (a drag that started on the layout follows the pointer
// out into it).
//
// Drawing only what changed: a frame is drawn (and presented) only when
// something on screen may look different from the last one: a node of the
// running scene changed (Node's setters report it), input arrived, the scene
// was replaced, the window changed or setNeedsRedraw() was called. A frame
// that draws nothing leaves the last picture on screen, and the window's back
// buffer holds it when headless. Updates, timers and actions still run in
// every frame.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyCode.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"
#include "engine/Window.h"

namespace lv {

class Scene;

enum class ResolutionPolicy { Unknown, ExactFit, ShowAll };

struct LoopOptions {
    // Stop after this many frames (0: run until end()).
    long maxFrames = 0;
    // Advance every frame by exactly the frame interval and never sleep
    // (headless runs and scripted input); otherwise frames are paced by the
    // wall clock at the frame interval.
    bool fixedStep = false;
    // Called after each frame, before the buffers are swapped (a frame that
    // drew nothing is not presented), with the number of frames run so far.
    std::function<void(long frame)> afterFrame;
    // The time a paced loop runs on: seconds now, a sleep between frames, and
    // the idle wait that input ends early. Unset (all three or none): the
    // steady clock, a thread sleep and the window's wait for input. Tests
    // supply their own, so that pacing is checked without real time passing.
    struct Clock {
        std::function<double()> now;
        std::function<void(double seconds)> sleep;
        std::function<void(double seconds)> waitForInput;
    } clock;
};

class Director {
public:
    static Director& instance();

    // --- Screen -------------------------------------------------------------
    void setDesignResolution(const Size& size, ResolutionPolicy policy);
    const Size& getDesignSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The window's drawable size in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    // The part of the design space on screen: all of it under both policies.
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // The whole window in design units: the design space and, under show
    // all, the spare space around it.
    Rect getWindowRect() const;
    // Window pixels per design unit (the larger axis under exact fit):
    // pictures made for the screen, such as text, are made at this scale to
    // be sharp at the window's own pixel size.
    float getContentScale() const;
    // A window pixel position (y down) in design units (y up).
    Vec2 convertToDesign(const Vec2& windowPixel) const;
    // The other way: a design point's window pixel (y down).
    Vec2 convertToWindow(const Vec2& design) const;
    void setClearColor(const Color4F& c) {
        clearColor_ = c;
        needsRedraw_ = true;
    }

    // --- Drawing only what changed --------------------------------------------
    // The next frame is drawn even if nothing in the scene changed (what is
    // drawn over it changed, a picture must be kept).
    void setNeedsRedraw() { needsRedraw_ = true; }
    bool needsRedraw() const { return needsRedraw_; }
    // Whether the last step drew the scene (never without a GL context).
    bool wasFrameDrawn() const { return drewFrame_; }
    // Draws the running scene now, as the last step left it, when that step
    // drew nothing: for a picture of such a frame on a window whose back
    // buffer went to the screen. The frame then counts as drawn.
    void redraw();
    // Off: every frame is drawn in full, whatever changed: no frame is
    // skipped and no cached picture (Node's render cache, the dark mode's
    // darkness) is reused, for comparing pictures with the quick way. Off from
    // the start when the environment sets LUMIVALE_DRAW_EVERYTHING=1.
    void setReuseDrawing(bool on) { reuseDrawing_ = on; }
    bool reusesDrawing() const { return reuseDrawing_; }

    // --- Time ---------------------------------------------------------------
    void setFrameInterval(float seconds) { frameInterval_ = seconds; }
    float getFrameInterval() const { return frameInterval_; }
    long getFrameCount() const { return frames_; }

    // --- Scenes -------------------------------------------------------------
    // The first scene; it enters at once.
    void runWithScene(Scene* scene);
    // The running scene is swapped at the end of the current frame: the old
    // one exits, is cleaned up and released (its nodes are freed when the
    // pool drains), then the new one enters.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    // The scene that will replace the running one at the end of the frame.
    Scene* getNextScene() const { return next_.get(); }

    // Stops every update, timer and action at once; input is still delivered
    // and the scene still drawn. resume() continues exactly where they were.
    // Asked for from inside a frame's updates, it takes effect from the next
    // frame: the frame that asked runs to its end, so every timer and action
    // has seen the same time when they stop.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Ends the game: the running scene exits at the end of the frame and the
    // main loop returns.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }
    // While stopped (the game is in the background), frames do not advance
    // or draw; input is still taken in.
    void startAnimation() {
        if (!animating_) needsRedraw_ = true;
        animating_ = true;
    }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    // --- Frames -------------------------------------------------------------
    // One frame: input, updates, timers and actions; then the scene is drawn
    // when it may have changed (see wasFrameDrawn). Without a GL context the
    // scene is never visited: logic frames cost the same whatever is on it.
    void step(float dt);
    // Polls the window, steps and swaps until end() (or maxFrames). Window
    // events other than input go to the window event handler first. After a
    // frame that drew nothing the loop waits for the next frame, or, when no
    // update, timer or action is due before then, for the next window event
    // or the next timer (a fifth of a second at most).
    void mainLoop(Window& window, const LoopOptions& options);
    // Returns true to consume an event before the director handles it
    // (the shell's F11, the application's size, background and foreground
    // hooks).
    void setWindowEventHandler(std::function<bool(const InputEvent&)> handler) { windowHandler_ = std::move(handler); }
    // Turns a raw window event into queued touches and keys (the mouse is
    // finger 0); resize, background, foreground and quit events take their default effect
    // (frame size, stop/start animation, end) unless the handler consumed them.
    void handleInputEvent(const InputEvent& event);

    // --- Input injection (design units, y up) ---------------------------------
    void injectTouchBegan(int id, const Vec2& at);
    void injectTouchMoved(int id, const Vec2& at);
    void injectTouchEnded(int id, const Vec2& at);
    void injectTouchCancelled(int id, const Vec2& at);
    void injectKeyPressed(KeyCode key);
    void injectKeyReleased(KeyCode key);
    // The wheel turned by `notches` (positive away from the player) with
    // the pointer at `at`.
    void injectWheel(const Vec2& at, float notches);
    // Delivers the queued input now (step() does this first).
    void dispatchPendingInput();
    // Fingers down at the moment.
    std::size_t activeTouchCount() const { return touches_.size(); }

    Scheduler& getScheduler() { return *scheduler_; }
    ActionManager& getActionManager() { return *actions_; }
    EventDispatcher& getEventDispatcher() { return *dispatcher_; }

    // Back to a fresh state: the scenes exit and are released, every timer,
    // action, listener and queued input is dropped, the pool is drained, and
    // pause/animation/ending flags are reset. Tests call it between cases.
    void reset();

private:
    Director();
    struct Input {
        enum class Kind { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyDown, KeyUp, Wheel };
        Kind kind;
        int id = 0;
        Vec2 at;
        KeyCode key = KeyCode::None;
        float notches = 0;
    };
    void deliver(const Input& in);
    void swapScenes();
    void draw();
    void applyFit();
    // How long the loop may wait for input after a frame that drew nothing.
    double idleSeconds() const;

    Size designSize_{480, 800};
    ResolutionPolicy policy_ = ResolutionPolicy::Unknown;
    Size frameSize_{480, 800};
    Color4F clearColor_{0, 0, 0, 1};
    float frameInterval_ = 1.0f / 60;
    long frames_ = 0;
    bool needsRedraw_ = true, drewFrame_ = false, reuseDrawing_ = true;
    // Frames still drawn after a size change, while the window settles.
    static constexpr int kSettleFrames = 30;
    int settleFrames_ = 0;

    RefPtr<Scene> running_, next_;
    bool paused_ = false, ending_ = false, animating_ = true;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;

    std::deque<Input> input_;
    std::vector<std::unique_ptr<Touch>> touches_;
    bool mouseDown_ = false;
    std::function<bool(const InputEvent&)> windowHandler_;
};

}  // namespace lv
