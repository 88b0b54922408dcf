/*
 * Shows the source's status and choices as a menu and passes the index of the taken choice back to
 * the owner. Each draw() pulls fresh content through refresh(), which raises dirty_ only on a
 * difference, and rebuild() then makes the nodes anew. Two sets of listeners are at work: the
 * opener stays registered from listenForOpening() until destruction, while the page's own touch
 * and key listeners come and go with open() and close().
 */
#include "desktop/platform/PlatformOverlayRacePage.h"

#include <utility>

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/KeyCode.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace {

constexpr float kWidth = 480, kHeight = 800;
constexpr float kTitleY = 740, kStatusY = 690, kFirstChoiceY = 620, kChoiceStep = 44;
// Less than kChoiceStep, so neighbouring lines never overlap and a strip of 6 between them belongs
// to neither.
constexpr float kChoiceHeight = 38;
// Counts on the letter codes following one another in KeyCode, as they do in ASCII: R is 17 after
// A.
const lv::KeyCode kOpenKey = static_cast<lv::KeyCode>(static_cast<int>(lv::KeyCode::A) + ('r' - 'a'));

}  // namespace

PlatformOverlayRacePage::~PlatformOverlayRacePage() {
    stopListening();
    // stopListening() leaves the opener alone because close() uses it too and R must go on working
    // after that. An open page is destroyed without a call to openChanged_.
    if (opener_) {
        lv::EventDispatcher& d = lv::Director::instance().getEventDispatcher();
        if (d.hasListener(opener_.get())) d.removeListener(opener_.get());
    }
}

void PlatformOverlayRacePage::setSource(std::function<Content()> content, std::function<void(size_t)> choose,
                                        std::function<void(bool)> openChanged) {
    source_ = std::move(content);
    choose_ = std::move(choose);
    openChanged_ = std::move(openChanged);
}

void PlatformOverlayRacePage::listenForOpening() {
    lv::EventDispatcher& d = lv::Director::instance().getEventDispatcher();
    if (!opener_) {
        auto* keys = lv::KeyboardListener::create();
        keys->onKeyReleased = [this](lv::KeyCode key, lv::Event* e) {
            if (key != kOpenKey || open_) return;
            e->stopPropagation();
            open();
        };
        opener_.reset(keys);
    }
    if (!d.hasListener(opener_.get())) d.addFixedListener(opener_.get(), kOpenerPriority);
}

void PlatformOverlayRacePage::open() {
    if (open_) return;
    open_ = true;
    choice_ = 0;
    dirty_ = true;
    listen();
    // The owner is told before the first refresh(), so the content already reflects whatever it
    // starts here. open_ must be set by then, or refresh() would return at once.
    if (openChanged_) openChanged_(true);
    refresh();
}

void PlatformOverlayRacePage::close() {
    if (!open_) return;
    // Cleared before the callback runs, so a close() from inside it does nothing.
    open_ = false;
    dirty_ = true;
    stopListening();
    if (openChanged_) openChanged_(false);
}

void PlatformOverlayRacePage::refresh() {
    if (!open_ || !source_) return;
    Content c = source_();
    if (c.status != content_.status || c.choices != content_.choices) {
        content_ = std::move(c);
        dirty_ = true;
    }
    // The choice is kept by index, not by text. When the list shrinks it moves to the last line:
    // choice 4 of five becomes 1 when two are left. With no choices it stays as it is, and
    // choose() checks the range.
    if (!content_.choices.empty() && choice_ >= content_.choices.size()) {
        choice_ = content_.choices.size() - 1;
        dirty_ = true;
    }
}

void PlatformOverlayRacePage::moveChoice(int by) {
    if (content_.choices.empty()) return;
    const int n = static_cast<int>(content_.choices.size());
    // The second "+ n) % n" is needed because % keeps the sign of a negative number: from 0 up by
    // one among three gives -1, then 2, the last line.
    choice_ = static_cast<size_t>(((static_cast<int>(choice_) + by) % n + n) % n);
    dirty_ = true;
}

void PlatformOverlayRacePage::choose() {
    if (choice_ < content_.choices.size() && choose_) choose_(choice_);
    // Shows the effect of the choice without waiting for the next draw(); does nothing if the
    // callback closed the page.
    refresh();
}

int PlatformOverlayRacePage::choiceAt(float y, size_t choices) {
    for (size_t i = 0; i < choices; ++i) {
        float centre = kFirstChoiceY - kChoiceStep * static_cast<float>(i);
        if (y >= centre - kChoiceHeight / 2 && y <= centre + kChoiceHeight / 2) return static_cast<int>(i);
    }
    return -1;
}

void PlatformOverlayRacePage::listen() {
    lv::EventDispatcher& dispatcher = lv::Director::instance().getEventDispatcher();
    if (!touch_) {
        auto* touch = lv::TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [](lv::Touch*, lv::Event*) { return true; };
        touch->onTouchEnded = [this](lv::Touch* t, lv::Event*) {
            // Only the height where the touch ends counts, so a line can be clicked across the
            // full width. A touch beside the lines is still swallowed but leaves the page open.
            int at = choiceAt(t->getLocation().y, content_.choices.size());
            if (at < 0) return;
            choice_ = static_cast<size_t>(at);
            dirty_ = true;
            choose();
        };
        touch_.reset(touch);
    }
    if (!keys_) {
        auto* keys = lv::KeyboardListener::create();
        keys->onKeyPressed = [](lv::KeyCode, lv::Event* e) { e->stopPropagation(); };
        keys->onKeyReleased = [this](lv::KeyCode key, lv::Event* e) {
            // Stopped before the key is handled: otherwise R would close the page here, and the
            // opener behind it would find open_ false and open it again on the same release.
            e->stopPropagation();
            switch (key) {
            case lv::KeyCode::Up: moveChoice(-1); break;
            case lv::KeyCode::Down: moveChoice(1); break;
            case lv::KeyCode::Enter:
            case lv::KeyCode::Space: choose(); break;
            case lv::KeyCode::Back: close(); break;
            default:
                if (key == kOpenKey) close();
                break;
            }
        };
        keys_.reset(keys);
    }
    dispatcher.addFixedListener(touch_.get(), kListenerPriority);
    dispatcher.addFixedListener(keys_.get(), kListenerPriority);
}

void PlatformOverlayRacePage::stopListening() {
    lv::EventDispatcher& dispatcher = lv::Director::instance().getEventDispatcher();
    if (touch_ && dispatcher.hasListener(touch_.get())) dispatcher.removeListener(touch_.get());
    if (keys_ && dispatcher.hasListener(keys_.get())) dispatcher.removeListener(keys_.get());
}

void PlatformOverlayRacePage::rebuild() {
    dirty_ = false;
    root_.reset();
    if (!open_) return;
    lv::Node* root = lv::Node::create();
    root_.reset(root);
    auto* shade = lv::Sprite::createSolid({kWidth, kHeight}, lv::Color3B::black());
    shade->setPosition(kWidth / 2, kHeight / 2);
    shade->setOpacity(225);
    root->addChild(shade, 0);
    auto add = [&](const std::string& text, float size, float y, lv::Color3B colour) {
        auto* label = lv::Label::createWithSystemFont(text, "", size, {440, 0}, lv::TextHAlign::Center);
        if (!label) return;
        label->setPosition(kWidth / 2, y);
        label->setColor(colour);
        root->addChild(label, 2);
    };
    add("Two-player race", 28, kTitleY, {255, 255, 255});
    add(content_.status, 18, kStatusY, {190, 190, 190});
    for (size_t i = 0; i < content_.choices.size(); ++i) {
        const float y = kFirstChoiceY - kChoiceStep * static_cast<float>(i);
        const bool chosen = i == choice_;
        if (chosen) {
            // As tall as the area choiceAt() accepts, and at order 1, between the shade and the
            // text.
            auto* bar = lv::Sprite::createSolid({420, kChoiceHeight}, {255, 214, 90});
            bar->setPosition(kWidth / 2, y);
            bar->setOpacity(60);
            root->addChild(bar, 1);
        }
        add(content_.choices[i], 19, y, chosen ? lv::Color3B{255, 214, 90} : lv::Color3B{235, 235, 235});
    }
    add("Up/Down choose, Enter join or host, Esc or R close", 14, 22, {170, 170, 170});
}

void PlatformOverlayRacePage::draw(lv::Renderer& renderer) {
    // Runs before the context check, so content() and choice() stay current even when nothing can
    // be drawn.
    refresh();
    if (!renderer.hasContext()) return;
    if (dirty_) rebuild();
    if (!root_) return;
    root_->visit(renderer, lv::Affine::identity(), true);
    renderer.flush();
}
