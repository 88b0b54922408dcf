// Pieces that the stock-menu screens (main menu, settings, side panel,
// review prompt, daily reward, help) build alike: the language folder of
// their localized pictures, the menu items of their three pressed looks,
// the dimmed backdrop and the panel of a popup, small buttons of words and
// the panels' ink, and the usage event.
//
//   auto* stage = MenuKit::grayItem(MenuKit::localized("mainmenu/%s/mainmenu_stage.png"),
//                                   [this](lv::MenuItem* i) { callback_menuBtn(i); });
//   auto* dim = MenuKit::backdrop([this](lv::MenuItem*) { close(); });
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Types.h"

namespace MenuKit {

// "kr" for the language code "ko", "jp" for "ja", the code itself for the
// game's other languages ("de", "zhs"), "en" for a code it does not have.
std::string languageFolder();
// The picture name with its "%s" replaced by the language folder.
std::string localized(const std::string& pattern);

// The picture as both looks; pressed, tinted grey.
lv::MenuItem* grayItem(const std::string& file, lv::MenuItem::Callback cb);
// Pressed: the same picture at opacity 220 and scale 0.95.
lv::MenuItem* fadeItem(const std::string& file, lv::MenuItem::Callback cb);
// Pressed: the same picture at the given opacity.
lv::MenuItem* opacityItem(const std::string& file, uint8_t pressedOpacity, lv::MenuItem::Callback cb);
// "white.png" tinted black at opacity 200, covering the screen (scaled by
// the background scale); it takes the touches outside the panel. cb may be
// empty.
lv::MenuItem* backdrop(lv::MenuItem::Callback cb);
// The popup panel "mainmenu/popup.png" stretched to `size`, as an item
// without action.
lv::MenuItem* panel(const lv::Size& size);

// A small button of words in the game's style: a wood key cap (green when
// `on`) of the given size with the text on it; pressed, tinted grey. The
// text shrinks to fit.
lv::MenuItem* pillItem(const std::string& text, const lv::Size& size, lv::MenuItem::Callback cb, bool on = false);
// A key cap showing a key's name, as the help screen draws the keys: the
// pill's wood look, as wide as its words need (at least square).
lv::Node* keyCap(const std::string& text, float height);
// Key caps side by side from x 0 of the row, each anchored at its left
// middle; the row (its content size the caps' own) is scaled down when it
// would reach past `room`.
lv::Node* keyCaps(const std::vector<std::string>& names, float height, float room);
// The tag of a pill's label in each of its looks.
constexpr int kPillTextTag = 0x7E47;
// Changes the words of a pillItem, in both looks.
void setPillText(lv::MenuItem* pill, const std::string& text);
// A label in the ink of the game's panels, shrunk to `widest` when longer.
lv::Label* inkLabel(const std::string& text, float size, float widest);

// Where a row of buttons stands once the hidden ones are left out, so the
// row closes up: the centres of `count` places `step` apart, centred on
// `middle`.
std::vector<float> spread(int count, float middle, float step);

// Request 67 with the three texts.
void usageEvent(const char* screen, const char* action, const char* what);

}  // namespace MenuKit
