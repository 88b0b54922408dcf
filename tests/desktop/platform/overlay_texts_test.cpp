// Every language file carries every text the overlay shows, with the same
// places for its values as the English one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "game/ui/StringUtil.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> overlayTexts(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> out;
    for (auto& [key, text] : StringUtil::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        if (key.rfind("OV_", 0) == 0) out[key] = text;
    return out;
}

std::multiset<std::string> places(const std::string& text) {
    static const std::regex place("\\{[a-z]+\\}");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

TEST(OverlayTexts, EveryLanguageHasEveryTextWithItsPlaces) {
    const fs::path folder = fs::path(LUMIVALE_TEST_SOURCE_DIR) / "assets" / "text";
    const auto english = overlayTexts(folder / "en.txt");
    ASSERT_GT(english.size(), 60u);
    int languages = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt" || entry.path().filename() == "en.txt") continue;
        ++languages;
        SCOPED_TRACE(entry.path().filename().string());
        const auto texts = overlayTexts(entry.path());
        for (const auto& [key, text] : english) {
            auto it = texts.find(key);
            ASSERT_NE(it, texts.end()) << key;
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(places(it->second), places(text)) << key;
        }
        EXPECT_EQ(texts.size(), english.size());
    }
    EXPECT_EQ(languages, 15);
}

}  // namespace
