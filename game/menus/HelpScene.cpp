#include "game/menus/HelpScene.h"

#include <string>
#include <vector>

#include "engine/Animate.h"
#include "engine/Animation.h"
#include "engine/CompositeActions.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/Destinations.h"
#include "game/menus/MainLayer.h"
#include "game/menus/MenuKit.h"
#include "game/platform/JNIManager.h"
#include "game/promo/MoreManager.h"
#include "game/promo/MoreScene.h"
#include "game/ui/GameText.h"
#include "game/ui/KeyBindings.h"
#include "game/ui/NotePanel.h"

namespace {

// The panel between the bars, and its parts from the top.
constexpr lv::Size kPanel{448, 604};
constexpr float kPanelY = 400;
constexpr float kTitleY = 672;
constexpr float kTabsY = 628;
constexpr lv::Size kTab{136, 36};
constexpr float kFirstLineY = 582, kLineStep = 40;
// The caps (or pictures) of a line from the left; the texts start after
// the widest of the page.
constexpr float kCapsLeft = 34, kCapsRoom = 150, kTextGap = 10, kTextRight = 440;
constexpr float kCapHeight = 28;
constexpr float kFirstRuleY = 333, kRuleStep = 57;
constexpr float kIconX = 48, kRuleTextLeft = 76, kRuleTextWidth = 360;
constexpr float kTextSize = 15;

struct Line {
    std::vector<std::string> caps;  // key names, or nothing
    const char* picture;            // a picture in place of the caps, or null
    const char* text;               // the text key
};

std::string boundKey(GameAction a) { return KeyBindings::keyName(KeyBindings::instance().key(a)); }

std::vector<Line> linesOf(lv::InputDevice device) {
    switch (device) {
    case lv::InputDevice::Mouse:
        return {{{}, "more/button000.png", "HELP_MOUSE_RUN"},
                {{}, "ingame/ui_lens.png", "HELP_MOUSE_HINT"},
                {{}, "ingame/pause.png", "HELP_MOUSE_PAUSE"},
                {{}, "ingame/item_light-bulb.png", "HELP_MOUSE_TORCH"},
                {{}, "ingame/item_lightning.png", "HELP_MOUSE_FLASH"},
                {{GameText::get("HELP_WHEEL")}, nullptr, "HELP_MOUSE_SCROLL"}};
    case lv::InputDevice::Controller:
        return {{{GameText::get("HELP_DPAD")}, nullptr, "HELP_RUN"},
                {{"Y"}, nullptr, "HELP_PAD_Y"},
                {{"X"}, nullptr, "HELP_TORCH"},
                {{"Start"}, nullptr, "HELP_PAUSE"},
                {{"A", "B"}, nullptr, "HELP_PAD_MENUS"}};
    case lv::InputDevice::Keyboard: break;
    }
    std::string steer;
    for (GameAction a : {GameAction::Up, GameAction::Left, GameAction::Down, GameAction::Right}) steer += boundKey(a);
    return {
        {{"\u2191\u2190\u2193\u2192", steer}, nullptr, "HELP_RUN"},
        {{boundKey(GameAction::Hint)}, nullptr, "HELP_HINT"},
        {{boundKey(GameAction::Pause), KeyBindings::keyName(lv::KeyCode::Back)}, nullptr, "HELP_PAUSE"},
        {{boundKey(GameAction::Torch)}, nullptr, "HELP_TORCH"},
        {{boundKey(GameAction::Flash)}, nullptr, "HELP_FLASH"},
        {{KeyBindings::keyName(lv::KeyCode::Tab), KeyBindings::keyName(lv::KeyCode::Enter)}, nullptr, "HELP_MENUS"}};
}

lv::Label* wrapped(const std::string& text, float width, float size) {
    auto* label =
        lv::Label::createWithSystemFont(text, "", size, {width, 0}, lv::TextHAlign::Left, lv::TextVAlign::Center);
    label->setColor(NotePanel::kInk);
    label->setAnchorPoint({0, 0.5f});
    return label;
}

}  // namespace

lv::Scene* HelpScene::scene(Next next) {
    auto* scene = lv::Scene::create();
    scene->setName(kSceneName);
    if (auto* layer = HelpScene::create(next)) {
        const lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

HelpScene* HelpScene::create(Next next) {
    auto* layer = new HelpScene();
    layer->next_ = next;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool HelpScene::init() {
    if (!lv::Layer::init()) return false;
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    auto* board = lv::Sprite::create("more/board_v.png");
    board->setPosition(240, 400);
    board->setScale(bg.x, bg.y);
    board->setExtendsToWindow(true);
    addChild(board, 0);

    auto* top = lv::NineSlice::create("more/top.png", {}, {0, 0, 100, 90});
    top->setContentSize({480, 90});
    top->setAnchorPoint({0.5f, 1});
    top->setPosition(240, 800);
    addChild(top, 1);
    auto* bottom = lv::NineSlice::create("more/bottom.png", {}, {0, 0, 100, 90});
    bottom->setContentSize({480, 90});
    bottom->setAnchorPoint({0.5f, 0});
    bottom->setPosition(240, 0);
    addChild(bottom, 1);

    auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    panel->setContentSize(kPanel);
    panel->setPosition(240, kPanelY);
    addChild(panel, 1);
    lv::Label* title = MenuKit::inkLabel(GameText::get("HELP_TITLE"), 28, kPanel.width - 40);
    title->setPosition(240, kTitleY);
    addChild(title, 2);

    auto cb = [this](lv::MenuItem* i) { callback_btn(i); };
    tabMenu_ = lv::Menu::create();
    tabMenu_->setPosition(0, 0);
    addChild(tabMenu_, 2);
    addRules();

    // The maker's list of games only where it can be reached; without it
    // the start button takes the middle of the bar.
    const bool maker = Destinations::hasMakerPage();
    if (maker) {
        auto* more = lv::MenuItem::create("more/button_more_v00.png", "more/button_more_v01.png", cb);
        more->setTag(kBtnMore);
        more->setPosition(60, 45);
        auto* moreMenu = lv::Menu::create({more});
        moreMenu->setPosition(0, 0);
        addChild(moreMenu, 2);
    }

    auto* startItem = lv::MenuItem::create("more/button_start_v_e00.png", "more/button_start_v_e01.png", cb);
    startItem->setTag(kBtnStart);
    const lv::Vec2 start = maker ? lv::Vec2{290, 45} : lv::Vec2{240, 45};
    startItem->setPosition(start);
    auto* startMenu = lv::Menu::create({startItem});
    startMenu->setPosition(0, 0);
    addChild(startMenu, 2);
    keys_.setOffered(startItem);
    auto* wide = lv::ScaleBy::create(0.4f, 1.03f, 1);
    auto* tall = lv::ScaleBy::create(0.4f, 1, 1.05f);
    startItem->runAction(lv::RepeatForever::create(lv::Sequence::create(wide, wide->reverse(), tall, tall->reverse())));

    auto* hand = lv::Sprite::create("more/button000.png");
    hand->setPosition(start.x - 120, start.y + 15);
    auto* frames = lv::Animation::create(0.1f);
    for (const char* f : {"more/button000.png", "more/button001.png", "more/button002.png", "more/button001.png"})
        frames->addFrame(f, {0, 0, 66, 96});
    hand->runAction(lv::RepeatForever::create(lv::Animate::create(frames)));
    addChild(hand, 2, kTagHand);

    show(lv::lastInputDevice());
    scheduleUpdate();
    return true;
}

void HelpScene::addRules() {
    struct Rule {
        const char* picture;
        const char* text;
    };
    const Rule rules[] = {{"ingame/gate_r000.png", "HELP_GOAL"},
                          {"ingame/ui_lens.png", "HELP_HINTS"},
                          {"ingame/move.png", "HELP_DARK_MOVES"},
                          {"ingame/item_light-bulb.png", "HELP_DARK_LIGHTS"}};
    float y = kFirstRuleY;
    for (const Rule& r : rules) {
        auto* icon = lv::Sprite::create(r.picture);
        const float side = std::max(icon->getContentSize().width, icon->getContentSize().height);
        if (side > 0) icon->setScale(40 / side);
        icon->setPosition(kIconX, y);
        addChild(icon, 2);
        lv::Label* text = wrapped(GameText::get(r.text), kRuleTextWidth, kTextSize);
        text->setPosition(kRuleTextLeft, y);
        addChild(text, 2);
        y -= kRuleStep;
    }
}

void HelpScene::show(lv::InputDevice device) {
    shown_ = device;
    if (lv::Node* old = getChildByTag(kTagControls)) old->removeFromParent();
    auto* page = lv::Node::create();
    std::vector<lv::Node*> heads;
    float widest = 0;
    for (const Line& line : linesOf(device)) {
        lv::Node* head;
        if (line.picture) {
            head = lv::Sprite::create(line.picture);
            const float side = std::max(head->getContentSize().width, head->getContentSize().height);
            if (side > 0) head->setScale(kCapHeight / side);
            head->setAnchorPoint({0, 0.5f});
            widest = std::max(widest, head->getContentSize().width * head->getScaleX());
        } else {
            head = MenuKit::keyCaps(line.caps, kCapHeight, kCapsRoom);
            widest = std::max(widest, head->getContentSize().width * head->getScaleX());
        }
        heads.push_back(head);
    }
    const float textLeft = kCapsLeft + widest + kTextGap;
    float y = kFirstLineY;
    std::vector<Line> lines = linesOf(device);
    for (size_t i = 0; i < lines.size(); ++i) {
        heads[i]->setPosition(kCapsLeft, y);
        page->addChild(heads[i]);
        lv::Label* text = wrapped(GameText::get(lines[i].text), kTextRight - textLeft, kTextSize);
        text->setPosition(textLeft, y);
        page->addChild(text);
        y -= kLineStep;
    }
    addChild(page, 2, kTagControls);

    // The tabs: the page shown is green.
    const lv::InputDevice devices[3] = {lv::InputDevice::Keyboard, lv::InputDevice::Mouse, lv::InputDevice::Controller};
    const char* names[3] = {"HELP_KEYBOARD", "HELP_MOUSE", "HELP_CONTROLLER"};
    const int tags[3] = {kBtnKeyboard, kBtnMouse, kBtnController};
    const std::vector<float> x = MenuKit::spread(3, 240, kTab.width + 8);
    for (int i = 0; i < 3; ++i) {
        lv::MenuItem* old = tabs_[static_cast<size_t>(i)];
        lv::RefPtr<lv::MenuItem> keep(old);
        if (old) tabMenu_->removeChild(old);
        lv::MenuItem* tab = MenuKit::pillItem(
            GameText::get(names[i]), kTab, [this](lv::MenuItem* item) { callback_btn(item); }, devices[i] == device);
        tab->setTag(tags[i]);
        tab->setPosition(x[static_cast<size_t>(i)], kTabsY);
        tabMenu_->addItem(tab);
        tabs_[static_cast<size_t>(i)] = tab;
        if (old) keys_.focus().replaced(old, tab);
    }
}

void HelpScene::update(float) {
    // The page follows the device in the player's hands until a tab is
    // picked.
    if (!picked_ && lv::lastInputDevice() != shown_) show(lv::lastInputDevice());
}

void HelpScene::onEnter() {
    lv::Layer::onEnter();
    keys_.attach();
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
}

void HelpScene::onExit() {
    keys_.detach();
    lv::Layer::onExit();
}

void HelpScene::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    keys_.keyPressed(key);
}

void HelpScene::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (keys_.keyReleased(key)) return;
    if (key == lv::KeyCode::Back) start();
}

void HelpScene::start() {
    lv::Scene* next = next_ == Next::AfterIntro && MoreManager::getInstance()->isMoreViewOk()
                          ? MoreScene::createScene()
                          : MainLayer::createScene();
    lv::Director::instance().replaceScene(next);
}

void HelpScene::callback_btn(lv::MenuItem* sender) {
    switch (sender->getTag()) {
    case kBtnStart: start(); break;
    case kBtnMore: JNIManager::Instance()->cpp2java(JNIType::MAKER_APPS); break;
    case kBtnKeyboard:
    case kBtnMouse:
    case kBtnController:
        picked_ = true;
        show(sender->getTag() == kBtnKeyboard ? lv::InputDevice::Keyboard
             : sender->getTag() == kBtnMouse  ? lv::InputDevice::Mouse
                                              : lv::InputDevice::Controller);
        break;
    default: break;
    }
}
