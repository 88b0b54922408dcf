#include "engine/Label.h"

#include "engine/Quads.h"

namespace lv {

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& box,
                                   TextHAlign h, TextVAlign v) {
    TextStyle style;
    style.font = font;
    style.size = size;
    style.box = box;
    style.hAlign = h;
    style.vAlign = v;
    auto* label = new Label();
    if (label->initWithStyle(text, style)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, const Size& box,
                            TextHAlign h, TextVAlign v) {
    // A file name reaches renderText as it is: the search paths come first,
    // then the installed face of that family.
    return createWithSystemFont(text, fontFile, size, box, h, v);
}

bool Label::initWithStyle(const std::string& text, const TextStyle& style) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    text_ = text;
    style_ = style;
    // Rendering at once gives the label its content size before the caller positions it.
    render();
    return true;
}

void Label::setString(const std::string& text) {
    // An unchanged string costs no rendering, so callers may set it every frame.
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::setFontSize(float size) {
    if (size == style_.size) return;
    style_.size = size;
    render();
}

void Label::setDimensions(const Size& box) {
    if (box == style_.box) return;
    style_.box = box;
    render();
}

void Label::setAlignment(TextHAlign h, TextVAlign v) {
    if (h == style_.hAlign && v == style_.vAlign) return;
    style_.hAlign = h;
    style_.vAlign = v;
    render();
}

void Label::render() {
    renderedScale_ = Renderer::instance().contentScale();
    image_ = renderText(text_, style_);
    contentChanged();
    setContentSize(image_.size);
}

void Label::visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) {
    // Before the transform is made: the new picture may be a little wider.
    if (isVisible() && renderer.contentScale() != renderedScale_) render();
    Node::visit(renderer, parentTransform, parentChanged);
}

void Label::draw(Renderer& renderer, const Affine& transform, bool) {
    if (!image_.texture) return;
    // The whole texture (0 to 1 on both axes) is spread over the content size, so setting another
    // size stretches the text.
    Quad q = quadFor(transform, Rect(Vec2(), getContentSize()), {0, 0, 1, 1},
                     tintOf(getDisplayedColor(), getDisplayedOpacity()));
    renderer.drawQuad(image_.texture.get(), q, blend_);
}

}  // namespace lv
