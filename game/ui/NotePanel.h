// A line of text on the game's cream panel, with an optional picture before
// it: what toasts, the daily gift's note and the result's waiting line are
// made of.
//
//   auto* note = NotePanel::create(GameText::get("REMATCH_WAITING"));
//   note->setPosition(240, 50);
//   addChild(note, 5);
//
// A text wider than `widest` (less the panel's margins) wraps; a short one
// gets a panel of its own size. The node's opacity cascades, so it fades as
// one. Its label is the node's child with the tag kTagText.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Node.h"

class NotePanel {
public:
    static constexpr float kPadding = 18;
    static constexpr int kTagText = 0x7E47;
    // The panel's ink, as the game's dialogs write.
    static constexpr lv::Color3B kInk{74, 46, 22};

    // The icon, if any, is scaled to the text's line height.
    static lv::Node* create(const std::string& text, float widest = 400, lv::Node* icon = nullptr);
    // The text of a note made here ("" for another node).
    static std::string textOf(const lv::Node* note);
};
