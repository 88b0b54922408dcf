// TutorialGuide: the hand that shows level 1's next swipe and the mark that
// refuses a wrong one. Input is off while either shows; two wrong swipes
// bring the hand back.
//
//   guide_ = std::make_unique<TutorialGuide>(scene, [this](bool on) { setTouchable(nullptr, on); });
//   guide_->drawGuideLine(rules.tutorialStep());
//   guide_->drawXsprite();                    // a refused swipe
//   if (guide_->takeSecondWrongSwipe()) guide_->drawGuideLine(step);   // every frame
//
// Its nodes are the scene's children; the scene owns this object.
#pragma once

#include <functional>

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

private:
    // Ends the hand or the mark, and gives input back once neither shows.
    void endInputHold(lv::Node* node);

    lv::Node* scene_;
    std::function<void(bool)> setInput_;
    int wrongSwipes_ = 0;
};
