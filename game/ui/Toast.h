// A short message over whatever screen is running, in the game's panel:
// why a locked button does not open, what a gift gave. It shows for two
// seconds and fades; a new one takes the place of the one showing. It
// claims no touch and no key, so the next click goes where it is aimed.
//
//   Toast::show(StringUtil::Instance()->getText("LOCKED_TIME_ATTACK"));
//
// It stands over everything of the scene, popups too, near the bottom of
// the screen (its node is named "toast" for the screenshot reports).
#pragma once

#include <string>

#include "engine/Node.h"

class Toast {
public:
    static constexpr int kTag = 0x70A57;
    static constexpr int kZ = 10000;
    static constexpr float kSeconds = 2.0f;
    static constexpr float kY = 210;

    // Shows `text` on the running scene (nothing without one or with no
    // text). Returns the toast's node.
    static lv::Node* show(const std::string& text);
    // The text of the toast showing on the running scene, "" when none.
    static std::string showing();
};
