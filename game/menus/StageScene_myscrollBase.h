// What the two stage selections share: a long path of numbered buttons that
// snakes upward four to a row, scrolled with the finger (glide, returns at
// both ends), the mouse wheel and the keys, and 66 recycled button slots
// that follow the window onto the path.
//
//   class StageScene_myscroll : public StageScene_myscrollBase {
//       StageScene_myscroll() : StageScene_myscrollBase({1000, 125, -34580}) {}
//       // the slot hooks below draw one slot; init() builds the screen
//   };
//
// Geometry, in the 480 x 800 design space: level a stands at
// x = kColumnX[(a - 1) mod 8], y = 70 + p + 140 * floor((a - 1) / 4), where
// p is the scroll position (0 with level 1 at its lowest, decreasing as the
// path moves down to show higher levels). With window index k, slot i shows
// level 8k - 31 + i; slots of levels outside the path are hidden.
//
// Keys: the arrows move a focus between levels on screen and Tab to the
// next level along the path (the first press shows it on the next level to
// play), Enter or Space plays the focused level (a locked one says in a
// toast which level opens the way, as a tap on it does), Page Up/Down scroll four
// rows, Home and End go to either end of the path, and the back key
// returns to the main menu. The wheel scrolls a row a notch.
#pragma once

#include <string>
#include <vector>

#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "game/ui/ScopedListener.h"

class StageScene_myscrollBase : public lv::Layer {
public:
    static constexpr int kSlots = 66;
    static constexpr float kColumnX[8] = {60, 180, 300, 420, 420, 300, 180, 60};
    // The clipping window onto the path: the header stands above it.
    static constexpr float kWindowTop = 650;
    static constexpr int kTagBack = 1;
    // Action tag of a slot's return move.
    static constexpr int kTagReturn = 0;

    struct Path {
        int levels;    // 1000 or 600
        int maxIndex;  // the highest window index
        float lowest;  // the scroll position showing the end of the path
    };

    // The button centre of a level at the scroll position.
    static lv::Vec2 levelPlace(int level, float p);

    void resetScrollPosition(float offset, bool animated);
    void scrollControl();
    void buttonTouchCancel();
    void gotoMain(float dt);
    int getScrollIndex() const { return k_ - 2; }

    float getScrollPosition() const { return p_; }
    // Units per second.
    float getVelocity() const { return v_; }
    // The path is running its return move at an end.
    bool isReturning() const;
    // The focused level, 0 while no focus is shown.
    int getFocusLevel() const { return focusShown_ ? focus_ : 0; }
    lv::Node* getPressedNode() const { return pressed_; }
    // The button of a slot, and the slot showing a level (-1: none).
    lv::Node* slotButton(int slot) const { return buttons_[slot]; }
    int slotOf(int level) const;

    bool onTouchBegan(lv::Touch* touch, lv::Event* event) override;
    void onTouchMoved(lv::Touch* touch, lv::Event* event) override;
    void onTouchEnded(lv::Touch* touch, lv::Event* event) override;
    void onTouchCancelled(lv::Touch* touch, lv::Event* event) override;
    void onKeyPressed(lv::KeyCode key, lv::Event* event) override;
    void onKeyReleased(lv::KeyCode key, lv::Event* event) override;
    void onWheel(lv::WheelEvent* event);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    explicit StageScene_myscrollBase(Path path);

    // --- What each selection draws in a slot -------------------------------
    // Show the slot as this level (within the path).
    virtual void showSlot(int slot, int level) = 0;
    virtual void hideSlot(int slot) = 0;
    // Put the slot's button at height y and its other nodes around it.
    virtual void placeSlot(int slot, float y) = 0;
    // The same, as the 0.5 s return move.
    virtual void moveSlot(int slot, float y) = 0;
    // The number the slot shows; only called for levels on the path.
    virtual void labelSlot(int slot, int level) = 0;
    // The highest cleared level, within 0 .. levels.
    virtual int clearedLevel() const = 0;
    virtual void startLevel(int level) = 0;
    // Why a locked level does not open, naming the next level to play.
    virtual std::string lockedText(int nextLevel) const = 0;

    // The first view: the window index and scroll position that show the
    // next level to play in the second row from the bottom (in the bottom
    // row while it is one of the first four), every row of the view whole,
    // and the end of the path at most.
    void openWindowAt(int cleared);

    // --- Building the screen ---------------------------------------------------
    void addBackground(const lv::Color3B& tint);
    // The clipping window; the path's batches go into it.
    lv::Node* addWindow();
    // The focus mark, drawn in the window under the buttons.
    void addFocusMark(lv::Node* window, const char* picture);
    // A slot's button, made by the selection; the base hit-tests it.
    void setSlotButton(int slot, lv::Sprite* button);
    // Tree, back button, title and total.
    void addHeader(const char* title, float titleX, const char* totalPicture, int total);
    // Replaces the selection with the play scene, whose level the caller
    // has set in the session.
    void openPlayScene();

    const Path path_;
    int k_ = 2;
    float p_ = 0;
    float base_ = 0;

private:
    void moveAll(float dy);
    void scrollTowards(float target);
    void leave();
    void showFocus();
    void moveFocus(int dx, int dy);
    void followPath();
    void playFocused();
    void keepInView(int level);
    void placeFocus();
    bool qualifies(const lv::Node* node, lv::Vec2 at) const;
    // The locked level whose button is under the point (not under the
    // header's pictures), 0 when none.
    int lockedLevelAt(lv::Vec2 at) const;
    void sayLocked();
    float releaseVelocity() const;
    lv::Vec2 toLayer(const lv::Touch* touch) const;

    float v_ = 0;
    lv::Vec2 start_, current_, previous_, end_;
    bool dragging_ = false;
    lv::Node* pressed_ = nullptr;
    lv::Node* back_ = nullptr;
    std::vector<lv::Node*> buttons_ = std::vector<lv::Node*>(kSlots, nullptr);
    std::vector<lv::Node*> touchables_;
    std::vector<lv::Node*> overlays_;

    // The path's position over the last moments of a drag, for the speed
    // it glides on with.
    struct Sample {
        float t, p;
    };
    std::vector<Sample> samples_;
    bool released_ = false;
    float clock_ = 0;

    // Wheel and keys glide the path to a target position.
    bool targeting_ = false;
    float target_ = 0;

    lv::Sprite* focusMark_ = nullptr;
    int focus_ = 1;
    bool focusShown_ = false;
    bool armed_ = false;  // Enter or Space went down on the focus
    bool leaving_ = false;

    ScopedListener touches_;
    ScopedListener keys_;
    ScopedListener wheel_;
};
