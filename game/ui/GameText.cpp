#include "game/ui/GameText.h"

#include "game/ui/StringUtil.h"

namespace GameText {

std::string get(const char* key) {
    const char* text = key ? StringUtil::Instance()->getText(key) : nullptr;
    return text ? text : kMissing;
}

std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& places) {
    for (const auto& [name, value] : places) {
        const std::string place = "{" + name + "}";
        // Left to right, never into what was filled in.
        for (size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + value.size()))
            text.replace(at, place.size(), value);
    }
    return text;
}

std::string format(const char* key, const std::vector<std::pair<std::string, std::string>>& places) {
    return fill(get(key), places);
}

}  // namespace GameText
