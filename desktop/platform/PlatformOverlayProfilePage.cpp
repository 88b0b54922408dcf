#include "desktop/platform/PlatformOverlayProfilePage.h"

#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/Sprite.h"

PlatformOverlayProfilePage::PlatformOverlayProfilePage(Source source) : source_(std::move(source)) { refresh(); }

bool PlatformOverlayProfilePage::refresh() {
    Facts f = source_.facts ? source_.facts() : Facts{};
    if (f == facts_) return false;
    facts_ = std::move(f);
    return true;
}

bool PlatformOverlayProfilePage::back() {
    // The back key hides a shown code before it leaves the page.
    if (code_.empty()) return false;
    code_.clear();
    changed();
    return true;
}

void PlatformOverlayProfilePage::build(Build& b) {
    addFrame(b, OverlayKit::tr("OV_PROFILE"), "");
    lv::Node* plate = OverlayKit::plate({400, 92}, true);
    plate->setPosition(240, 640);
    b.root->addChild(plate);
    auto* bug = lv::Sprite::create("ingame/1p_bug.png");
    bug->setScale(1.8f);
    bug->setPosition(86, 640);
    b.root->addChild(bug);
    lv::Node* name = OverlayKit::text(facts_.name, 30, OverlayKit::kOrange, 240);
    name->setPosition(236, 640);
    b.root->addChild(name);
    auto* edit = lv::Sprite::create("mainmenu/slide_edit.png");
    edit->setPosition(396, 640);
    b.root->addChild(edit);
    b.add("name", plate, [this] {
        std::function<void()> change = source_.changeName;
        if (change) change();
    });
    lv::Node* about = OverlayKit::paragraph(OverlayKit::tr("OV_NAME_ABOUT"), 16, OverlayKit::kBrown, 380);
    about->setPosition(240, 562);
    b.root->addChild(about);

    if (facts_.online) {
        lv::Node* heading = OverlayKit::text(OverlayKit::tr("OV_ACCOUNT"), 24, OverlayKit::kGold, 380);
        heading->setPosition(240, 500);
        b.root->addChild(heading);
        float y = 420;
        if (!code_.empty()) {
            lv::Node* codePlate = OverlayKit::plate({400, 130}, true);
            codePlate->setPosition(240, y - 10);
            b.root->addChild(codePlate);
            lv::Node* code = OverlayKit::paragraph(code_, 20, OverlayKit::kInk, 370);
            code->setPosition(240, y + 18);
            b.root->addChild(code);
            lv::Node* warn = OverlayKit::paragraph(OverlayKit::tr("OV_CODE_SECRET"), 15, OverlayKit::kRed, 370);
            warn->setPosition(240, y - 34);
            b.root->addChild(warn);
            b.add("hide-code", codePlate, [this] {
                code_.clear();
                changed();
            });
            y -= 150;
        } else {
            lv::Node* about = OverlayKit::paragraph(OverlayKit::tr("OV_ACCOUNT_ABOUT"), 15, OverlayKit::kBrown, 380);
            about->setPosition(240, 456);
            b.root->addChild(about);
            lv::Node* show = OverlayKit::button(OverlayKit::tr("OV_SHOW_CODE"), "wood", 360, 20);
            show->setPosition(240, 390);
            b.root->addChild(show);
            b.add("show-code", show, [this] {
                std::function<std::string()> get = source_.showCode;
                code_ = get ? get() : "";
                changed();
            });
            y = 320;
        }
        struct Item {
            const char* name;
            const char* word;
            const char* scheme;
            std::function<void()> action;
        };
        const Item items[] = {{"save-file", "OV_SAVE_FILE", "wood", source_.saveFile},
                              {"enter-code", "OV_ENTER_CODE", "cyan", source_.enterCode},
                              {"load-file", "OV_LOAD_FILE", "cyan", source_.loadFile}};
        for (const Item& item : items) {
            lv::Node* button = OverlayKit::button(OverlayKit::tr(item.word), item.scheme, 360, 20);
            button->setPosition(240, y);
            b.root->addChild(button);
            std::function<void()> action = item.action;
            b.add(item.name, button, [action] {
                if (action) action();
            });
            y -= 70;
        }
    }
    if (!facts_.message.empty()) {
        lv::Node* message = OverlayKit::paragraph(facts_.message, 16, OverlayKit::kGreen, 380);
        message->setPosition(240, 74);
        b.root->addChild(message);
    }
}
