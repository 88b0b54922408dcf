#include "game/consent/AgreeScene.h"

#include <cstdio>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NineSlice.h"
#include "game/app/IntroScene.h"
#include "game/app/SafeareaManager.h"
#include "game/consent/GDPRScene.h"
#include "game/consent/GdprManager.h"
#include "game/progress/PlayerInfo.h"

namespace {

constexpr float kPanelWidth = 480, kPanelHeight = 300;
constexpr float kViewWidth = 454, kViewHeight = 274;
// The view sits this far inside its panel on every side: 480 - 2 * 13 = 454 and 300 - 2 * 13 =
// 274. Change the three together.
constexpr float kViewInset = 13;
constexpr float kFontSize = 20;
constexpr uint8_t kPressedOpacity = 100;

}  // namespace

lv::Scene* AgreeScene::createScene() {
    auto* scene = lv::Scene::create();
    scene->setName(kSceneName);
    if (auto* layer = AgreeScene::create()) {
        lv::Vec2 s = SafeareaManager::getInstance()->getScreenScale();
        layer->setScale(s.x, s.y);
        scene->addChild(layer);
    }
    return scene;
}

AgreeScene* AgreeScene::create() {
    auto* layer = new AgreeScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool AgreeScene::init() {
    if (!lv::Layer::init()) return false;
    texts_ = lv::PropertyList::load(kTextsFile);
    // The agreement counts only when the player had both documents to read:
    // a missing, unreadable or malformed file shows empty boxes.
    auto holdsALine = [this](const char* keyFormat, int lines) {
        for (int i = 0; i < lines; ++i) {
            char key[40];
            std::snprintf(key, sizeof key, keyFormat, i);
            if (!texts_.stringFor(key).empty()) return true;
        }
        return false;
    };
    textsLoaded_ = holdsALine("agree_content_%d", kTermsLines) && holdsALine("user_content_%d", kPolicyLines);

    const lv::Size visible = lv::Director::instance().getVisibleSize();
    const float w = visible.width, h = visible.height;
    auto* bg = lv::Sprite::createSolid({480, 800}, {40, 40, 40});
    bg->setPosition(w / 2, h / 2);
    lv::Vec2 bgScale = SafeareaManager::getInstance()->getBgScale();
    bg->setScale(bgScale.x, bgScale.y);
    bg->setExtendsToWindow(true);
    addChild(bg);

    termsView_ = buildTextBox(h / 2 + 250, "agree_content_%d", kTermsLines, kTagTermsPanel);
    termsBox_ = buildCheckBox(450, kTagTermsBox);
    termsMark_ = static_cast<lv::Sprite*>(termsBox_->getChildByTag(kTagMark));
    policyView_ = buildTextBox(250, "user_content_%d", kPolicyLines, kTagPolicyPanel);
    policyBox_ = buildCheckBox(50, kTagPolicyBox);
    policyMark_ = static_cast<lv::Sprite*>(policyBox_->getChildByTag(kTagMark));

    touchObjects_[termsBox_] = kIdTerms;
    touchObjects_[policyBox_] = kIdPolicy;

    // The keyboard focus: a light frame round the focused box, four bars
    // placed by showFocus().
    auto* focus = lv::Node::create();
    for (int i = 0; i < 4; ++i) focus->addChild(lv::Sprite::createSolid({1, 1}, {255, 214, 64}));
    focus->setVisible(false);
    addChild(focus, 11, kTagFocus);
    return true;
}

lv::ScrollView* AgreeScene::buildTextBox(float centreY, const char* keyFormat, int lines, int panelTag) {
    const lv::Size visible = lv::Director::instance().getVisibleSize();
    auto* panel = lv::NineSlice::create("agree/popup.png", lv::Rect(), lv::Rect(18, 18, 12, 12));
    panel->setPreferredSize({kPanelWidth, kPanelHeight});
    panel->setPosition(visible.width / 2, centreY);
    addChild(panel, 1, panelTag);

    auto* view = lv::ScrollView::create({kViewWidth, kViewHeight});
    view->setPosition(kViewInset, kViewInset);
    panel->addChild(view);

    // Stacked from the bottom up, the last paragraph first, so that the
    // first one is the top line.
    float y = 0;
    // The anchor is the bottom edge, so y is where the next label up begins. With two paragraphs,
    // the last 20 high and the first 40 high, the last goes at 0, the first at 20, and the
    // container becomes 60 high.
    for (int i = lines - 1; i >= 0; --i) {
        char key[40];
        std::snprintf(key, sizeof key, keyFormat, i);
        auto* label = lv::Label::createWithSystemFont(texts_.stringFor(key), "", kFontSize, {kViewWidth, 0},
                                                      lv::TextHAlign::Left);
        label->setColor({0, 0, 0});
        label->setAnchorPoint({0.5f, 0});
        label->setPosition(kViewWidth / 2, y);
        view->getContainer()->addChild(label);
        y += label->getContentSize().height;
    }
    view->setContainerSize({kViewWidth, y});
    return view;
}

lv::Sprite* AgreeScene::buildCheckBox(float y, int tag) {
    auto* box = lv::Sprite::create("agree/notice_check_00.png");
    box->setPosition(240, y);
    addChild(box, 10, tag);
    auto* mark = lv::Sprite::create("agree/notice_check_01.png");
    mark->setPosition(50, 35);
    mark->setVisible(false);
    // The mark is a hidden child found again by its tag in init(), so it moves with the box and
    // ticking only changes its visibility.
    box->addChild(mark, 0, kTagMark);
    return box;
}

void AgreeScene::onEnter() {
    lv::Layer::onEnter();
    auto* touches = lv::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](lv::Touch* t, lv::Event* e) { return onTouchBegan(t, e); };
    touches->onTouchMoved = [this](lv::Touch* t, lv::Event* e) { onTouchMoved(t, e); };
    touches->onTouchEnded = [this](lv::Touch* t, lv::Event* e) { onTouchEnded(t, e); };
    touches->onTouchCancelled = [this](lv::Touch* t, lv::Event* e) { onTouchCancelled(t, e); };
    touches_.sceneGraph(touches, this);
    auto* keys = lv::KeyboardListener::create();
    keys->onKeyPressed = [this](lv::KeyCode k, lv::Event* e) { onKeyPressed(k, e); };
    keys_.sceneGraph(keys, this);
}

void AgreeScene::onExit() {
    touches_.reset();
    keys_.reset();
    lv::Layer::onExit();
}

// Picks the touched box with the highest z order; on a tie the one met first stays. Bounding boxes
// are in the layer's space, hence the conversion. The result is true even when no box is hit, so
// the later handlers have to cope with pressed_ being null.
bool AgreeScene::onTouchBegan(lv::Touch* touch, lv::Event*) {
    const lv::Vec2 at = convertToNodeSpace(touch->getLocation());
    for (const auto& [node, id] : touchObjects_) {
        if (!node->getBoundingBox().containsPoint(at)) continue;
        if (!pressed_) {
            pressed_ = node;
            // Stored before the dimming, because setTouchObjectOpacity() ignores calls while
            // pressedId_ is below 2.
            pressedId_ = id;
            setTouchObjectOpacity(node, kPressedOpacity);
        } else if (node->getLocalZOrder() > pressed_->getLocalZOrder()) {
            setTouchObjectOpacity(pressed_, 255);
            pressed_ = node;
            pressedId_ = id;
            setTouchObjectOpacity(node, kPressedOpacity);
        }
    }
    return true;
}

void AgreeScene::onTouchMoved(lv::Touch* touch, lv::Event*) {
    if (!pressed_) return;
    const lv::Vec2 at = convertToNodeSpace(touch->getLocation());
    // Sliding off the box only undoes the dimming. The box stays pressed, so sliding back dims it
    // again and lifting there still counts.
    setTouchObjectOpacity(pressed_, pressed_->getBoundingBox().containsPoint(at) ? kPressedOpacity : 255);
}

void AgreeScene::onTouchEnded(lv::Touch* touch, lv::Event*) {
    if (!pressed_) return;
    lv::Node* node = pressed_;
    const int id = pressedId_;
    // The opacity is restored while pressedId_ still holds the box's id, since the call depends on
    // it. The press is then cleared before callback_btn(), which may already start the change of
    // scene.
    setTouchObjectOpacity(node, 255);
    pressed_ = nullptr;
    pressedId_ = kIdNone;
    if (node->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) callback_btn(id);
}

void AgreeScene::onTouchCancelled(lv::Touch*, lv::Event*) {}

void AgreeScene::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (!touches_ || !touches_.get()->isEnabled()) return;
    switch (key) {
    case lv::KeyCode::Back: lv::Director::instance().end(); break;
    case lv::KeyCode::Left:
    case lv::KeyCode::Right:
    case lv::KeyCode::Tab:
        focusedId_ = focusedId_ == kIdTerms ? kIdPolicy : kIdTerms;
        showFocus();
        break;
    case lv::KeyCode::Up:
    case lv::KeyCode::Down: {
        // Reads on in the text above the focused box.
        if (focusedId_ == kIdNone) {
            focusedId_ = kIdTerms;
            showFocus();
        }
        lv::ScrollView* view = focusedId_ == kIdTerms ? termsView_ : policyView_;
        view->setContentOffset(view->getContentOffset() + (key == lv::KeyCode::Down ? kKeyScroll : -kKeyScroll));
        break;
    }
    case lv::KeyCode::Enter:
    case lv::KeyCode::Space:
        if (focusedId_ == kIdNone) {
            focusedId_ = kIdTerms;
            showFocus();
        } else {
            callback_btn(focusedId_);
        }
        break;
    default: break;
    }
}

void AgreeScene::showFocus() {
    lv::Node* focus = getChildByTag(kTagFocus);
    lv::Node* box = focusedId_ == kIdTerms ? termsBox_ : policyBox_;
    if (!focus || !box) return;
    const lv::Rect r = box->getBoundingBox();
    constexpr float kBar = 4, kGap = 3;
    const float w = r.size.width + 2 * (kGap + kBar), h = r.size.height + 2 * (kGap + kBar);
    focus->setPosition(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    const struct {
        float x, y, w, h;
    } bars[] = {{0, (h - kBar) / 2, w, kBar},
                {0, -(h - kBar) / 2, w, kBar},
                {-(w - kBar) / 2, 0, kBar, h},
                {(w - kBar) / 2, 0, kBar, h}};
    for (size_t i = 0; i < 4 && i < focus->getChildren().size(); ++i) {
        lv::Node* bar = focus->getChildren()[i];
        bar->setPosition(bars[i].x, bars[i].y);
        bar->setScale(bars[i].w, bars[i].h);
    }
    focus->setVisible(true);
}

void AgreeScene::setTouchObjectOpacity(lv::Node* node, uint8_t opacity) {
    if (pressedId_ < 2 || !node) return;
    // The children are set one by one so that the tick mark dims together with its box.
    for (lv::Node* child : node->getChildren()) child->setOpacity(opacity);
    node->setOpacity(opacity);
}

// Flips the tick, so a second press takes it back. An unknown id returns before checkAgree() and
// changes nothing.
void AgreeScene::callback_btn(int id) {
    if (id == kIdTerms) {
        termsTicked = !termsTicked;
        termsMark_->setVisible(termsTicked);
    } else if (id == kIdPolicy) {
        policyTicked = !policyTicked;
        policyMark_->setVisible(policyTicked);
    } else {
        return;
    }
    checkAgree();
}

void AgreeScene::checkAgree() {
    if (!termsTicked || !policyTicked) return;
    if (textsLoaded_) PlayerInfo::getInstance()->setUseAgree();
    // Leaves once: the scene is on its way out.
    if (touches_) touches_.get()->setEnabled(false);
    lv::Scene* next = GdprManager::getInstance()->showConsent ? GDPRScene::createScene() : IntroScene::createScene();
    lv::Director::instance().replaceScene(next);
}
