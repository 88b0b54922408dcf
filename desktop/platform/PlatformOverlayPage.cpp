#include "desktop/platform/PlatformOverlayPage.h"

#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/Sprite.h"

void PlatformOverlayPage::Build::add(const std::string& name, lv::Node* node, std::function<void()> press) {
    controls.push_back({name, node->getBoundingBox(), false, true, node, std::move(press)});
}

void PlatformOverlayPage::Build::addInList(const std::string& name, lv::Node* node, std::function<void()> press) {
    controls.push_back({name, node->getBoundingBox(), true, true, node, std::move(press)});
}

void PlatformOverlayPage::Build::addBackdrop(const lv::Rect& box, std::function<void()> press) {
    controls.push_back({"backdrop", box, false, false, nullptr, std::move(press)});
}

float PlatformOverlayPage::addFrame(Build& b, const std::string& title, const std::string& player) {
    b.addBackdrop({0, 0, 480, 800}, [this] { goBack(); });
    lv::Node* panel = OverlayKit::panel({456, 744});
    panel->setPosition(240, 400);
    b.root->addChild(panel);
    // A tap on the panel between its buttons is no tap on the dimmed area.
    b.controls.push_back({"panel", panel->getBoundingBox(), false, false, nullptr, {}});
    lv::Node* heading = OverlayKit::text(title, 30, OverlayKit::kGold, 330);
    heading->setPosition(240, 734);
    b.root->addChild(heading);
    float below = 700;
    if (!player.empty()) {
        auto* bug = lv::Sprite::create("ingame/1p_bug.png");
        lv::Node* name = OverlayKit::text(player, 22, OverlayKit::kOrange, 300);
        const float w = name->getContentSize().width * name->getScale();
        bug->setPosition(240 - w / 2 - 6, 690);
        name->setPosition(240 + 16, 690);
        b.root->addChild(bug);
        b.root->addChild(name);
        below = 668;
    }
    auto* close = lv::Sprite::create("mainmenu/popup_close.png");
    close->setPosition(424, 742);
    b.root->addChild(close);
    b.add("close", close, [this] { goBack(); });
    return below;
}
