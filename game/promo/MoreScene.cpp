#include "game/promo/MoreScene.h"

#include <algorithm>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/MainLayer.h"
#include "game/platform/Adapter.h"
#include "game/promo/MoreManager.h"

namespace {

enum Slot { Background = 0, Badge = 1, Frame = 2, More = 3, Start = 4, Close = 5 };

// Cell (row i, column j) starts at x0 + dx * j and y0 + dy * i, as fractions of the screen with
// row 0 lowest. z is the height of the bottom buttons, which reuse x0 as side margin.
struct Grid {
    int rows, columns;
    float x0, dx, y0, dy, z;
};

// rows * columns must stay equal to MoreManager::kIcons, since init indexes the icon array with
// every cell: 2 * 6 and 4 * 3 both give 12.
constexpr Grid kRowLayout{2, 6, 0.03f, 0.159f, 0.25f, 0.285f, 0.027f};
constexpr Grid kColumnLayout{4, 3, 0.047f, 0.328f, 0.164f, 0.179f, 0.02f};

// A button on a picture, its look anchored at `anchor`.
Button* pictureButton(const std::string& file, lv::Vec2 anchor, Button::Callback cb) {
    auto* look = lv::Sprite::create(file);
    // Null tells the caller to leave this button out, so every caller tests the result.
    if (!look->getTexture()) return nullptr;
    look->setAnchorPoint(anchor);
    return Button::create(look, std::move(cb));
}

}  // namespace

lv::Scene* MoreScene::createScene() {
    auto* scene = lv::Scene::create();
    scene->setName(kSceneName);
    if (auto* layer = MoreScene::create()) {
        lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

MoreScene* MoreScene::create() {
    auto* layer = new MoreScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MoreScene::init() {
    if (!SBLayer::init()) return false;
    _IconInfo icons[MoreManager::kIcons];
    _MoreEtcImgInfo extras;
    MoreManager* more = MoreManager::getInstance();
    // Without a catalogue there is nothing to show; the back key still
    // leaves for the menu.
    if (!more->getIconlist(icons, extras)) return true;

    const lv::Size win = lv::Director::instance().getVisibleSize();
    const float w = win.width, h = win.height;
    auto* bg = lv::Sprite::create(extras.paths[Background]);
    const lv::Size bgSize = bg->getContentSize();
    if (bgSize.width <= 0 || bgSize.height <= 0) return true;
    const lv::Vec2 bgScale = SafeareaManager::getInstance()->getBgScale();
    bg->setPosition(w / 2, h / 2);
    bg->setScale(w / bgSize.width * bgScale.x, h / bgSize.height * bgScale.y);
    bg->setExtendsToWindow(true);
    addChild(bg, 0, kTagBackground);
    const float s = std::min(w / bgSize.width, h / bgSize.height);

    const Grid& g = more->screen == QUIN_SCREEN::COL ? kColumnLayout : kRowLayout;
    for (int i = 0; i < g.rows; ++i) {
        for (int j = 0; j < g.columns; ++j) {
            const int index = i + j * g.rows;
            auto* frame = lv::Sprite::create(extras.paths[Frame]);
            frame->setScale(s);
            const lv::Size fs = frame->getContentSize();
            frame->setPosition(w * (g.x0 + g.dx * j) + s * fs.width / 2, h * (g.y0 + g.dy * i) + s * fs.height / 2);
            addChild(frame, 1, kTagFrame + index);

            const _IconInfo& icon = icons[index];
            const std::string package = icon.package;
            Button* button = pictureButton(icon.picture, {0.5f, 1}, [this, package](Button*) { gotoPackage(package); });
            if (!button) continue;
            button->setPosition(fs.width / 2, fs.height);
            frame->addChild(button, 1, kTagIcon + index);
            addButton(button);
            if (icon.state == 1) {
                lv::Node* look = button->getNormal();
                look->setTag(kTagInstalled);
                look->setOpacity(kTagInstalled);
                auto* badge = lv::Sprite::create(extras.paths[Badge]);
                badge->setAnchorPoint({0.5f, 0});
                badge->setPosition(look->getContentSize().width / 2, 0);
                look->addChild(badge, 1, kTagBadge);
            }
        }
    }

    if (Button* close = pictureButton(extras.paths[Close], {1, 1}, [this](Button* b) { callback_btn(b, kTagClose); })) {
        close->setScale(s);
        close->setPosition(w, h);
        addChild(close, 5, kTagClose);
        addButton(close);
    }
    if (Button* moreButton =
            pictureButton(extras.paths[More], {0, 0}, [this](Button* b) { callback_btn(b, kTagMore); })) {
        moreButton->setScale(s);
        moreButton->setPosition(w * g.x0, h * g.z);
        addChild(moreButton, 5, kTagMore);
        addButton(moreButton);
    }
    if (Button* start =
            pictureButton(extras.paths[Start], {0.5f, 0.5f}, [this](Button* b) { callback_btn(b, kTagStart); })) {
        start->setScale(s);
        const lv::Size size = start->getNormal()->getContentSize();
        const float sw = size.width * s, sh = size.height * s;
        start->setPosition(w - w * g.x0 - sw / 2, h * g.z + sh / 2);
        start->runAction(lv::RepeatForever::create(lv::Sequence::create(
            lv::ScaleTo::create(0.35f, 1.03f * s), lv::DelayTime::create(0.01f), lv::ScaleTo::create(0.35f, s))));
        addChild(start, 5, kTagStart);
        addButton(start);
    }
    return true;
}

void MoreScene::onEnter() {
    SBLayer::onEnter();
    Adapter::getInstance()->send(MESSAGE::NOTICE_POPUP);
}

void MoreScene::callback_btn(Button*, TAG_BTN tag) {
    switch (tag) {
    case kTagClose:
    case kTagStart:
        Adapter::getInstance()->send(MESSAGE::NOTICE_SCREEN);
        lv::Director::instance().replaceScene(MainLayer::createScene());
        break;
    case kTagMore: Adapter::getInstance()->send(MESSAGE::MAKER_APPS); break;
    default: break;
    }
}

void MoreScene::gotoPackage(const std::string& package) {
    Adapter::getInstance()->send(MESSAGE::STORE_PAGE, package.c_str());
}
