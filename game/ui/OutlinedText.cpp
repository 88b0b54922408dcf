#include "game/ui/OutlinedText.h"

#include <algorithm>
#include <cmath>

#include "engine/Sprite.h"
#include "engine/Text.h"

namespace OutlinedText {

lv::Node* create(const std::string& utf8, float size, lv::Color3B fill, float maxWidth, bool outline) {
    lv::Node* root = lv::Node::create();
    // Dimming or tinting the text dims all of it.
    root->setCascadeOpacityEnabled(true);
    root->setCascadeColorEnabled(true);
    root->setAnchorPoint({0.5f, 0.5f});
    lv::TextStyle style;
    style.size = size;
    lv::TextImage image = lv::renderText(utf8, style);
    if (!image.texture) return root;
    const float ink = outline ? std::max(1.5f, size * 0.09f) : 0;
    root->setContentSize({image.size.width + 2 * ink, image.size.height + 2 * ink});
    const lv::Vec2 centre{image.size.width / 2 + ink, image.size.height / 2 + ink};
    auto copy = [&](float dx, float dy, lv::Color3B c, uint8_t opacity) {
        auto* s = lv::Sprite::createWithTexture(image.texture.get());
        s->setPosition(centre.x + dx, centre.y + dy);
        s->setColor(c);
        s->setOpacity(opacity);
        root->addChild(s);
    };
    if (outline) {
        copy(0, -ink * 1.6f, kInk, 90);
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 6;
            copy(std::cos(a) * ink, std::sin(a) * ink, kInk, 255);
        }
    }
    copy(0, 0, fill, 255);
    copy(std::max(0.6f, size * 0.03f), 0, fill, 255);
    if (maxWidth > 0 && root->getContentSize().width > maxWidth)
        root->setScale(maxWidth / root->getContentSize().width);
    return root;
}

}  // namespace OutlinedText
