// Every text the game ships, in every language, is drawn with real glyphs,
// shaped where its script needs shaping and set in the face its language
// calls for.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/Text.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/StringUtil.h"

namespace {

std::vector<std::pair<std::string, std::string>> entries(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    return StringUtil::parse(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

lv::ShapedText shape(const std::string& text, const char* language, float width = 0) {
    lv::setTextLanguage(language);
    lv::TextStyle style;
    style.size = 24;
    style.box = {width, 0};
    return lv::shapeText(text, style);
}

int codepoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The popups' sentences and the pictures' words of each language, with the
// script its own letters are in.
TEST(LocalizedGlyphs, EveryTextOfEveryLanguageHasAGlyphForEachCharacter) {
    const struct {
        const char* code;
        const char* script;
    } languages[] = {{"en", "Latn"}, {"ko", "Hang"}, {"ja", "Kana"},  {"de", "Latn"}, {"es", "Latn"}, {"fr", "Latn"},
                     {"hi", "Deva"}, {"in", "Latn"}, {"it", "Latn"},  {"pt", "Latn"}, {"ru", "Cyrl"}, {"th", "Thai"},
                     {"tr", "Latn"}, {"vi", "Latn"}, {"zhs", "Hani"}, {"zht", "Hani"}};
    ASSERT_EQ(std::size(languages), GameLanguage::all().size());
    for (const auto& l : languages) {
        int texts = 0;
        bool ownScript = false;
        for (const std::string& file : {std::string(LV_TEXT_SOURCE_DIR) + "/" + l.code + ".txt",
                                        std::string(LV_TEXT_SOURCE_DIR) + "/pictures/" + l.code + ".txt"}) {
            for (const auto& [key, text] : entries(file)) {
                ++texts;
                lv::ShapedText shaped = shape(text, GameLanguage::of(l.code).textLanguage, 380);
                EXPECT_EQ(shaped.missingGlyphs(), 0) << l.code << " " << key << ": " << text;
                for (const lv::ShapedRun& run : shaped.runs) ownScript |= run.script == l.script;
            }
        }
        EXPECT_GT(texts, 60) << l.code;
        EXPECT_TRUE(ownScript) << l.code << " shows no " << l.script << " text";
    }
    lv::setTextLanguage("en");
}

TEST(LocalizedGlyphs, ScriptsThatJoinLettersAreShapedIntoClusters) {
    // A Devanagari conjunct: क्य is one cluster drawn with fewer glyphs than
    // its letters, no visible virama.
    lv::ShapedText kya = shape("क्या", "hi");
    ASSERT_EQ(kya.runs.size(), 1u);
    EXPECT_EQ(kya.runs[0].script, "Deva");
    EXPECT_LT(kya.runs[0].glyphs.size(), size_t(codepoints("क्या")));
    EXPECT_EQ(kya.missingGlyphs(), 0);

    // A Thai consonant with its vowel and tone mark stacked above it: the
    // marks take no room of their own.
    lv::ShapedText thi = shape("ที่", "th");
    ASSERT_EQ(thi.runs.size(), 1u);
    const auto& glyphs = thi.runs[0].glyphs;
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_GT(glyphs[0].advance, 5);
    EXPECT_EQ(glyphs[1].advance, 0);
    EXPECT_EQ(glyphs[2].advance, 0);

    // Latin letters and punctuation inside Thai come from a face that has
    // them.
    lv::ShapedText mixed = shape("คุณต้องการออกจาก Lumivale หรือไม่?", "th");
    EXPECT_EQ(mixed.missingGlyphs(), 0);
    std::set<std::string> scripts;
    for (const auto& run : mixed.runs) scripts.insert(run.script);
    EXPECT_EQ(scripts, (std::set<std::string>{"Thai", "Latn"}));
}

// One Han character has four forms; the language says which face draws it.
TEST(LocalizedGlyphs, HanIsDrawnInTheFaceOfTheLanguage) {
    const struct {
        const char* code;
        const char* face;
    } cases[] = {{"zhs", "Noto Sans CJK SC"},
                 {"zht", "Noto Sans CJK TC"},
                 {"ja", "Noto Sans CJK JP"},
                 {"ko", "Noto Sans CJK KR"}};
    for (const auto& c : cases) {
        lv::ShapedText shaped = shape("直", GameLanguage::of(c.code).textLanguage);
        ASSERT_EQ(shaped.runs.size(), 1u) << c.code;
        EXPECT_EQ(shaped.runs[0].face, c.face) << c.code;
    }
    lv::setTextLanguage("en");
}

// Thai has no spaces between words: a line may only break where a word ends.
TEST(LocalizedGlyphs, ThaiBreaksBetweenWords) {
    const std::string text = "เริ่มเขาวงกตนี้ใหม่ตั้งแต่ต้นหรือไม่";
    std::set<int> wordStarts;
    int at = 0;
    // The words as a Thai dictionary splits them (เขาวงกต, "maze", is เขา + วงกต).
    for (const char* word : {"เริ่ม", "เขา", "วงกต", "นี้", "ใหม่", "ตั้งแต่", "ต้น", "หรือ", "ไม่"}) {
        wordStarts.insert(at);
        at += int(std::string(word).size());
    }
    ASSERT_EQ(at, int(text.size()));
    lv::ShapedText shaped = shape(text, "th", 90);
    EXPECT_GE(shaped.lines, 3);
    int line = -1;
    for (const auto& run : shaped.runs) {
        if (run.line == line) continue;
        line = run.line;
        EXPECT_TRUE(wordStarts.count(run.start)) << "line " << line << " starts inside a word at byte " << run.start;
    }
    lv::setTextLanguage("en");
}

}  // namespace
