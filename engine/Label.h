// Text on screen: a node showing a string in the system font (fontconfig
// picks a face for the text's script) or in a font file, optionally wrapped
// and aligned inside a box. The glyphs are white and tinted by the node's
// colour and opacity.
//
//   auto* number = lv::Label::createWithSystemFont("7", "", 30);
//   number->setColor({255, 0, 0});
//   auto* text = lv::Label::createWithSystemFont(msg, "", 24, {380, 200},
//                                                lv::TextHAlign::Center, lv::TextVAlign::Center);
//   auto* line = lv::Label::createWithTTF(msg, "fonts/arial.ttf", 24, {370, 200});
//   line->setAnchorPoint({0.5f, 0});
//
// The content size is the box, or the text's own size when there is no box
// (a box of width only wraps and takes the height the text needs); it is
// known as soon as the text is set. Labels anchor at their centre.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Text.h"

namespace lv {

using TextHAlign = TextStyle::HAlign;
using TextVAlign = TextStyle::VAlign;

class Label : public Node {
public:
    // font "" is the system font; a font name like "Arial" is matched by
    // fontconfig.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& box = Size(), TextHAlign h = TextHAlign::Left,
                                       TextVAlign v = TextVAlign::Top);
    // fontFile is found through the resource search paths.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                const Size& box = Size(), TextHAlign h = TextHAlign::Left,
                                TextVAlign v = TextVAlign::Top);
    bool initWithStyle(const std::string& text, const TextStyle& style);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    float getFontSize() const { return style_.size; }
    const std::string& getFontName() const { return style_.font; }
    void setDimensions(const Size& box);
    const Size& getDimensions() const { return style_.box; }
    void setAlignment(TextHAlign h, TextVAlign v);
    TextHAlign getHorizontalAlignment() const { return style_.hAlign; }
    TextVAlign getVerticalAlignment() const { return style_.vAlign; }
    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        contentChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // The rendered text (nullptr for an empty string).
    Texture* getTexture() const { return image_.texture.get(); }

    void visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) override;
    void draw(Renderer& renderer, const Affine& transform, bool transformChanged) override;

protected:
    Label() = default;

private:
    void render();
    std::string text_;
    // The window's pixels per design unit the text was rendered at: on a
    // window that grew or shrank it is rendered again, sharp at the new size.
    float renderedScale_ = 0;
    TextStyle style_;
    TextImage image_;
    BlendFunc blend_;
};

}  // namespace lv
