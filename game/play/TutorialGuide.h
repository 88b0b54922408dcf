// TutorialGuide: the hand that shows level 1's next swipe and the mark that
// refuses a wrong one. Input is off while either shows; two wrong swipes
// bring the hand back. At the top of the maze a caption says how to make
// the move with the device the player used last: the arrow and the bound
// key on the keyboard, a drag with the mouse (a click on the arrow pad
// where the pad is the control), the d-pad or stick on a controller; it
// follows a change of device or control, and goes once the taught steps
// are done or the game is over.
//
//   guide_ = std::make_unique<TutorialGuide>(scene, [this](bool on) { setTouchable(nullptr, on); });
//   guide_->drawGuideLine(rules.tutorialStep());
//   guide_->drawXsprite();                    // a refused swipe
//   if (guide_->takeSecondWrongSwipe()) guide_->drawGuideLine(step);   // every frame
//   guide_->followControls(padShown);         // every frame
//
// Its nodes are the scene's children; the scene owns this object.
#pragma once

#include <functional>

#include "engine/InputDevice.h"
#include "engine/Node.h"

class TutorialGuide {
public:
    // The user value of the wrong-swipe mark; its removal counts a wrong swipe.
    static constexpr int kEffectWrongSwipe = 2;

    // setInput(false) as the hand or the mark appears, setInput(true) once
    // neither shows.
    TutorialGuide(lv::Node* scene, std::function<void(bool)> setInput);

    void drawGuideLine(int step);
    void drawXsprite();
    // A correct move starts the count again.
    void nextTutorialLevel() { wrongSwipes_ = 0; }
    // True, starting the count again, once two wrong swipes were made.
    bool takeSecondWrongSwipe();
    int getWrongSwipeCount() const { return wrongSwipes_; }
    // The game is over: the caption goes for good.
    void endControls();
    // Shows the caption anew when the player has taken up another device or
    // turned the arrow pad on or off.
    void followControls(bool padControl);
    // The caption, null once nothing is taught.
    lv::Node* getControlsCaption() const;
    // The caption hangs from under the header, over the maze's top row,
    // which level 1's route never takes (the bottom is the route's and the
    // arrow pad's).
    static constexpr float kCaptionTop = 648;
    static constexpr float kCaptionWidest = 460;

private:
    void showControls();
    // Ends the hand or the mark, and gives input back once neither shows.
    void endInputHold(lv::Node* node);

    lv::Node* scene_;
    std::function<void(bool)> setInput_;
    int wrongSwipes_ = 0;
    int step_ = -1;
    lv::InputDevice shownFor_ = lv::InputDevice::Keyboard;
    bool padControl_ = false;
};
