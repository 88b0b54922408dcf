// Boots the whole game in-process for a test: a temporary data folder, a
// recording platform layer, a headless GL window (or none), the real launch
// sequence; then frames at a fixed 1/60 s, input at design coordinates, and
// a look at what is on screen.
//
//   #include "tests/harness/Harness.h"
//
//   TEST(Intro, HelpScreenAfterThreeSeconds) {
//       Harness h;                                   // launched, logo screen up
//       EXPECT_EQ(h.platform().codes(), (std::vector<int>{73, 80, 81}));
//       ASSERT_NE(h.find<IntroScene>(), nullptr);
//       h.stepSeconds(3.0f);                         // 180 frames
//       EXPECT_EQ(h.sceneName(), "HelpScene");
//       h.tap({290, 45});                            // press, one frame, release
//       h.back();                                    // the back key
//       h.receiveChar(JNIReceive::INVITATION, "Kim"); // an incoming platform call
//       EXPECT_EQ(h.state(h.find({1, 3})).picture, "popup/invite.png");
//       h.screenshot("invite.png");
//   }
//
// Harness h(HarnessOptions{.launch = false}) sets everything up but leaves the
// launch to the test (to change the platform's answers or the stored record
// first); h.relaunch() ends the game and starts it again on the same data
// folder, as the next start of the application. A test may change the
// resource search paths; the harness puts them back. The singletons of the game
// live as long as the process; the harness puts the player record and the
// stand-ins back to a first run, and every launch answers the device facts
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "game/app/GameApplication.h"
#include "tests/harness/RecordingPlatform.h"

struct HarnessOptions {
    // Draw through a headless GL window (screenshots, pixels); false runs the
    // engine's no-draw mode, which is quicker for pure logic.
    bool draw = true;
    // Run the launch sequence in the constructor.
    bool launch = true;
    // What the recording platform answers to 73, 80 and 81.
    RecordingPlatform::Answers answers;
};

// What a test usually wants to know about a node.
struct NodeState {
    lv::Vec2 position;       // in the parent's space
    lv::Vec2 worldPosition;  // the anchor point in design coordinates
    bool visible = false;    // the node's own flag
    bool shown = false;      // it and every ancestor are visible
    uint8_t opacity = 0;     // the node's own
    uint8_t displayedOpacity = 0;
    std::string picture;  // a sprite's picture name, "" otherwise
    std::string text;     // a label's text, "" otherwise
    int tag = lv::Node::kNoTag;
    int z = 0;
};

class Harness {
public:
    static constexpr float kFrame = 1.0f / 60;

    explicit Harness(const HarnessOptions& options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // --- Running ------------------------------------------------------------
    // The launch sequence: the application object starts and runs its first scene.
    void launch();
    // Ends the running game and launches again on the same data folder.
    void relaunch();
    // Frames of 1/60 s: pending input, updates, timers, actions, drawing.
    void step(int frames = 1);
    // As many whole frames as the time takes (3.0 s is 180 frames).
    void stepSeconds(float seconds);
    GameApplication& app() { return *app_; }
    lv::Director& director() { return lv::Director::instance(); }

    // --- Input, at design coordinates (480 x 800, y upwards) --------------------
    // Press, one frame, release, one frame.
    void tap(lv::Vec2 at);
    // Press at `from`, move evenly to `to` over `frames` frames, release.
    void drag(lv::Vec2 from, lv::Vec2 to, int frames = 10);
    void touchDown(lv::Vec2 at);
    void touchMove(lv::Vec2 at);
    void touchUp(lv::Vec2 at);
    // A key press and release (SDL keycode), one frame each.
    void key(int sdlKey);
    // The back key (Escape).
    void back();
    // A window event: focus lost/gained, a new size, quit.
    void windowEvent(const lv::InputEvent& event);

    // --- The platform layer -----------------------------------------------------
    RecordingPlatform& platform() { return platform_; }
    // The incoming entry points, by code and values.
    void receive(int code);
    void receiveInt(int code, int value);
    void receiveInt2(int code, int value1, int value2);
    void receiveChar(int code, const std::string& text);
    void receivePosition(int code, int x, int y, int direction);
    // What the platform layer reads from the game before a match: the maze
    // number and the player's win and lose counts.
    int getMapLevel();
    int getWinCount();
    int getLoseCount();

    // --- What is on screen --------------------------------------------------
    lv::Scene* scene() const;
    // The running scene's name ("" when it has none).
    std::string sceneName() const;
    // Follows child tags from the running scene: {1, 3} is the child with tag
    // 3 of the scene's child with tag 1. nullptr when a step is missing.
    lv::Node* find(std::initializer_list<int> tagPath) const;
    // The first node of type T in the running scene (parents first, in draw order).
    template <class T>
    T* find() const {
        T* found = nullptr;
        walk([&](lv::Node* n) {
            if (!found) found = dynamic_cast<T*>(n);
        });
        return found;
    }
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> all;
        walk([&](lv::Node* n) {
            if (auto* t = dynamic_cast<T*>(n)) all.push_back(t);
        });
        return all;
    }
    // The first node with this name; the first sprite showing this picture;
    // the first label showing this text.
    lv::Node* findNamed(const std::string& name) const;
    lv::Node* findPicture(const std::string& picture) const;
    lv::Node* findText(const std::string& text) const;
    NodeState state(const lv::Node* node) const;

    // --- Pictures (draw mode only) ----------------------------------------------
    // The frame last drawn, as a PNG.
    bool screenshot(const std::string& path);
    // The colour of the last frame under a design point.
    lv::Color4B pixelAt(lv::Vec2 at);

    // The temporary data folder (ends with '/'), removed with the harness.
    const std::string& dataDir() const { return dataDir_; }

private:
    void walk(const std::function<void(lv::Node*)>& fn) const;

    HarnessOptions options_;
    RecordingPlatform platform_;
    GameApplication* app_ = nullptr;
    std::string dataDir_;
    std::vector<std::string> searchPaths_;  // put back when the harness goes
};
