#include "engine/Text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/Files.h"
#include "engine/Renderer.h"

namespace lv {

namespace {

// Pango, rather than SDL_ttf with a script set per run: one call itemises by
// script and by face coverage, falls back through fontconfig with the
// language in the pattern, shapes every run with HarfBuzz and breaks lines
// by the language's rules (libthai for Thai words). SDL_ttf shapes one face
// at a time and would leave all of that to us.
struct Fonts {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
    std::string language = "en";
    // Font files of the resource folders, by full path: the family each
    // registered with fontconfig.
    std::map<std::string, std::string> registered;
};

Fonts& fonts() {
    // Lives as long as the process: the font map keeps fontconfig's and
    // HarfBuzz's caches for every later text.
    static Fonts* f = [] {
        auto* made = new Fonts();
        made->map = pango_cairo_font_map_new();
        made->context = pango_font_map_create_context(made->map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        // Unhinted advances and unrounded positions: a text has the same
        // design size at every window scale.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(made->context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(made->context, FALSE);
        pango_context_set_language(made->context, pango_language_from_string(made->language.c_str()));
        return made;
    }();
    return *f;
}

bool isFontFileName(const std::string& name) {
    auto endsWith = [&](const char* ext) {
        const size_t n = std::char_traits<char>::length(ext);
        if (name.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != ext[i]) return false;
        return true;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc");
}

// Adds a font file to fontconfig's configuration and gives its family; ""
// when the file is no font.
std::string registerFontFile(const std::string& path) {
    Fonts& f = fonts();
    if (auto it = f.registered.find(path); it != f.registered.end()) return it->second;
    std::string family;
    int count = 0;
    FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
    FcChar8* name = nullptr;
    if (face && FcPatternGetString(face, FC_FAMILY, 0, &name) == FcResultMatch && name) {
        family = reinterpret_cast<const char*>(name);
    }
    if (face) FcPatternDestroy(face);
    if (!family.empty() &&
        FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(f.map));
    } else {
        std::fprintf(stderr, "lumivale: cannot use font %s\n", path.c_str());
        family.clear();
    }
    f.registered.emplace(path, family);
    return family;
}

// The system font for the text language: fontconfig's own sans-serif face
// for it first. Pango alone gives a run the language only when the language
// writes the run's script, so Han in a Korean text would take another
// language's face; the language's face, when it covers Han, draws it.
std::string systemFamily() {
    Fonts& f = fonts();
    static std::map<std::string, std::string> chosen;
    if (auto it = chosen.find(f.language); it != chosen.end()) return it->second;
    std::string family = "sans-serif";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(f.language.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = std::string(reinterpret_cast<const char*>(name)) + ",sans-serif";
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return chosen.emplace(f.language, family).first->second;
}

std::string familyFor(const std::string& font) {
    if (font.empty()) return systemFamily();
    if (!isFontFileName(font)) return font;
    // Looked up as the search paths are now: a changed search path must not
    // keep an earlier answer.
    const std::string path = Files::instance().fullPath(font);
    if (!path.empty()) {
        std::string family = registerFontFile(path);
        if (!family.empty()) return family;
    }
    std::string base = font.substr(font.find_last_of('/') + 1);
    return base.substr(0, base.find_last_of('.'));
}

struct LayoutPtr {
    PangoLayout* layout = nullptr;
    int x = 0;  // pixels from the box's left edge to the layout's
    ~LayoutPtr() {
        if (layout) g_object_unref(layout);
    }
};

bool isHangul(uint32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

// Korean is written in words between spaces, and a line breaks between
// words; the line-breaking rules Pango follows would also break between any
// two syllables ("번" over "개로"). Runs of Hangul are kept whole.
void keepKoreanWordsWhole(PangoLayout* layout, const std::string& utf8) {
    PangoAttrList* attrs = nullptr;
    size_t runStart = std::string::npos;
    auto endRun = [&](size_t end) {
        if (runStart == std::string::npos) return;
        PangoAttribute* keep = pango_attr_allow_breaks_new(FALSE);
        keep->start_index = guint(runStart);
        keep->end_index = guint(end);
        if (!attrs) attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, keep);
        runStart = std::string::npos;
    };
    for (size_t at = 0; at < utf8.size();) {
        const gunichar c = g_utf8_get_char_validated(utf8.data() + at, gssize(utf8.size() - at));
        const bool valid = c != gunichar(-1) && c != gunichar(-2);
        const bool hangul = valid && isHangul(c);
        if (hangul && runStart == std::string::npos) runStart = at;
        if (!hangul) endRun(at);
        at += valid ? size_t(g_unichar_to_utf8(c, nullptr)) : 1;
    }
    endRun(utf8.size());
    if (!attrs) return;
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
}

int lineWidth(PangoLayoutLine* line) {
    PangoRectangle logical;
    pango_layout_line_get_pixel_extents(line, nullptr, &logical);
    return logical.width;
}

// Whether a paragraph that wrapped ends on a line under a third of the box:
// a word, or in Chinese and Japanese a character or two, alone.
bool endsAParagraphNearlyEmpty(PangoLayout* layout, int boxWidth) {
    const int lines = pango_layout_get_line_count(layout);
    for (int i = 1; i < lines; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        const bool last = i + 1 == lines || pango_layout_get_line_readonly(layout, i + 1)->is_paragraph_start;
        if (last && !line->is_paragraph_start && lineWidth(line) * 3 < boxWidth) return true;
    }
    return false;
}

// A short text that wraps into a few lines but leaves a paragraph's last
// line nearly empty is wrapped at the narrowest width that still gives that
// many lines, so that its lines come out about as long as each other; the
// block keeps its place in the box. Long texts keep the box's full width.
void balanceShortLastLine(LayoutPtr& out, const TextStyle& style, int boxWidth) {
    const int lines = pango_layout_get_line_count(out.layout);
    if (lines < 2 || lines > 5) return;
    if (!endsAParagraphNearlyEmpty(out.layout, boxWidth)) return;
    int lo = boxWidth / lines, hi = boxWidth;
    while (hi - lo > 2) {
        const int mid = (lo + hi) / 2;
        pango_layout_set_width(out.layout, mid * PANGO_SCALE);
        if (pango_layout_get_line_count(out.layout) == lines)
            hi = mid;
        else
            lo = mid;
    }
    pango_layout_set_width(out.layout, hi * PANGO_SCALE);
    const int spare = boxWidth - hi;
    out.x = style.hAlign == TextStyle::HAlign::Center  ? spare / 2
            : style.hAlign == TextStyle::HAlign::Right ? spare
                                                       : 0;
}

// The text laid out at `pixelSize` pixels a unit of font size; boxWidth > 0
// wraps and aligns inside that many pixels.
void makeLayout(LayoutPtr& out, const std::string& utf8, const TextStyle& style, double pixelSize, int boxWidth) {
    Fonts& f = fonts();
    out.layout = pango_layout_new(f.context);
    PangoFontDescription* desc = pango_font_description_new();
    const std::string family = familyFor(style.font);
    pango_font_description_set_family(desc, family.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0, pixelSize) * PANGO_SCALE);
    pango_layout_set_font_description(out.layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_alignment(out.layout, style.hAlign == TextStyle::HAlign::Center  ? PANGO_ALIGN_CENTER
                                           : style.hAlign == TextStyle::HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                                      : PANGO_ALIGN_LEFT);
    if (boxWidth > 0) {
        pango_layout_set_width(out.layout, boxWidth * PANGO_SCALE);
        // Words first; a word longer than the line breaks between clusters
        // instead of running out of the box.
        pango_layout_set_wrap(out.layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(out.layout, utf8.data(), int(utf8.size()));
    keepKoreanWordsWhole(out.layout, utf8);
    if (boxWidth > 0) balanceShortLastLine(out, style, boxWidth);
}

// The logical rectangle of a layout in whole pixels, growing outwards.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};
PixelRect logicalPixels(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    PixelRect r;
    r.x0 = int(std::floor(double(logical.x) / PANGO_SCALE));
    r.y0 = int(std::floor(double(logical.y) / PANGO_SCALE));
    r.x1 = int(std::ceil(double(logical.x + logical.width) / PANGO_SCALE));
    r.y1 = int(std::ceil(double(logical.y + logical.height) / PANGO_SCALE));
    return r;
}

std::string scriptCode(PangoScript script) {
    guint32 tag = g_unicode_script_to_iso15924(static_cast<GUnicodeScript>(script));
    if (!tag) return "Zzzz";
    return std::string{char(tag >> 24), char((tag >> 16) & 0xff), char((tag >> 8) & 0xff), char(tag & 0xff)};
}

}  // namespace

void setTextLanguage(const std::string& tag) {
    Fonts& f = fonts();
    const std::string language = tag.empty() ? "en" : tag;
    if (language == f.language) return;
    f.language = language;
    pango_context_set_language(f.context, pango_language_from_string(language.c_str()));
}

const std::string& textLanguage() { return fonts().language; }

TextImage renderText(const std::string& utf8, const TextStyle& style) {
    return renderText(utf8, style, Renderer::instance().contentScale());
}

TextImage renderText(const std::string& utf8, const TextStyle& style, float pixelsPerUnit) {
    TextImage out;
    const float scale = pixelsPerUnit > 0.01f ? pixelsPerUnit : 1.0f;
    const int boxW = std::max(0, int(std::lround(style.box.width * scale)));
    const int boxH = std::max(0, int(std::lround(style.box.height * scale)));

    LayoutPtr layout;
    PixelRect text;
    if (!utf8.empty()) {
        makeLayout(layout, utf8, style, double(style.size) * scale, boxW);
        text = logicalPixels(layout.layout);
    }
    const int imageW = boxW > 0 ? boxW : text.width();
    const int imageH = boxH > 0 ? boxH : text.height();
    // A box keeps its exact design size; the pixels it was rounded to only
    // set the texture's scale.
    out.size = Size(boxW > 0 ? style.box.width : imageW / scale, boxH > 0 ? style.box.height : imageH / scale);
    if (!layout.layout || imageW <= 0 || imageH <= 0) return out;

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, imageW, imageH);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return out;
    }
    cairo_t* cr = cairo_create(surface);
    // With a box Pango aligns the lines inside its width itself; without one
    // the text's own rectangle starts at the image's corner.
    double x = boxW > 0 ? layout.x : -text.x0;
    double y = -text.y0;
    if (style.vAlign == TextStyle::VAlign::Center) y += (imageH - text.height()) / 2;
    if (style.vAlign == TextStyle::VAlign::Bottom) y += imageH - text.height();
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // Glyphs are white; only coverage differs. Fully clear texels keep white
    // too, so that filtering at the glyphs' edges does not darken them.
    std::vector<uint8_t> pixels(size_t(imageW) * imageH * 4, 255);
    const uint8_t* coverage = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < imageH; ++row) {
        const uint8_t* src = coverage + size_t(row) * stride;
        uint8_t* dst = pixels.data() + size_t(row) * imageW * 4;
        for (int col = 0; col < imageW; ++col) dst[col * 4 + 3] = src[col];
    }
    cairo_surface_destroy(surface);
    Texture* t = Texture::fromRGBA(pixels.data(), imageW, imageH);
    t->setScale(imageW / out.size.width, imageH / out.size.height);
    out.texture = t;
    t->release();
    return out;
}

int ShapedText::missingGlyphs() const {
    int n = 0;
    for (const ShapedRun& run : runs)
        for (const ShapedGlyph& g : run.glyphs) n += g.missing;
    return n;
}

ShapedText shapeText(const std::string& utf8, const TextStyle& style) {
    ShapedText out;
    const int boxW = std::max(0, int(std::lround(style.box.width)));
    out.size = Size(std::max(0.0f, style.box.width), std::max(0.0f, style.box.height));
    if (utf8.empty()) return out;
    LayoutPtr layout;
    makeLayout(layout, utf8, style, style.size, boxW);
    PixelRect text = logicalPixels(layout.layout);
    out.size = Size(boxW > 0 ? style.box.width : float(text.width()),
                    style.box.height > 0 ? style.box.height : float(text.height()));
    out.lines = pango_layout_get_line_count(layout.layout);
    PangoLayoutIter* it = pango_layout_get_iter(layout.layout);
    int line = 0;
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run) {  // the end of a line
            ++line;
            continue;
        }
        const PangoItem* item = run->item;
        ShapedRun shaped;
        shaped.start = item->offset;
        shaped.length = item->length;
        shaped.line = line;
        if (item->analysis.font) {
            PangoFontDescription* desc = pango_font_describe(item->analysis.font);
            if (const char* family = pango_font_description_get_family(desc)) shaped.face = family;
            pango_font_description_free(desc);
        }
        shaped.script = scriptCode(static_cast<PangoScript>(item->analysis.script));
        if (item->analysis.language) shaped.language = pango_language_to_string(item->analysis.language);
        const PangoGlyphString* glyphs = run->glyphs;
        for (int i = 0; i < glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& info = glyphs->glyphs[i];
            ShapedGlyph g;
            g.glyph = info.glyph;
            g.cluster = item->offset + glyphs->log_clusters[i];
            g.advance = float(info.geometry.width) / PANGO_SCALE;
            g.xOffset = float(info.geometry.x_offset) / PANGO_SCALE;
            g.yOffset = float(info.geometry.y_offset) / PANGO_SCALE;
            // Pango draws a character that no face has as a box with its
            // code; glyph 0 is a face's own "missing" glyph.
            g.missing = info.glyph != PANGO_GLYPH_EMPTY && ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || info.glyph == 0);
            shaped.glyphs.push_back(g);
        }
        out.runs.push_back(std::move(shaped));
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return out;
}

}  // namespace lv
