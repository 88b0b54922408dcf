// The pieces the overlay's pages are drawn with, in the game's own look:
// lettering in a light fill with the dark-brown ink outline, the cream
// popup panel, wooden (or green, orange...) buttons that stretch to their
// word, flat row plates and progress bars. Texts come from the game's
// language files by key.
//
//   auto* title = OverlayKit::text(OverlayKit::tr("OV_ACHIEVEMENTS"), 30, OverlayKit::kGold, 380);
//   title->setPosition(240, 740);
//   auto* panel = OverlayKit::panel({440, 680});
//   auto* ok = OverlayKit::button(OverlayKit::tr("OV_DONE"), "green", 200);
//   std::string line = OverlayKit::fill(OverlayKit::tr("OV_PROGRESS_STARS"), {{"n", "12"}, {"total", "30"}});
//
// Every node anchors at its centre. Nodes are plain engine nodes: they are
// made only while a drawing context exists (the overlay builds its pages
// when it draws).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "engine/Types.h"

namespace OverlayKit {

// The palette of the game's art.
constexpr lv::Color3B kInk{74, 46, 16};
constexpr lv::Color3B kCream{255, 244, 214};
constexpr lv::Color3B kGold{255, 210, 63};
constexpr lv::Color3B kOrange{255, 122, 33};
constexpr lv::Color3B kCyan{33, 184, 255};
constexpr lv::Color3B kLilac{201, 196, 255};
constexpr lv::Color3B kBrown{167, 103, 42};
constexpr lv::Color3B kRed{232, 72, 58};
constexpr lv::Color3B kGreen{79, 138, 42};

// The localized text of a key from the game's language files; "" when no
// loaded file has it.
std::string tr(const char* key);
// The text with its named places ("{n}", "{name}") filled in; a place not
// given stays as written, and a translated text is data, never a format.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& places);

// Outlined lettering: `colour` inside the ink outline; `outline` false draws
// the plain letters in `colour` (small print on a light plate). A text wider
// than maxWidth (0: any width) is scaled down to fit.
lv::Node* text(const std::string& utf8, float size, lv::Color3B colour = kCream, float maxWidth = 0,
               bool outline = true);
// Text wrapped in a box of `width`, centred, plain letters.
lv::Node* paragraph(const std::string& utf8, float size, lv::Color3B colour, float width);

// The game's popup panel stretched to `size`.
lv::Node* panel(const lv::Size& size);
// A flat row plate ("platform/row.png", or the highlighted "row_me").
lv::Node* plate(const lv::Size& size, bool highlighted = false);
// A button body of the scheme ("wood", "green", "orange", "cyan", "red",
// "gold", "grey") `width` wide and 64 high, with its word.
lv::Node* button(const std::string& word, const std::string& scheme, float width, float textSize = 24);
// A bar `width` wide, filled to `fraction` (0 .. 1).
lv::Node* progressBar(float width, float fraction);

}  // namespace OverlayKit
