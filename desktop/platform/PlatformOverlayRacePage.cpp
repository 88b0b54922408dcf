#include "desktop/platform/PlatformOverlayRacePage.h"

#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/Sprite.h"

namespace {

constexpr float kChoiceStep = 74;

}  // namespace

PlatformOverlayRacePage::PlatformOverlayRacePage(std::function<Content()> content, std::function<void(size_t)> choose,
                                                 std::function<void(bool)> openChanged)
    : source_(std::move(content)), choose_(std::move(choose)), openChanged_(std::move(openChanged)) {
    if (openChanged_) openChanged_(true);
    refresh();
}

PlatformOverlayRacePage::~PlatformOverlayRacePage() {
    if (openChanged_) openChanged_(false);
}

bool PlatformOverlayRacePage::refresh() {
    if (!source_) return false;
    Content c = source_();
    if (c == content_) return false;
    content_ = std::move(c);
    return true;
}

void PlatformOverlayRacePage::choose(size_t choice) {
    if (choice < content_.choices.size() && choose_) {
        // The choice may change what the page offers: keep it alive while it runs.
        std::function<void(size_t)> take = choose_;
        take(choice);
    }
    if (refresh()) changed();
}

void PlatformOverlayRacePage::build(Build& b) {
    addFrame(b, OverlayKit::tr("OV_RACE"), "");
    // The two racers, as the race's own plates show them.
    auto* me = lv::Sprite::create("ingame/1p_bug.png");
    me->setScale(1.6f);
    me->setPosition(200, 664);
    b.root->addChild(me);
    auto* other = lv::Sprite::create("ingame/2p_bug.png");
    other->setScale(1.6f);
    other->setPosition(280, 664);
    b.root->addChild(other);

    lv::Node* plate = OverlayKit::plate({400, 96});
    plate->setPosition(240, 580);
    b.root->addChild(plate);
    lv::Node* status = OverlayKit::paragraph(content_.status, 18, OverlayKit::kInk, 370);
    status->setPosition(240, 580);
    if (status->getContentSize().height > 84) status->setScale(84 / status->getContentSize().height);
    b.root->addChild(status);

    float top = 522;
    if (!content_.code.empty()) {
        lv::Node* code = OverlayKit::text(content_.code, 44, OverlayKit::kGold, 380);
        code->setPosition(240, 486);
        b.root->addChild(code);
        top -= 76;
    }
    // Many races on one network scroll in the list.
    b.listArea = {24, 46, 432, top - 46};
    float y = -38;
    for (size_t i = 0; i < content_.choices.size(); ++i) {
        const Choice& c = content_.choices[i];
        lv::Node* button = OverlayKit::button(c.text, c.scheme, 380, 20);
        button->setPosition(240, y);
        b.list->addChild(button);
        b.addInList("choice:" + std::to_string(i), button, [this, i] { choose(i); });
        y -= kChoiceStep;
    }
    b.listHeight = -y - kChoiceStep + 38 + 8;
}
