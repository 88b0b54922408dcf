#include "game/menus/MenuKit.h"


#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameManager.h"
#include "game/ui/GameLanguage.h"

namespace MenuKit {

std::string languageFolder() { return GameLanguage::of(GameManager::getInstance()->getLanguage()).folder; }

std::string localized(const std::string& pattern) {
    std::string name = pattern;
    const size_t at = name.find("%s");
    if (at != std::string::npos) name.replace(at, 2, languageFolder());
    return name;
}

lv::MenuItem* grayItem(const std::string& file, lv::MenuItem::Callback cb) {
    return lv::MenuItem::createTinted(file, std::move(cb));
}

lv::MenuItem* fadeItem(const std::string& file, lv::MenuItem::Callback cb) {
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
    auto* board = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    board->setContentSize(size);
    return lv::MenuItem::create(board, nullptr, nullptr);
}

std::vector<float> spread(int count, float middle, float step) {
    std::vector<float> centres;
    for (int i = 0; i < count; ++i) centres.push_back(middle + step * (static_cast<float>(i) - (count - 1) / 2.0f));
    return centres;
}

void usageEvent(const char* screen, const char* action, const char* what) {
    JNIManager::Instance()->cpp2javaString3(JNIType::USAGE_EVENT, screen, action, what);
}

}  // namespace MenuKit
