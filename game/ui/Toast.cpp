#include "game/ui/Toast.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NineSlice.h"
#include "engine/Scene.h"

namespace {

constexpr float kWidest = 400;
constexpr float kPadding = 18;
constexpr float kFade = 0.15f;
// The panel's ink, as the game's dialogs write.
constexpr lv::Color3B kInk{74, 46, 22};

}  // namespace

lv::Node* Toast::show(const std::string& text) {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    if (!scene || text.empty()) return nullptr;
    if (lv::Node* old = scene->getChildByTag(kTag)) old->removeFromParent();

    auto* label = lv::Label::createWithSystemFont(text, "", 20);
    // A long text wraps; a short one keeps a panel of its own size.
    if (label->getContentSize().width > kWidest - 2 * kPadding) {
        label->setDimensions({kWidest - 2 * kPadding, 0});
        label->setAlignment(lv::TextHAlign::Center, lv::TextVAlign::Center);
    }
    label->setColor(kInk);
    const lv::Size inside = label->getContentSize();
    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panel->setContentSize({std::max(inside.width + 2 * kPadding, 160.0f), inside.height + 2 * kPadding});

    auto* toast = lv::Node::create();
    toast->setName("toast");
    toast->setCascadeOpacityEnabled(true);
    toast->addChild(panel);
    toast->addChild(label, 1);
    toast->setPosition(240, kY);
    scene->addChild(toast, kZ, kTag);
    toast->setOpacity(0);
    toast->runAction(lv::Sequence::create(lv::FadeIn::create(kFade), lv::DelayTime::create(kSeconds),
                                          lv::FadeOut::create(2 * kFade), lv::RemoveSelf::create()));
    return toast;
}

std::string Toast::showing() {
    lv::Scene* scene = lv::Director::instance().getRunningScene();
    lv::Node* toast = scene ? scene->getChildByTag(kTag) : nullptr;
    if (!toast) return "";
    for (lv::Node* child : toast->getChildren())
        if (auto* label = dynamic_cast<lv::Label*>(child)) return label->getString();
    return "";
}
