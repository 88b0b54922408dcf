#include "game/menus/MenuKit.h"

#include <algorithm>

#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/ui/GameLanguage.h"
#include "game/ui/NotePanel.h"

namespace MenuKit {

std::string languageFolder() { return GameLanguage::of(GameManager::getInstance()->getLanguage()).folder; }

std::string localized(const std::string& pattern) {
    std::string name = pattern;
    const size_t at = name.find("%s");
    // Only the first "%s" is replaced, and a pattern without one comes back unchanged. With the
    // language code "ko", "popup/%s/ok.png" becomes "popup/kr/ok.png".
    if (at != std::string::npos) name.replace(at, 2, languageFolder());
    return name;
}

lv::MenuItem* grayItem(const std::string& file, lv::MenuItem::Callback cb) {
    return lv::MenuItem::createTinted(file, std::move(cb));
}

lv::MenuItem* fadeItem(const std::string& file, lv::MenuItem::Callback cb) {
    // A second sprite of the same file, so that opacity and scale change the pressed look alone.
    auto* pressed = lv::Sprite::create(file);
    pressed->setOpacity(220);
    pressed->setScale(0.95f);
    return lv::MenuItem::create(lv::Sprite::create(file), pressed, std::move(cb));
}

lv::MenuItem* opacityItem(const std::string& file, uint8_t pressedOpacity, lv::MenuItem::Callback cb) {
    auto* pressed = lv::Sprite::create(file);
    pressed->setOpacity(pressedOpacity);
    return lv::MenuItem::create(lv::Sprite::create(file), pressed, std::move(cb));
}

lv::MenuItem* backdrop(lv::MenuItem::Callback cb) {
    auto* item = lv::MenuItem::create("white.png", "white.png", std::move(cb));
    item->setColor(lv::Color3B::black());
    item->setOpacity(200);
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    item->setScale(480 * bg.x, 800 * bg.y);
    for (lv::Node* look : {item->getNormalImage(), item->getPressedImage()})
        if (auto* picture = dynamic_cast<lv::Sprite*>(look)) picture->setExtendsToWindow(true);
    return item;
}

lv::MenuItem* panel(const lv::Size& size) {
    // The 12 by 12 middle of the 48 by 48 picture lies 18 in from each side (18 + 12 + 18 = 48).
    // Sizing by content size, not by scale, keeps the borders from being stretched.
    auto* board = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    board->setContentSize(size);
    return lv::MenuItem::create(board, nullptr, nullptr);
}

lv::Label* inkLabel(const std::string& text, float size, float widest) {
    auto* label = lv::Label::createWithSystemFont(text, "", size);
    label->setColor(NotePanel::kInk);
    const float width = label->getContentSize().width;
    if (width > widest && width > 0) label->setScale(widest / width);
    return label;
}

namespace {

void fitPillText(lv::Label* label, const std::string& text, const lv::Size& size) {
    label->setString(text);
    label->setScale(1);
    const float room = size.width - 16;
    if (label->getContentSize().width > room) label->setScale(room / label->getContentSize().width);
}

lv::Node* pillLook(const std::string& text, const lv::Size& size, bool on) {
    auto* look = lv::Node::create();
    look->setContentSize(size);
    look->setCascadeColorEnabled(true);
    auto* cap = lv::NineSlice::create(on ? "ui/pill_on.png" : "ui/pill.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    cap->setContentSize(size);
    cap->setPosition(size.width / 2, size.height / 2);
    look->addChild(cap);
    auto* label = lv::Label::createWithSystemFont("", "", size.height * 0.5f);
    label->setColor(on ? lv::Color3B::white() : NotePanel::kInk);
    fitPillText(label, text, size);
    label->setPosition(size.width / 2, size.height / 2 + 1);
    label->setTag(kPillTextTag);
    look->addChild(label, 1);
    return look;
}

}  // namespace

lv::Node* keyCap(const std::string& text, float height) {
    auto* probe = lv::Label::createWithSystemFont(text, "", height * 0.5f);
    const float width = std::max(height, probe->getContentSize().width + 18);
    return pillLook(text, {width, height}, false);
}

lv::Node* keyCaps(const std::vector<std::string>& names, float height, float room) {
    auto* row = lv::Node::create();
    float x = 0;
    for (const std::string& name : names) {
        lv::Node* cap = keyCap(name, height);
        cap->setAnchorPoint({0, 0.5f});
        cap->setPosition(x, 0);
        row->addChild(cap);
        x += cap->getContentSize().width + 4;
    }
    const float width = std::max(x - 4, 1.0f);
    row->setScale(width > room ? room / width : 1.0f);
    row->setContentSize({width, height});
    return row;
}

lv::MenuItem* pillItem(const std::string& text, const lv::Size& size, lv::MenuItem::Callback cb, bool on) {
    lv::Node* pressed = pillLook(text, size, on);
    pressed->setColor(lv::Color3B::gray());
    return lv::MenuItem::create(pillLook(text, size, on), pressed, std::move(cb));
}

void setPillText(lv::MenuItem* pill, const std::string& text) {
    for (lv::Node* look : {pill->getNormalImage(), pill->getPressedImage()})
        if (auto* label = look ? dynamic_cast<lv::Label*>(look->getChildByTag(kPillTextTag)) : nullptr)
            fitPillText(label, text, look->getContentSize());
}

std::vector<float> spread(int count, float middle, float step) {
    std::vector<float> centres;
    centres.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) centres.push_back(middle + step * (static_cast<float>(i) - (count - 1) / 2.0f));
    return centres;
}

void usageEvent(const char* screen, const char* action, const char* what) {
    JNIManager::Instance()->cpp2javaString3(JNIType::USAGE_EVENT, screen, action, what);
}

}  // namespace MenuKit
