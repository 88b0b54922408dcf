#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Files.h"
#include "game/ui/StringUtil.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The length is passed along with the bytes, so a NUL inside them reaches the parser instead of
// ending the input here.
Entries parse(const std::string& bytes) {
    return StringUtil::parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The file is a std::string because some cases hold a NUL; the name is printed when a case fails.
struct ParseCase {
    const char* name;
    std::string file;
    Entries expected;
};

TEST(StringUtilParse, FileCases) {
    using namespace std::string_literals;
    const ParseCase cases[] = {
        {"three entries, last one empty", "[A] one [B]two\n[C]", {{"A", "one"}, {"B", "two"}, {"C", ""}}},
        {"key and text trimmed", "[ KEY ]  text  \r\n", {{"KEY", "text"}}},
        {"inner line breaks kept",
         "[T]line one\nline two\n\nline three\n\n",
         {{"T", "line one\nline two\n\nline three"}}},
        {"bytes before the first bracket ignored", "junk ] here [K]v", {{"K", "v"}}},
        {"an unclosed bracket ends the file", "[K]v [unclosed", {{"K", "v"}}},
        {"a closing bracket inside a text", "[K]a]b", {{"K", "a]b"}}},
        {"NUL ends the data", "[K]v\0[L]w"s, {{"K", "v"}}},
        {"NUL inside a key ends it without its bracket", "[K\0]v"s, {}},
        {"0xFD ends the data",
         "[K]ab\xFD"
         "c[L]w",
         {{"K", "ab"}}},
        {"no bracketed key", "plain text only\n", {}},
        {"empty file", "", {}},
        {"empty key", "[]x", {{"", "x"}}},
        {"duplicates kept in order", "[K]a[K]b", {{"K", "a"}, {"K", "b"}}},
        {"every ASCII space byte trimmed", "[K]\t\v\f\r\n x \t\v\f\r\n", {{"K", "x"}}},
        {"stray 0x85 and 0xA0 bytes count as space", "[K]\x85\xA0x\xA0\x85", {{"K", "x"}}},
        {"no-break and next-line spaces trimmed whole", "[K]\xC2\xA0x\xC2\x85", {{"K", "x"}}},
        // E3 83 A0 is one character ending in the byte 0xA0; E2 80 85 one
        // ending in 0x85: neither loses its last byte.
        {"a character ending in 0xA0 is kept", "[K]\xE3\x83\xA0", {{"K", "\xE3\x83\xA0"}}},
        {"a character ending in 0x85 is kept", "[K] x\xE2\x80\x85 ", {{"K", "x\xE2\x80\x85"}}},
        {"a two-byte character ending in 0xA0 is kept", "[K]voil\xC3\xA0 ", {{"K", "voil\xC3\xA0"}}},
        {"a two-byte character ending in 0x85 is kept", "[K]\xC3\x85\n", {{"K", "\xC3\x85"}}},
        {"a stray 0xA0 after a whole character is space", "[K]\xE6\x97\xA5\xA0", {{"K", "\xE6\x97\xA5"}}},
        {"a stray 0x85 after a stray continuation byte is space", "[K]x\x80\x85", {{"K", "x\x80"}}},
        {"a stray 0xA0 after a character ending in 0xA0", "[K]\xE3\x83\xA0\xA0", {{"K", "\xE3\x83\xA0"}}},
        {"a stray 0x85 after a next-line space", "[K]x\xC2\x85\x85", {{"K", "x"}}},
        {"a run of mixed spaces", "[K]x \xC2\xA0\t\xA0", {{"K", "x"}}},
        {"0xFD before the first bracket", "\xFD[K]v", {}},
        {"UTF-8 texts pass through",
         "[QUIT_GAME] Spiel beenden?\n[RETRY]\xEB\x8B\xA4\xEC\x8B\x9C?\n",
         {{"QUIT_GAME", "Spiel beenden?"}, {"RETRY", "\xEB\x8B\xA4\xEC\x8B\x9C?"}}},
    };
    for (const ParseCase& c : cases) EXPECT_EQ(parse(c.file), c.expected) << c.name;
}

// The key of 150 bytes and the text of 1500 are both past their room; each must be cut to it, with
// the entry still kept.
TEST(StringUtilParse, KeysAndTextsKeepAtMostTheirRoom) {
    std::string longKey(150, 'k');
    std::string longText(1500, 't');
    Entries e = parse("[" + longKey + "]" + longText);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].first, std::string(StringUtil::kKeyRoom, 'k'));
    EXPECT_EQ(e[0].second, std::string(StringUtil::kTextRoom, 't'));

    // 600 two-byte characters: the cut falls before the character that would
    // not fit whole, never inside one.
    std::string umlauts;
    for (int i = 0; i < 600; ++i) umlauts += "\xC3\xA4";
    e = parse("[K]" + umlauts);
    ASSERT_EQ(e.size(), 1u);
    // The room is 999 bytes: 499 characters fill 998, and the 500th would end at byte 1000, so one
    // byte stays unused.
    EXPECT_EQ(e[0].second.size(), 998u);
    EXPECT_EQ(e[0].second, umlauts.substr(0, 998));
}

TEST(StringUtilParse, RoomBoundaries) {
    const struct {
        const char* name;
        std::string key, text;
        std::string expectedKey, expectedText;
    } cases[] = {
        {"key of 99 bytes kept", std::string(99, 'k'), "t", std::string(99, 'k'), "t"},
        {"key of 100 bytes cut", std::string(100, 'k'), "t", std::string(99, 'k'), "t"},
        {"text of 999 bytes kept", "K", std::string(999, 't'), "K", std::string(999, 't')},
        {"text of 1000 bytes cut", "K", std::string(1000, 't'), "K", std::string(999, 't')},
        // The cut comes first, then the trim of what is left.
        {"text cut inside trailing space", "K", std::string(995, 't') + std::string(10, ' ') + "end", "K",
         std::string(995, 't')},
        {"key of spaces past its room", std::string(120, ' ') + "X", "t", "", "t"},
        // Bytes that belong to no character have nothing to split.
        {"stray continuation bytes fill the text's room", "K", std::string(1500, '\x80'), "K",
         std::string(999, '\x80')},
        {"stray continuation bytes fill the key's room", std::string(150, '\xBF'), "t", std::string(99, '\xBF'), "t"},
    };
    for (const auto& c : cases) {
        Entries e = parse("[" + c.key + "]" + c.text);
        ASSERT_EQ(e.size(), 1u) << c.name;
        EXPECT_EQ(e[0].first, c.expectedKey) << c.name;
        EXPECT_EQ(e[0].second, c.expectedText) << c.name;
    }
}

TEST(StringUtilParse, TrimLeavesInnerSpaceAndEmptiesAllSpace) {
    // Trimming changes the string in place; the two spaces between the letters are not at an end
    // and stay.
    std::string s = "  a  b  ";
    StringUtil::utf8_trim(s);
    EXPECT_EQ(s, "a  b");
    s = " \t\r\n ";
    StringUtil::utf8_trim(s);
    EXPECT_EQ(s, "");
    s = "";
    StringUtil::utf8_trim(s);
    EXPECT_EQ(s, "");
}

class StringUtilLoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lv-texts-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().setSearchPaths({dir_.string() + "/"});
    }
    void TearDown() override {
        lv::Files::instance().setSearchPaths(saved_);
        fs::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    static std::string text(const char* key) {
        const char* t = StringUtil::Instance()->getText(key);
        return t ? t : "<none>";
    }

    fs::path dir_;
    std::vector<std::string> saved_;
};

TEST_F(StringUtilLoad, MissingLanguageFallsBackToEnglish) {
    write("en.txt", "[FALLBACK_Q] Quit?\n");
    // No pl.txt was written, so the text can only have come from en.txt.
    StringUtil::Instance()->loadTxt("pl");
    EXPECT_EQ(text("FALLBACK_Q"), "Quit?");
    EXPECT_EQ(StringUtil::Instance()->getText("FALLBACK_UNKNOWN"), nullptr);
}

TEST_F(StringUtilLoad, LaterFilesAndLaterKeysReplaceEarlierTexts) {
    write("en.txt", "[REPL_A] one [REPL_B] two [REPL_A] three");
    write("de.txt", "[REPL_B] zwei");
    StringUtil::Instance()->loadTxt("en");
    // REPL_A stands twice in en.txt, and the later text wins.
    EXPECT_EQ(text("REPL_A"), "three");
    StringUtil::Instance()->loadTxt("de");
    EXPECT_EQ(text("REPL_B"), "zwei");
    // Keys the new file lacks keep their texts.
    EXPECT_EQ(text("REPL_A"), "three");
}

TEST_F(StringUtilLoad, NoFileAtAllLeavesTheTable) {
    write("en.txt", "[KEEP_K] kept");
    StringUtil::Instance()->loadTxt("en");
    // With en.txt gone as well, neither the language asked for nor the English fallback can be
    // read.
    fs::remove(dir_ / "en.txt");
    StringUtil::Instance()->loadTxt("xx");
    EXPECT_EQ(text("KEEP_K"), "kept");
}

TEST_F(StringUtilLoad, ACodeThatIsNoPlainNameReadsEnglish) {
    fs::create_directories(dir_ / "sub");
    // The file really exists below the search path, so getting "english" shows that the code with
    // a slash was turned down, not that its file was missing.
    write("sub/evil.txt", "[PATH_K] outside");
    write("en.txt", "[PATH_K] english");
    StringUtil::Instance()->loadTxt("sub/evil");
    EXPECT_EQ(text("PATH_K"), "english");
    StringUtil::Instance()->loadTxt(nullptr);
    EXPECT_EQ(text("PATH_K"), "english");
}

// The shipped text files, read as the game reads them.
TEST(StringUtilShippedTexts, EveryLanguageHasEveryKeyTheGameAsksFor) {
    const char* codes[] = {"en", "ko", "ja", "de", "es", "fr", "hi",  "in",
                           "it", "pt", "ru", "th", "tr", "vi", "zhs", "zht"};
    const char* keys[] = {"QUIT_GAME", "RETRY", "QUIT_APPLICATION", "INVITED_FRIEND", "REVIEW_RECOMMAND"};
    for (const char* code : codes) {
        std::ifstream in(std::string(LV_TEXT_SOURCE_DIR) + "/" + code + ".txt", std::ios::binary);
        ASSERT_TRUE(in) << code;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<std::string, std::string> table;
        for (auto& [key, text] : parse(bytes)) table[key] = text;
        for (const char* key : keys) {
            ASSERT_TRUE(table.count(key)) << code << " " << key;
            EXPECT_FALSE(table[key].empty()) << code << " " << key;
        }
    }
}

}  // namespace
