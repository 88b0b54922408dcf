// Lettering in the look of the game's art, for words that cannot be baked
// into a picture (the player's name, texts of the player's language): a
// light fill inside the dark-brown ink outline, with a soft shadow below.
//
//   lv::Node* name = OutlinedText::create("Mina", 30, {255, 210, 63}, 170);
//   name->setPosition(345, 685);            // anchored at its centre
//   panel->addChild(name);
//
// One text texture drawn a dozen times round for the ink and twice for the
// fill (the art's letters are bold), so it costs one batch. A text wider
// than maxWidth (0: any width) is scaled down to fit. outline false gives the
// plain bold letters in `fill`, for small print on a light plate.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Types.h"

namespace OutlinedText {

constexpr lv::Color3B kInk{74, 46, 16};

lv::Node* create(const std::string& utf8, float size, lv::Color3B fill, float maxWidth = 0, bool outline = true);

}  // namespace OutlinedText
