// Text drawn into a texture, for labels: white glyphs on transparent, laid
// out in a box and tinted by the quad that shows them.
//
//   lv::setTextLanguage("zh-cn");           // the player's language, once it is known
//   lv::TextStyle style;
//   style.size = 24;
//   style.box = {300, 0};                  // wrap at 300 design units
//   lv::TextImage image = lv::renderText("Stage 7", style);
//   // image.texture, image.size (design units)
//
// Every text goes through Pango: it is split into runs by script and by what
// each face covers, every run is shaped with HarfBuzz (conjuncts, marks,
// ligatures), faces that lack a character fall back to one that has it
// (fontconfig), and lines break where the language allows (between Thai
// words, never inside a cluster). A word longer than the box's width breaks
// between characters rather than running past the box. A text of a few lines
// whose last line would hold little more than a word (or a character or two
// of Chinese or Japanese) is broken into lines of about one length instead.
//
// Faces come from fontconfig for the text language: the system font is
// fontconfig's sans-serif face for it, then whatever covers the rest, so Han
// characters are drawn with the simplified Chinese, traditional Chinese,
// Japanese or Korean face as the language says. A font name ending in .ttf, .otf or .ttc is a file found
// through the resource search paths; when no such file is there, its base
// name is the family to ask fontconfig for ("fonts/arial.ttf" gives Arial's
// metric twin). Any other name is a family.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace lv {

struct TextStyle {
    std::string font;  // "" = the system font
    float size = 20;   // design units
    Size box;          // 0 x 0: as large as the text; width only: wrap
    enum class HAlign { Left, Center, Right } hAlign = HAlign::Left;
    enum class VAlign { Top, Center, Bottom } vAlign = VAlign::Top;
};
struct TextImage {
    RefPtr<Texture> texture;  // white glyphs on transparent; tint by vertex colour
    Size size;                // content size in design units
};

// Rasterised at the renderer's content scale (the window's pixels per
// design unit), so that text is sharp in a large window.
TextImage renderText(const std::string& utf8, const TextStyle& style);
// Rasterised at `pixelsPerUnit`; the design size does not depend on it
// (beyond rounding to whole pixels).
TextImage renderText(const std::string& utf8, const TextStyle& style, float pixelsPerUnit);

// The language of the texts on screen, as a language tag ("en", "ko", "ja",
// "zh-cn", "zh-tw", "th", ...). It picks faces among those that cover a
// character; "en" until set.
void setTextLanguage(const std::string& tag);
const std::string& textLanguage();

// How a text is shaped and laid out, at one pixel per design unit: the
// runs in logical order, each in one face and one script.
struct ShapedGlyph {
    uint32_t glyph = 0;  // glyph index in the face
    int cluster = 0;     // byte offset in the text of the cluster it belongs to
    float advance = 0;   // design units
    float xOffset = 0, yOffset = 0;
    bool missing = false;  // no face has the character: drawn as a box
};
struct ShapedRun {
    std::string face;           // family of the face
    std::string script;         // ISO 15924 code: "Latn", "Thai", "Deva", "Hani", ...
    std::string language;       // the language the face was chosen for
    int start = 0, length = 0;  // bytes of the text
    int line = 0;               // the line it is laid on, from 0
    std::vector<ShapedGlyph> glyphs;
};
struct ShapedText {
    std::vector<ShapedRun> runs;
    int lines = 0;
    Size size;  // as renderText would give it
    int missingGlyphs() const;
};
ShapedText shapeText(const std::string& utf8, const TextStyle& style);

}  // namespace lv
