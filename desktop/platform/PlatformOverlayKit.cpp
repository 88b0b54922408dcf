#include "desktop/platform/PlatformOverlayKit.h"

#include <algorithm>

#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "game/ui/OutlinedText.h"
#include "game/ui/StringUtil.h"

namespace OverlayKit {

namespace {

// A node that passes its opacity and tint on, so that a whole piece can be
// dimmed (a locked row) or faded at once.
lv::Node* group() {
    lv::Node* n = lv::Node::create();
    n->setCascadeOpacityEnabled(true);
    n->setCascadeColorEnabled(true);
    n->setAnchorPoint({0.5f, 0.5f});
    return n;
}

}  // namespace

std::string tr(const char* key) {
    const char* t = StringUtil::Instance()->getText(key);
    return t ? t : "";
}

std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& places) {
    for (const auto& [name, value] : places) {
        const std::string place = "{" + name + "}";
        // Searched on from past each value: a value never fills a place of its own.
        for (size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + value.size()))
            text.replace(at, place.size(), value);
    }
    return text;
}

lv::Node* text(const std::string& utf8, float size, lv::Color3B colour, float maxWidth, bool outline) {
    return OutlinedText::create(utf8, size, colour, maxWidth, outline);
}

lv::Node* paragraph(const std::string& utf8, float size, lv::Color3B colour, float width) {
    lv::Node* root = group();
    lv::TextStyle style;
    style.size = size;
    style.box = {width, 0};
    style.hAlign = lv::TextStyle::HAlign::Center;
    lv::TextImage image = lv::renderText(utf8, style);
    if (!image.texture) return root;
    root->setContentSize(image.size);
    for (float dx : {0.0f, std::max(0.5f, size * 0.025f)}) {
        auto* s = lv::Sprite::createWithTexture(image.texture.get());
        s->setPosition(image.size.width / 2 + dx, image.size.height / 2);
        s->setColor(colour);
        root->addChild(s);
    }
    return root;
}

lv::Node* panel(const lv::Size& size) {
    auto* p = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    p->setContentSize(size);
    return p;
}

lv::Node* plate(const lv::Size& size, bool highlighted) {
    auto* p = lv::NineSlice::create(highlighted ? "platform/row_me.png" : "platform/row.png", {0, 0, 48, 48},
                                    {18, 18, 12, 12});
    p->setContentSize(size);
    return p;
}

lv::Node* button(const std::string& word, const std::string& scheme, float width, float textSize) {
    lv::Node* root = group();
    root->setContentSize({width, 64});
    auto* body = lv::NineSlice::create("platform/button_" + scheme + ".png", {0, 0, 96, 64}, {30, 18, 36, 26});
    body->setContentSize({width, 64});
    body->setPosition(width / 2, 32);
    root->addChild(body);
    // The rounded ends take a little of a small button's width, more of a wide one's.
    lv::Node* label = text(word, textSize, kCream, width - std::min(36.0f, width * 0.14f));
    label->setPosition(width / 2, 35);
    root->addChild(label);
    return root;
}

lv::Node* progressBar(float width, float fraction) {
    lv::Node* root = group();
    root->setContentSize({width, 20});
    auto* back = lv::NineSlice::create("platform/bar.png", {0, 0, 48, 20}, {10, 4, 28, 12});
    back->setContentSize({width, 20});
    back->setPosition(width / 2, 10);
    root->addChild(back);
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction > 0) {
        // Never thinner than its rounded ends.
        const float w = std::max(20.0f, width * fraction);
        auto* bar = lv::NineSlice::create("platform/bar_fill.png", {0, 0, 48, 20}, {10, 4, 28, 12});
        bar->setContentSize({w, 20});
        bar->setPosition(w / 2, 10);
        root->addChild(bar);
    }
    return root;
}

}  // namespace OverlayKit
