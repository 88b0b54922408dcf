// Which registered Button a touch presses, shared by SBLayer and SBPopup:
// the front-most visible button under the finger, its pressed look while
// the finger stays on it, its callback when the finger is lifted on it.
//
//   ButtonPress press(this, ButtonPress::Kind::Layer);
//   press.add(button);                 // after addChild(button)
//   press.began(touch->getLocation()); // in the owner's touch hooks
//
// Front to back: the higher integer global Z wins; on equal global Z the
// higher combined order (local Z, plus the parent's local Z x 10000); on a
// full tie the button registered first. A popup leaves out its own local Z
// of 100, so its buttons compare by their own local Z alone.
//
// The registered buttons are retained, and a button that has left the
// owner's subtree is dropped at the next touch, so a removed button is never
// touched again (nor kept alive for long).
#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "game/ui/Button.h"

class ButtonPress {
public:
    enum class Kind { Layer, Popup };
    // Popups stand at this local Z, which their buttons' order leaves out.
    static constexpr int kPopupLocalZ = 100;

    ButtonPress(lv::Node* owner, Kind kind) : owner_(owner), kind_(kind) {}

    void add(Button* button);
    // Locations in world coordinates.
    void began(const lv::Vec2& at);
    void moved(const lv::Vec2& at);
    void ended(const lv::Vec2& at);
    // Shows the pressed button released and forgets it.
    void cancel();

    Button* pressed() const { return pressed_.get(); }
    // The registered buttons still in the owner's subtree, in order.
    std::vector<Button*> buttons();
    // Whether `a` lies in front of `b` (strictly).
    bool inFront(const Button* a, const Button* b) const;

private:
    void prune();
    long combinedOrder(const Button* b) const;

    lv::Node* owner_;
    Kind kind_;
    std::vector<lv::RefPtr<Button>> buttons_;
    lv::RefPtr<Button> pressed_;
};
