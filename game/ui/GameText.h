// The game's localized texts as the screens use them: a text of the text
// table by key, "Load fail" when the table has none (as every missing text
// shows), with named places filled in.
//
//   Toast::show(GameText::get("LOCKED_TIME_ATTACK"));
//   label->setString(GameText::format("GIFT_RECEIVED", {{"n", "4"}}));   // "... {n} ..."
//
// Places are written {name} in the text files; a place the caller does not
// fill stays as it is written, and nothing in a text is ever read as a
// format of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace GameText {

constexpr const char* kMissing = "Load fail";

std::string get(const char* key);
std::string format(const char* key, const std::vector<std::pair<std::string, std::string>>& places);
// Fills the places of a text already at hand.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& places);

}  // namespace GameText
