#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/Files.h"
#include "tests/engine/gfx/GfxFixture.h"

using lv::BlendFunc;
using lv::TextStyle;
using lvtest::rectQuad;

namespace {

using TextTest = lvtest::GfxTest;

// The columns and rows that hold any ink of a text image drawn into a target
// of its own size.
struct Ink {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;  // pixels, rows from the top
    int width = 0, height = 0;
    bool any() const { return maxX >= 0; }
};

Ink inkOf(const lv::TextImage& img) {
    Ink ink;
    auto& r = lv::Renderer::instance();
    auto target = lvtest::adopt(lv::RenderTarget::create(int(img.size.width), int(img.size.height)));
    if (!target || !img.texture) return ink;
    target->clear({0, 0, 0, 0});
    r.pushTarget(target.get());
    // Copied as it is, so that the target holds the text's own pixels.
    r.drawQuad(img.texture.get(), rectQuad(0, 0, img.size.width, img.size.height), {lv::Blend::One, lv::Blend::Zero});
    r.popTarget();
    auto px = lvtest::readTarget(target.get());
    ink.width = px.width;
    ink.height = px.height;
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            const uint8_t* p = px.rgba.data() + (size_t(y) * px.width + x) * 4;
            if (p[3] > 128) {
                EXPECT_GT(p[0], 200);  // glyphs are white; colour comes from the tint
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

TEST_F(TextTest, EveryScriptRendersInk) {
    struct Case {
        const char* text;
        std::string font;
    } cases[] = {
        {"Level 7", ""}, {"이용약관에 동의합니다", ""},        {"ステージ クリア", ""}, {"漢字", ""}, {"ด่าน", ""},
        {"स्तर", ""},     {"Network error", "fonts/arial.ttf"},  // Arial's metric twin, through fontconfig
    };
    for (const Case& c : cases) {
        TextStyle style;
        style.font = c.font;
        style.size = 24;
        lv::TextImage img = lv::renderText(c.text, style);
        ASSERT_TRUE(img.texture) << c.text;
        EXPECT_GT(img.size.width, 10) << c.text;
        EXPECT_GT(img.size.height, 20) << c.text;
        EXPECT_LT(img.size.height, 48) << c.text;
        Ink ink = inkOf(img);
        EXPECT_TRUE(ink.any()) << c.text;
    }
}

TEST_F(TextTest, WrapsToTheBoxWidth) {
    TextStyle style;
    style.size = 20;
    style.box = {200, 0};
    lv::TextImage one = lv::renderText("Short", style);
    lv::TextImage many =
        lv::renderText("A long paragraph of terms that cannot possibly fit on one line of two hundred units.", style);
    EXPECT_EQ(one.size.width, 200);
    EXPECT_EQ(many.size.width, 200);
    EXPECT_GE(many.size.height, 3 * one.size.height);
    Ink ink = inkOf(many);
    EXPECT_LT(ink.maxX, 200);
}

TEST_F(TextTest, AlignsInsideTheBox) {
    using H = TextStyle::HAlign;
    using V = TextStyle::VAlign;
    struct Case {
        H h;
        V v;
    } cases[] = {{H::Left, V::Top}, {H::Center, V::Center}, {H::Right, V::Bottom}};
    for (const Case& c : cases) {
        TextStyle style;
        style.size = 24;
        style.box = {380, 200};
        style.hAlign = c.h;
        style.vAlign = c.v;
        lv::TextImage img = lv::renderText("OK", style);
        EXPECT_EQ(img.size, lv::Size(380, 200));
        Ink ink = inkOf(img);
        ASSERT_TRUE(ink.any());
        // The middle of the ink's bounds, not of the image: ink from column 170 to 210 gives 190,
        // half of the 380 box.
        float cx = (ink.minX + ink.maxX) / 2.f, cy = (ink.minY + ink.maxY) / 2.f;
        switch (c.h) {
        case H::Left: EXPECT_LT(ink.minX, 10); break;
        case H::Center: EXPECT_NEAR(cx, 190, 6); break;
        // Columns run from 0 to 379, so at most 13 may stay empty at the right edge.
        case H::Right: EXPECT_GT(ink.maxX, 365); break;
        }
        switch (c.v) {
        case V::Top: EXPECT_LT(ink.minY, 15); break;
        case V::Center: EXPECT_NEAR(cy, 100, 8); break;
        case V::Bottom: EXPECT_GT(ink.maxY, 180); break;
        }
    }
}

// Whatever the window's pixel scale, a text in a box is exactly the box in
// design units (popups lay out by it), and a text without one keeps its size.
TEST_F(TextTest, BoxesKeepTheirSizeOnAnyWindow) {
    TextStyle boxed;
    boxed.size = 24;
    boxed.box = {380, 200};
    TextStyle wrapped = boxed;
    wrapped.box = {454, 0};
    TextStyle free;
    free.size = 24;
    lv::TextImage plain = lv::renderText("Quit the game?", free);
    for (int windowW : {480, 500, 777, 960}) {
        // Multiplying before dividing keeps the 480:800 shape in whole numbers: 500 gives 833,
        // where 800 / 480 taken first would be 1.
        r.setViewport(windowW, windowW * 800 / 480, {480, 800});
        EXPECT_EQ(lv::renderText("Quit the game?", boxed).size, lv::Size(380, 200)) << windowW;
        EXPECT_EQ(lv::renderText("Quit the game?", wrapped).size.width, 454) << windowW;
        EXPECT_NEAR(lv::renderText("Quit the game?", free).size.width, plain.size.width, 2) << windowW;
    }
    r.setViewport(480, 800, {480, 800});
}

// With no box an empty string measures zero in both directions; with one, the box alone decides
// the size.
TEST_F(TextTest, EmptyTextKeepsTheBoxSize) {
    TextStyle style;
    EXPECT_EQ(lv::renderText("", style).size, lv::Size(0, 0));
    style.box = {100, 40};
    lv::TextImage img = lv::renderText("", style);
    EXPECT_EQ(img.size, lv::Size(100, 40));
}

}  // namespace

namespace {

TEST_F(TextTest, LargerWindowsGetSharperTextOfTheSameDesignSize) {
    TextStyle style;
    style.size = 24;
    lv::TextImage normal = lv::renderText("Level 7", style);
    // From here 960 / 480 makes two pixels per design unit. The normal image has to be rendered
    // before this call, and the target created after it.
    r.setViewport(960, 1600, {480, 800});
    lv::TextImage sharp = lv::renderText("Level 7", style);
    auto target = lvtest::adopt(lv::RenderTarget::create(100, 50));
    ASSERT_TRUE(sharp.texture && normal.texture && target);
    // Four pixels of tolerance here equal the two design units allowed below, since the scale is
    // 2.
    EXPECT_NEAR(sharp.texture->width(), 2 * normal.texture->width(), 4);
    EXPECT_NEAR(sharp.size.width, normal.size.width, 2);
    EXPECT_NEAR(sharp.size.height, normal.size.height, 2);
    // Render targets follow the same scale.
    EXPECT_EQ(target->texture()->width(), 200);
    EXPECT_EQ(target->size(), lv::Size(100, 50));
}

}  // namespace

namespace {

// A face without the script draws every letter as the same box: two
// different letters must give different pictures.
TEST_F(TextTest, ScriptsGetRealGlyphsNotBoxes) {
    const char* pairs[][2] = {{"한", "각"}, {"あ", "ス"}, {"漢", "字"}, {"ก", "ม"}, {"क", "स"}};
    for (auto& p : pairs) {
        TextStyle style;
        style.size = 32;
        // A shared fixed box gives both pictures the same dimensions, so their bytes can be
        // compared index by index.
        style.box = {64, 64};
        lv::TextImage a = lv::renderText(p[0], style), b = lv::renderText(p[1], style);
        ASSERT_TRUE(a.texture && b.texture) << p[0];
        std::vector<uint8_t> pa, pb;
        int w, h;
        auto draw = [&](const lv::TextImage& img, std::vector<uint8_t>& out) {
            auto t = lvtest::adopt(lv::RenderTarget::create(64, 64));
            t->clear({0, 0, 0, 0});
            r.pushTarget(t.get());
            r.drawQuad(img.texture.get(), rectQuad(0, 0, 64, 64), {lv::Blend::One, lv::Blend::Zero});
            r.popTarget();
            t->readPixels(out, w, h);
        };
        draw(a, pa);
        draw(b, pb);
        int differ = 0;
        // Starts at 3 and steps by 4 to visit alpha only. Each comparison adds 0 or 1: 255 against
        // 0 counts, 200 against 90 does not. More than 40 of the 64 * 64 pixels must differ.
        for (size_t i = 3; i < pa.size(); i += 4) differ += std::abs(int(pa[i]) - int(pb[i])) > 128;
        EXPECT_GT(differ, 40) << p[0] << " and " << p[1] << " look alike";
    }
}

}  // namespace

namespace {

// A font named by file is the file the search paths find now: two resource
// folders that ship different faces under the same name draw differently.
TEST_F(TextTest, FontFilesAreTheOnesTheSearchPathsFind) {
    namespace fs = std::filesystem;
    // The process id keeps runs that happen at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("lv-fonts-" + std::to_string(::getpid()));
    const char* faces[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(root / std::to_string(i) / "fonts");
        // Both faces get the same relative name, so only the search path can tell them apart.
        // copy_file throws if the source face is not installed.
        fs::copy_file(faces[i], root / std::to_string(i) / "fonts/arial.ttf");
    }
    auto& files = lv::Files::instance();
    std::vector<std::string> saved = files.searchPaths();
    // Eight repeats magnify the difference between letters: one unit per letter becomes eight in
    // the total.
    auto widths = [](float& narrow, float& wide) {
        TextStyle style;
        style.font = "fonts/arial.ttf";
        style.size = 24;
        narrow = lv::renderText("iiiiiiii", style).size.width;
        wide = lv::renderText("MMMMMMMM", style).size.width;
    };
    float narrow = 0, wide = 0;
    files.setSearchPaths({(root / "0").string()});
    widths(narrow, wide);
    EXPECT_GT(narrow, 0);
    EXPECT_NEAR(narrow, wide, 1) << "the monospaced face was not used";
    // Same name, size and strings as before, so a font cached by its name alone would still return
    // the equal widths of the first folder.
    files.setSearchPaths({(root / "1").string()});
    widths(narrow, wide);
    // If the wide string measures 160, the narrow one must stay below 96.
    EXPECT_LT(narrow, 0.6f * wide) << "the proportional face was not used";
    // The search paths belong to a shared instance, so they are put back before the folders they
    // point to are deleted.
    files.setSearchPaths(saved);
    fs::remove_all(root);
}

}  // namespace

namespace {

// The lines of a shaped text: their widths in design units and where each
// starts in the text.
struct Lines {
    std::vector<float> widths;
    std::vector<int> starts;
};
Lines linesOf(const lv::ShapedText& t, const std::string& text) {
    Lines out;
    out.widths.assign(size_t(std::max(t.lines, 0)), 0.f);
    out.starts.assign(size_t(std::max(t.lines, 0)), int(text.size()));
    for (const lv::ShapedRun& run : t.runs) {
        if (run.line >= t.lines) continue;
        for (const lv::ShapedGlyph& g : run.glyphs) {
            out.widths[size_t(run.line)] += g.advance;
            out.starts[size_t(run.line)] = std::min(out.starts[size_t(run.line)], g.cluster);
        }
    }
    return out;
}

// Wrapped greedily, these left a paragraph's last line with one word or
// two characters: a popup's question read "...帮助很" over "大！" alone.
TEST_F(TextTest, NoLastLineHoldsAWordAlone) {
    struct Case {
        const char* language;
        std::string text;
        TextStyle::HAlign align;
        float width;
    } cases[] = {
        {"zh-cn", "喜欢 Lumivale 吗？请花一点时间为它评分。你的评价对我们帮助很大！", TextStyle::HAlign::Center, 380},
        {"ja", "ステージは順番に解放されます。次はステージ12をクリアしましょう。", TextStyle::HAlign::Left, 380},
        {"en", "A friend has invited you to a race. Join now?", TextStyle::HAlign::Right, 380},
        // Two paragraphs: the first one's last line is the short one.
        {"zh-cn", "和这个网络中的人比赛，或开一场比赛让别人加入。\n正在这个网络中寻找比赛…", TextStyle::HAlign::Center,
         330},
    };
    for (const Case& c : cases) {
        lv::setTextLanguage(c.language);
        TextStyle style;
        style.size = c.width == 380 ? 24 : 16;
        style.box = {c.width, 200};
        style.hAlign = c.align;
        style.vAlign = TextStyle::VAlign::Center;
        lv::ShapedText shaped = lv::shapeText(c.text, style);
        Lines lines = linesOf(shaped, c.text);
        ASSERT_GE(lines.widths.size(), 2u) << c.text;
        const float widest = *std::max_element(lines.widths.begin(), lines.widths.end());
        EXPECT_LE(widest, c.width) << c.text;
        auto startsParagraph = [&](size_t i) {
            return i >= lines.starts.size() || lines.starts[i] == 0 || c.text[size_t(lines.starts[i]) - 1] == '\n';
        };
        for (size_t i = 1; i < lines.widths.size(); ++i)
            if (startsParagraph(i + 1) && !startsParagraph(i))
                EXPECT_GE(lines.widths[i], 0.4f * widest) << c.text << ": line " << i;
        // The narrower lines stay where the alignment puts them in the box.
        Ink ink = inkOf(lv::renderText(c.text, style));
        ASSERT_TRUE(ink.any()) << c.text;
        switch (c.align) {
        case TextStyle::HAlign::Left: EXPECT_LT(ink.minX, 10) << c.text; break;
        case TextStyle::HAlign::Center: EXPECT_NEAR((ink.minX + ink.maxX) / 2.f, c.width / 2, 8) << c.text; break;
        case TextStyle::HAlign::Right: EXPECT_GT(ink.maxX, c.width - 15) << c.text; break;
        }
    }
    lv::setTextLanguage("en");
}

}  // namespace

namespace {

// Korean breaks between words; the rules Pango follows alone would also
// break inside one ("번" over "개로").
TEST_F(TextTest, KoreanLinesBreakBetweenWords) {
    lv::setTextLanguage("ko");
    const std::string text = "다크 모드에서는 전구와 번개로 미로를 비춰 보세요. 이 기기의 데이터를 사용합니다.";
    for (float width : {150.f, 200.f, 260.f}) {
        TextStyle style;
        style.size = 24;
        style.box = {width, 0};
        lv::ShapedText shaped = lv::shapeText(text, style);
        EXPECT_GE(shaped.lines, 2) << width;
        const std::vector<int> lineStart = linesOf(shaped, text).starts;
        for (size_t line = 1; line < lineStart.size(); ++line) {
            const int at = lineStart[line];
            ASSERT_GT(at, 0);
            EXPECT_EQ(text[size_t(at) - 1], ' ')
                << width << ": line " << line << " starts inside a word: " << text.substr(size_t(at));
        }
    }
    lv::setTextLanguage("en");
}

}  // namespace
