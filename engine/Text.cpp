#include "engine/Text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "engine/Files.h"
#include "engine/Renderer.h"

namespace lv {

namespace {

struct FontFile {
    std::string path;
    int index = 0;   // face inside a collection (.ttc)
    bool operator<(const FontFile& o) const { return std::tie(path, index) < std::tie(o.path, o.index); }
};

// The writing systems the game's languages use, each with the face that
// covers it.
enum class Script { Latin, Hangul, Japanese, Thai, Devanagari };

char32_t nextCodepoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    i += len;
    return cp;
}

Script scriptOf(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = nextCodepoint(utf8, i);
        if ((c >= 0xac00 && c <= 0xd7af) || (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f)) {
            return Script::Hangul;
        }
        if ((c >= 0x3040 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0x3400 && c <= 0x4dbf) ||
            (c >= 0xff00 && c <= 0xffef) || (c >= 0x3000 && c <= 0x303f)) {
            return Script::Japanese;
        }
        if (c >= 0x0e00 && c <= 0x0e7f) return Script::Thai;
        if (c >= 0x0900 && c <= 0x097f) return Script::Devanagari;
    }
    return Script::Latin;
}

// Asks fontconfig for the best face of a family for a language; "" when it
// has nothing at all.
FontFile matchFont(const std::string& family, const char* lang) {
    static bool ready = FcInit();
    FontFile out;
    if (!ready) return out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            out.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

const FontFile& systemFont(Script script) {
    static std::map<Script, FontFile> chosen;
    auto it = chosen.find(script);
    if (it != chosen.end()) return it->second;
    FontFile f;
    switch (script) {
    case Script::Hangul: f = matchFont("Noto Sans CJK KR", "ko"); break;
    case Script::Japanese: f = matchFont("Noto Sans CJK JP", "ja"); break;
    case Script::Thai: f = matchFont("Noto Sans Thai", "th"); break;
    case Script::Devanagari: f = matchFont("Noto Sans Devanagari", "hi"); break;
    case Script::Latin: f = matchFont("DejaVu Sans", nullptr); break;
    }
    if (f.path.empty() && script == Script::Latin) f = matchFont("Noto Sans", nullptr);
    return chosen.emplace(script, f).first->second;
}

// A font file named by the game: found through the resource search paths as
// they are now (a changed search path must not keep an earlier answer),
// otherwise the installed face of the family the file name stands for
// ("fonts/arial.ttf" gives Arial or its metric twin).
FontFile namedFont(const std::string& name) {
    FontFile f;
    f.path = Files::instance().fullPath(name);
    if (!f.path.empty()) return f;
    static std::map<std::string, FontFile> byFamily;
    std::string family = name.substr(name.find_last_of('/') + 1);
    family = family.substr(0, family.find_last_of('.'));
    auto it = byFamily.find(family);
    if (it != byFamily.end()) return it->second;
    return byFamily.emplace(family, matchFont(family, nullptr)).first->second;
}

TTF_Font* openFont(const FontFile& file, int pixelSize) {
    // Open faces live as long as the process (never destroyed, so still
    // reachable at exit).
    static auto& fonts = *new std::map<std::tuple<std::string, int, int>, TTF_Font*>();
    auto key = std::make_tuple(file.path, file.index, pixelSize);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    TTF_Font* font = file.path.empty() ? nullptr : TTF_OpenFontIndex(file.path.c_str(), pixelSize, file.index);
    if (!font && !file.path.empty()) {
        std::fprintf(stderr, "lumivale: cannot open font %s: %s\n", file.path.c_str(), TTF_GetError());
    }
    fonts.emplace(key, font);   // a failure is remembered too: no retry every frame
    return font;
}

}  // namespace

TextImage renderText(const std::string& utf8, const TextStyle& style) {
    TextImage out;
    float scale = Renderer::instance().contentScale();
    int pixelSize = std::max(1, int(std::lround(style.size * scale)));
    int boxW = std::max(0, int(std::lround(style.box.width * scale)));
    int boxH = std::max(0, int(std::lround(style.box.height * scale)));

    const FontFile file = style.font.empty() ? systemFont(scriptOf(utf8)) : namedFont(style.font);
    TTF_Font* font = openFont(file, pixelSize);

    SDL_Surface* text = nullptr;
    if (font && !utf8.empty()) {
        int align = style.hAlign == TextStyle::HAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                    : style.hAlign == TextStyle::HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_LEFT;
        TTF_SetFontWrappedAlign(font, align);
        // A wrap length of 0 still breaks lines at '\n'.
        text = TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), SDL_Color{255, 255, 255, 255},
                                              Uint32(boxW));
    }
    int textW = text ? text->w : 0, textH = text ? text->h : 0;
    int imageW = boxW > 0 ? boxW : textW;
    int imageH = boxH > 0 ? boxH : textH;
    // A box keeps its exact design size; the pixels it was rounded to only
    // set the texture's scale.
    out.size = Size(boxW > 0 ? style.box.width : imageW / scale,
                    boxH > 0 ? style.box.height : imageH / scale);
    if (imageW <= 0 || imageH <= 0) {
        if (text) SDL_FreeSurface(text);
        return out;
    }

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, imageW, imageH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) {
        if (text) SDL_FreeSurface(text);
        return out;
    }
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    if (text) {
        SDL_Rect dst{0, 0, textW, textH};
        if (style.hAlign == TextStyle::HAlign::Center) dst.x = (imageW - textW) / 2;
        if (style.hAlign == TextStyle::HAlign::Right) dst.x = imageW - textW;
        if (style.vAlign == TextStyle::VAlign::Center) dst.y = (imageH - textH) / 2;
        if (style.vAlign == TextStyle::VAlign::Bottom) dst.y = imageH - textH;
        SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(text, nullptr, canvas, &dst);
        SDL_FreeSurface(text);
    }
    std::vector<uint8_t> pixels(size_t(imageW) * imageH * 4);
    SDL_LockSurface(canvas);
    for (int y = 0; y < imageH; ++y) {
        const auto* src = static_cast<const uint8_t*>(canvas->pixels) + size_t(y) * canvas->pitch;
        std::copy(src, src + size_t(imageW) * 4, pixels.begin() + ptrdiff_t(size_t(y) * imageW * 4));
    }
    SDL_UnlockSurface(canvas);
    SDL_FreeSurface(canvas);
    // Glyphs are white; only coverage differs. Fully clear texels keep white
    // too, so that filtering at the glyphs' edges does not darken them.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    Texture* t = Texture::fromRGBA(pixels.data(), imageW, imageH);
    t->setScale(imageW / out.size.width, imageH / out.size.height);
    out.texture = t;
    t->release();
    return out;
}

}  // namespace lv
