/*
 * Keeps the list and the toast as plain data and turns them into engine nodes only inside draw().
 * open(), close() and setToast() store the new state and raise dirty_; the next draw() with a
 * context rebuilds the whole tree from it, and later frames reuse that tree until something
 * changes. Input follows the list alone: its listeners are registered by open() and removed by
 * close(), and a toast by itself blocks nothing.
 */
#include "desktop/platform/PlatformOverlay.h"

#include <utility>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace {

constexpr float kWidth = 480, kHeight = 800;
constexpr float kTitleY = 752, kFirstLineY = 706, kLineStep = 22.5f;

}  // namespace

// The listeners' callbacks hold `this`, so they must leave the dispatcher before the object goes.
PlatformOverlay::~PlatformOverlay() { stopListening(); }

// Opening over a list that is already open replaces its lines and drops the earlier onClose
// without calling it.
void PlatformOverlay::open(std::vector<std::string> lines, std::function<void()> onClose) {
    lines_ = std::move(lines);
    onClose_ = std::move(onClose);
    open_ = true;
    dirty_ = true;
    listen();
}

void PlatformOverlay::close() {
    open_ = false;
    lines_.clear();
    onClose_ = nullptr;
    dirty_ = true;
    stopListening();
}

void PlatformOverlay::closeByPlayer() {
    // Taken out first because close() clears onClose_, and called last so that the callback finds
    // the list closed and may open another.
    std::function<void()> done = std::move(onClose_);
    close();
    if (done) done();
}

void PlatformOverlay::setToast(const std::string& text) {
    if (text == toast_) return;
    toast_ = text;
    dirty_ = true;
}

void PlatformOverlay::listen() {
    lv::EventDispatcher& dispatcher = lv::Director::instance().getEventDispatcher();
    if (!touch_) {
        auto* touch = lv::TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [](lv::Touch*, lv::Event*) { return true; };
        touch->onTouchEnded = [this](lv::Touch*, lv::Event*) { closeByPlayer(); };
        touch_.reset(touch);
    }
    if (!keys_) {
        auto* keys = lv::KeyboardListener::create();
        keys->onKeyPressed = [](lv::KeyCode, lv::Event* e) { e->stopPropagation(); };
        keys->onKeyReleased = [this](lv::KeyCode key, lv::Event* e) {
            e->stopPropagation();
            if (key == lv::KeyCode::Back) closeByPlayer();
        };
        keys_.reset(keys);
    }
    // Registering again also puts them back after a dispatcher reset.
    dispatcher.addFixedListener(touch_.get(), kListenerPriority);
    dispatcher.addFixedListener(keys_.get(), kListenerPriority);
}

void PlatformOverlay::stopListening() {
    // Each listener is looked up before removal, since the list may never have been opened or the
    // dispatcher may have been reset. The objects are kept for the next open().
    lv::EventDispatcher& dispatcher = lv::Director::instance().getEventDispatcher();
    if (touch_ && dispatcher.hasListener(touch_.get())) dispatcher.removeListener(touch_.get());
    if (keys_ && dispatcher.hasListener(keys_.get())) dispatcher.removeListener(keys_.get());
}

void PlatformOverlay::rebuild() {
    dirty_ = false;
    root_.reset();
    if (!open_ && toast_.empty()) return;
    lv::Node* root = lv::Node::create();
    root_.reset(root);
    if (open_) {
        auto* shade = lv::Sprite::createSolid({kWidth, kHeight}, lv::Color3B::black());
        shade->setPosition(kWidth / 2, kHeight / 2);
        shade->setOpacity(225);
        root->addChild(shade, 0);
        for (size_t i = 0; i < lines_.size(); ++i) {
            bool title = i == 0;
            auto* label = lv::Label::createWithSystemFont(lines_[i], "", title ? 26.0f : 17.0f, {440, 0},
                                                          title ? lv::TextHAlign::Center : lv::TextHAlign::Left);
            if (!label) continue;
            label->setPosition(kWidth / 2, title ? kTitleY : kFirstLineY - kLineStep * static_cast<float>(i - 1));
            if (!title && lines_[i].rfind("[x]", 0) == 0) label->setColor({255, 214, 90});
            root->addChild(label, 1);
        }
        auto* hint = lv::Label::createWithSystemFont("Click or press Esc to close", "", 14.0f);
        if (hint) {
            hint->setPosition(kWidth / 2, 22);
            hint->setOpacity(170);
            root->addChild(hint, 1);
        }
    }
    if (!toast_.empty()) {
        auto* back = lv::Sprite::createSolid({420, 46}, lv::Color3B::black());
        back->setPosition(kWidth / 2, 130);
        back->setOpacity(200);
        // Orders 2 and 3 put the toast above the list's shade (0) and text (1) when both show.
        root->addChild(back, 2);
        auto* label = lv::Label::createWithSystemFont(toast_, "", 18.0f);
        if (label) {
            label->setPosition(kWidth / 2, 130);
            root->addChild(label, 3);
        }
    }
}

void PlatformOverlay::draw(lv::Renderer& renderer) {
    // Leaves before dirty_ is cleared, so a change made without a context is still built once
    // there is one.
    if (!renderer.hasContext()) return;
    if (dirty_) rebuild();
    if (!root_) return;
    root_->visit(renderer, lv::Affine::identity(), true);
    renderer.flush();
}
