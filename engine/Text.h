// Text drawn into a texture, for labels: white glyphs on transparent, laid
// out in a box and tinted by the quad that shows them.
//
//   lv::TextStyle style;
//   style.size = 24;
//   style.box = {300, 0};                  // wrap at 300 design units
//   lv::TextImage image = lv::renderText("Stage 7", style);
//   // image.texture, image.size (design units)
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace lv {

// Text rendered into a texture with SDL_ttf. An empty font name means the
// system font: fontconfig picks a font that covers the text's script (Noto
// for Korean and Japanese, DejaVu otherwise). A font file name is resolved
// through the resource search paths, then fontconfig.
struct TextStyle {
    std::string font;
    float size = 20;            // design units
    Size box;                   // 0 x 0: as large as the text; width only: wrap
    enum class HAlign { Left, Center, Right } hAlign = HAlign::Left;
    enum class VAlign { Top, Center, Bottom } vAlign = VAlign::Top;
};
struct TextImage {
    RefPtr<Texture> texture;    // white glyphs on transparent; tint by vertex colour
    Size size;                  // content size in design units
};
TextImage renderText(const std::string& utf8, const TextStyle& style);

}  // namespace lv
