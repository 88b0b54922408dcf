#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "engine/PropertyList.h"

namespace fs = std::filesystem;
using lv::PropertyList;

namespace {

class PropertyListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lv-plist-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().addSearchPath(dir_.string(), true);
    }
    void TearDown() override {
        lv::Files::instance().setSearchPaths(saved_);
        fs::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    fs::path dir_;
    std::vector<std::string> saved_;
};

TEST_F(PropertyListTest, ReadsEveryKindOfValue) {
    PropertyList p = PropertyList::load(LV_SERVICES_PLIST_SEED);
    ASSERT_TRUE(p.isDictionary());
    EXPECT_EQ(p.size(), 8u);
    EXPECT_EQ(p.stringFor("agree_content_0"), "First paragraph & more");
    EXPECT_EQ(p["count"].type(), PropertyList::Type::Integer);
    EXPECT_EQ(p.intFor("count"), -42);
    EXPECT_DOUBLE_EQ(p.realFor("ratio"), 500.0);
    EXPECT_TRUE(p.boolFor("on"));
    // The default passed is true, so false can only have come from the file.
    EXPECT_FALSE(p.boolFor("off", true));
    EXPECT_EQ(p["when"].type(), PropertyList::Type::Date);
    EXPECT_EQ(p.stringFor("when"), "2026-01-02T03:04:05Z");
    EXPECT_EQ(p["blob"].type(), PropertyList::Type::Data);
    // Data is handed out as its Base64 text, not as decoded bytes.
    EXPECT_EQ(p.stringFor("blob"), "AAECAwQ=");

    const PropertyList& list = p["list"];
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asString(), "a");
    EXPECT_EQ(list[1].intFor("x"), 1);
    EXPECT_TRUE(list[2].isArray());
    // An empty array is still an array and keeps its place in the list; it does not turn into
    // null.
    EXPECT_EQ(list[2].size(), 0u);
}

TEST_F(PropertyListTest, LookupsGiveTheirDefaults) {
    PropertyList p = PropertyList::parse(
        "<plist><dict>"
        "<key>s</key><string>text</string>"
        "<key>i</key><integer>7</integer>"
        "<key>r</key><real>2.9</real>"
        "<key>huge</key><real>1e300</real>"
        "<key>neg</key><real>-2.9</real>"
        "<key>zero</key><integer>0</integer>"
        "<key>d</key><dict><key>inner</key><string>x</string></dict>"
        "</dict></plist>");
    ASSERT_TRUE(p.isDictionary());

    EXPECT_EQ(p.stringFor("absent", "fallback"), "fallback");
    EXPECT_EQ(p.stringFor("i", "fallback"), "fallback");  // an integer is not text
    EXPECT_EQ(p.intFor("s", -1), -1);
    EXPECT_EQ(p.intFor("r"), 2);  // towards zero
    EXPECT_EQ(p.intFor("neg"), -2);
    EXPECT_EQ(p.intFor("huge", -1), -1);  // would overflow
    EXPECT_DOUBLE_EQ(p.realFor("i"), 7.0);
    EXPECT_TRUE(p.boolFor("i"));
    EXPECT_FALSE(p.boolFor("zero", true));
    EXPECT_TRUE(p.boolFor("s", true));

    // Look-ups through values of the wrong kind end in null, never a crash.
    EXPECT_EQ(p["d"].stringFor("inner"), "x");
    EXPECT_TRUE(p["d"]["absent"]["deeper"].isNull());
    EXPECT_TRUE(p["s"]["inner"].isNull());
    EXPECT_TRUE(p["s"][size_t{0}].isNull());
    EXPECT_TRUE(p[size_t{3}].isNull());
    EXPECT_TRUE(p["s"].entries().empty());
    EXPECT_TRUE(p.items().empty());
    EXPECT_FALSE(p.has("absent"));
    EXPECT_TRUE(p.has("d"));
}

TEST_F(PropertyListTest, KeepsTextAsWritten) {
    PropertyList p = PropertyList::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>spaces</key>\n  <string>  two  spaces\nand a new line </string>\n"
        "  <key>entities</key><string>&lt;b&gt; &amp; &#xD55C;</string>\n"
        "  <key>cdata</key><string><![CDATA[<not markup>]]></string>\n"
        "  <key>korean</key><string>\xEC\x9D\xB4\xEC\x9A\xA9\xEC\x95\xBD\xEA\xB4\x80</string>\n"
        "  <key>empty</key><string/>\n"
        "  <key>dup</key><integer>1</integer>\n"
        "  <!-- a comment between entries -->\n"
        "  <key>dup</key><integer>2</integer>\n"
        "  <key></key><string>empty key</string>\n"
        "</dict>\n</plist>\n");
    ASSERT_TRUE(p.isDictionary());
    EXPECT_EQ(p.stringFor("spaces"), "  two  spaces\nand a new line ");
    // The reference &#xD55C; is stored as UTF-8: D55C becomes the three bytes ED 95 9C.
    EXPECT_EQ(p.stringFor("entities"), "<b> & \xED\x95\x9C");
    EXPECT_EQ(p.stringFor("cdata"), "<not markup>");
    EXPECT_EQ(p.stringFor("korean"), "\xEC\x9D\xB4\xEC\x9A\xA9\xEC\x95\xBD\xEA\xB4\x80");
    EXPECT_EQ(p["empty"].type(), PropertyList::Type::String);
    // An empty string that is present beats the default; "x" would mean that the entry was taken
    // for missing.
    EXPECT_EQ(p.stringFor("empty", "x"), "");
    EXPECT_EQ(p.intFor("dup"), 2);  // the last of a repeated key wins
    EXPECT_EQ(p.stringFor(""), "empty key");
}

TEST_F(PropertyListTest, MalformedTextIsNullAndLoadsAsAnEmptyDictionary) {
    // The 1000 arrays are correctly closed, so this text can be refused for its depth alone.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<array>";
    for (int i = 0; i < 1000; ++i) deep += "</array>";
    // The integer of twenty nines is beyond 64 bits. The binary case gives its length, 12, because
    // a plain literal would end at the NUL inside it.
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"not XML", "just some words"},
        {"unclosed", "<plist><dict><key>a</key><string>b</string></plist>"},
        {"truncated", "<plist><dict><key>a</key><string>b</str"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
        {"text inside a dictionary", "<plist><dict>loose<key>a</key><true/></dict></plist>"},
        {"markup inside a string", "<plist><string>a<b/>c</string></plist>"},
        {"markup inside a key", "<plist><dict><key>a<b/></key><true/></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><float>1</float></dict></plist>"},
        {"two top values", "<plist><dict/><dict/></plist>"},
        {"no top value", "<plist></plist>"},
        {"integer with letters", "<plist><integer>12x</integer></plist>"},
        {"empty integer", "<plist><integer> </integer></plist>"},
        {"integer too large", "<plist><integer>99999999999999999999</integer></plist>"},
        {"real with letters", "<plist><real>1.5.2</real></plist>"},
        {"nesting too deep", "<plist>" + deep + "</plist>"},
        {"binary junk", std::string("bplist00\0\x01\x02\xff", 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(PropertyList::parse(c.xml).isNull());
        // Each case replaces the same bad.plist and loads it by its full path, so the file exists
        // and its content is what makes load() fall back to an empty dictionary.
        PropertyList loaded = PropertyList::load(write("bad.plist", c.xml));
        EXPECT_TRUE(loaded.isDictionary());
        EXPECT_EQ(loaded.size(), 0u);
    }
}

TEST_F(PropertyListTest, LoadWantsADictionary) {
    // A top value that is an array is valid for parse(); the same text in a file is turned down by
    // load() below.
    EXPECT_TRUE(PropertyList::parse("<plist><array><true/></array></plist>").isArray());
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"missing file", "agree/absent.xml"},
        {"empty name", ""},
        {"a folder", "agree"},
        {"top value an array", write("top-array.xml", "<plist><array><true/></array></plist>")},
        {"top value a string", write("top-string.xml", "<plist><string>x</string></plist>")},
    };
    // Has to exist before the loop: one case names this folder itself, another a file missing from
    // it.
    fs::create_directories(dir_ / "agree");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PropertyList p = PropertyList::load(c.name);
        EXPECT_TRUE(p.isDictionary());
        EXPECT_EQ(p.size(), 0u);
        EXPECT_EQ(p.stringFor("agree_content_0"), "");
    }
}

// The terms texts: numbered paragraphs read one by one, found through the
// search paths, with a bare dictionary top (no <plist> wrapper) accepted too.
TEST_F(PropertyListTest, NumberedParagraphsThroughTheSearchPaths) {
    for (bool wrapped : {true, false}) {
        SCOPED_TRACE(wrapped ? "in <plist>" : "bare <dict>");
        std::string xml = wrapped ? "<plist version=\"1.0\"><dict>" : "<dict>";
        for (int i = 0; i < 62; ++i) {
            if (i == 30) continue;  // one paragraph missing from the file
            xml += "<key>agree_content_" + std::to_string(i) + "</key><string>line " + std::to_string(i) + "</string>";
        }
        xml += wrapped ? "</dict></plist>" : "</dict>";
        write("agree/agree_k.xml", xml);

        PropertyList texts = PropertyList::load("agree/agree_k.xml");
        ASSERT_EQ(texts.size(), 61u);
        char key[32];
        for (int i = 0; i < 62; ++i) {
            std::snprintf(key, sizeof key, "agree_content_%d", i);
            EXPECT_EQ(texts.stringFor(key), i == 30 ? "" : "line " + std::to_string(i)) << key;
        }
    }
}

}  // namespace
