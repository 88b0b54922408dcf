#include "game/ui/NotePanel.h"

#include <algorithm>

#include "engine/NineSlice.h"

namespace {
constexpr float kIconGap = 10;
constexpr float kFontSize = 20;
}  // namespace

lv::Node* NotePanel::create(const std::string& text, float widest, lv::Node* icon) {
    auto* label = lv::Label::createWithSystemFont(text, "", kFontSize);
    label->setTag(kTagText);
    float iconWidth = 0;
    if (icon) {
        const float height = std::max(icon->getContentSize().height, 1.0f);
        icon->setScale(kFontSize * 1.6f / height);
        iconWidth = icon->getContentSize().width * icon->getScaleX() + kIconGap;
    }
    const float room = widest - 2 * kPadding - iconWidth;
    if (label->getContentSize().width > room) {
        label->setDimensions({room, 0});
        label->setAlignment(lv::TextHAlign::Center, lv::TextVAlign::Center);
    }
    label->setColor(kInk);
    const lv::Size inside{iconWidth + label->getContentSize().width, label->getContentSize().height};
    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panel->setContentSize({std::max(inside.width + 2 * kPadding, 160.0f), inside.height + 2 * kPadding});

    auto* note = lv::Node::create();
    note->setCascadeOpacityEnabled(true);
    note->addChild(panel);
    const float left = -inside.width / 2;
    if (icon) {
        icon->setPosition(left + (iconWidth - kIconGap) / 2, 0);
        note->addChild(icon, 1);
    }
    label->setPosition(left + iconWidth + label->getContentSize().width / 2, 0);
    note->addChild(label, 1);
    return note;
}

std::string NotePanel::textOf(const lv::Node* note) {
    const auto* label = note ? dynamic_cast<const lv::Label*>(note->getChildByTag(kTagText)) : nullptr;
    return label ? label->getString() : "";
}
