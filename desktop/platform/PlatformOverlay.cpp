#include "desktop/platform/PlatformOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "desktop/platform/PlatformOverlayKit.h"
#include "engine/ClippingRect.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/NineSlice.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace {

constexpr float kWidth = 480, kHeight = 800;
// The game's dimmed backdrop behind a popup.
constexpr uint8_t kShadeOpacity = 200;
constexpr float kRingMargin = 6;
// How far sideways an arrow may go for each unit in its own direction, as
// on the game's screens (a cone of about 70 degrees either side).
constexpr float kMaxSlant = 3;
// Where and how the game's toast stands.
constexpr float kToastY = 210;
constexpr float kToastSize = 20;
constexpr float kToastWidest = 400;
constexpr float kToastPadding = 18;

lv::Vec2 centreOf(const lv::Rect& r) { return {r.midX(), r.midY()}; }

}  // namespace

PlatformOverlay::~PlatformOverlay() {
    textInput_.stop();
    stopListening();
    lv::EventDispatcher& d = lv::Director::instance().getEventDispatcher();
    if (shortcut_ && d.hasListener(shortcut_.get())) d.removeListener(shortcut_.get());
}

std::string PlatformOverlay::pageName() const { return pages_.empty() ? "none" : pages_.back()->name(); }

void PlatformOverlay::open(std::unique_ptr<PlatformOverlayPage> page, std::function<void()> onClose) {
    // Pages being replaced may be running the press that replaced them.
    for (auto& p : pages_) graveyard_.push_back(std::move(p));
    pages_.clear();
    pages_.push_back(std::move(page));
    pages_.back()->setGoBack([this] { back(); });
    onClose_ = std::move(onClose);
    keysDown_.clear();
    pageChanged();
    listen();
    settle();
}

void PlatformOverlay::push(std::unique_ptr<PlatformOverlayPage> page) {
    if (pages_.empty()) {
        open(std::move(page));
        return;
    }
    pages_.push_back(std::move(page));
    pages_.back()->setGoBack([this] { back(); });
    pageChanged();
}

void PlatformOverlay::back() {
    if (pages_.empty()) return;
    if (pages_.size() > 1) {
        graveyard_.push_back(std::move(pages_.back()));
        pages_.pop_back();
        pages_.back()->changed();
        pageChanged();
        settle();
        return;
    }
    std::function<void()> done = std::move(onClose_);
    close();
    if (done) done();
}

void PlatformOverlay::close() {
    for (auto& p : pages_) graveyard_.push_back(std::move(p));
    pages_.clear();
    onClose_ = nullptr;
    pageChanged();
    stopListening();
    settle();
}

void PlatformOverlay::pageChanged() {
    built_ = false;
    root_.reset();
    pageRoot_ = clip_ = list_ = ring_ = nullptr;
    controls_.clear();
    focus_.clear();
    focusShown_ = false;
    scroll_ = 0;
    pressed_.clear();
    touchDown_ = dragging_ = false;
    if (page() && page()->takesText())
        textInput_.start();
    else
        textInput_.stop();
}

void PlatformOverlay::setToast(const std::string& text) {
    if (text == toast_) return;
    toast_ = text;
    toastDirty_ = true;
}

void PlatformOverlay::setShortcut(lv::KeyCode key, std::function<void()> action) {
    shortcutKey_ = key;
    shortcutAction_ = std::move(action);
}

void PlatformOverlay::listenForShortcut() {
    if (!shortcutAction_) return;
    lv::EventDispatcher& d = lv::Director::instance().getEventDispatcher();
    if (!shortcut_) {
        auto* keys = lv::KeyboardListener::create();
        keys->onKeyReleased = [this](lv::KeyCode key, lv::Event* e) {
            if (key != shortcutKey_ || isOpen()) return;
            e->stopPropagation();
            std::function<void()> action = shortcutAction_;
            action();
        };
        shortcut_.reset(keys);
    }
    if (!d.hasListener(shortcut_.get())) d.addFixedListener(shortcut_.get(), kShortcutPriority);
}

void PlatformOverlay::listen() {
    lv::EventDispatcher& dispatcher = lv::Director::instance().getEventDispatcher();
    if (!touch_) {
        auto* touch = lv::TouchListener::create();
        touch->setSwallowTouches(true);
        touch->onTouchBegan = [this](lv::Touch* t, lv::Event*) {
            touchBegan(t->getLocation());
            return true;
        };
        touch->onTouchMoved = [this](lv::Touch* t, lv::Event*) { touchMoved(t->getLocation()); };
        touch->onTouchEnded = [this](lv::Touch* t, lv::Event*) { touchEnded(t->getLocation()); };
        touch->onTouchCancelled = [this](lv::Touch*, lv::Event*) {
            setPressed(pressed_, false);
            touchDown_ = dragging_ = false;
        };
        touch_.reset(touch);
    }
    if (!keys_) {
        auto* keys = lv::KeyboardListener::create();
        keys->onKeyPressed = [this](lv::KeyCode key, lv::Event* e) {
            e->stopPropagation();
            keyPressed(key);
        };
        keys->onKeyReleased = [this](lv::KeyCode key, lv::Event* e) {
            e->stopPropagation();
            keyReleased(key);
        };
        keys_.reset(keys);
    }
    if (!wheel_) {
        auto* w = lv::WheelListener::create();
        w->onWheel = [this](lv::WheelEvent* e) {
            e->stopPropagation();
            wheel(e->getLocation(), e->getNotches());
        };
        wheel_.reset(w);
    }
    // Registering again also puts them back after a dispatcher reset.
    for (lv::EventListener* l : {touch_.get(), keys_.get(), wheel_.get()})
        if (!dispatcher.hasListener(l)) dispatcher.addFixedListener(l, kListenerPriority);
}

void PlatformOverlay::stopListening() {
    lv::EventDispatcher& dispatcher = lv::Director::instance().getEventDispatcher();
    for (lv::EventListener* l : {touch_.get(), keys_.get(), wheel_.get()})
        if (l && dispatcher.hasListener(l)) dispatcher.removeListener(l);
}

void PlatformOverlay::build() {
    PlatformOverlayPage* p = page();
    built_ = true;
    root_.reset(lv::Node::create());
    auto* shade = lv::Sprite::createSolid({kWidth, kHeight}, lv::Color3B::black());
    shade->setPosition(kWidth / 2, kHeight / 2);
    shade->setOpacity(kShadeOpacity);
    root_->addChild(shade, 0);
    pageRoot_ = lv::Node::create();
    root_->addChild(pageRoot_, 1);
    PlatformOverlayPage::Build b;
    b.root = pageRoot_;
    b.list = lv::Node::create();
    p->build(b);
    listArea_ = b.listArea;
    listHeight_ = b.listHeight;
    controls_ = std::move(b.controls);
    auto* clip = lv::ClippingRect::create(listArea_);
    clip->addChild(b.list);
    root_->addChild(clip, 2);
    clip_ = clip;
    list_ = b.list;
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll());
    placeList();
    // The focus stays on the control of the same name, if it is still there.
    if (focus_.empty() || !find(focus_)) {
        focus_.clear();
        const std::string first = p->firstFocus();
        if (!first.empty() && find(first)) focus_ = first;
        for (const auto& c : controls_)
            if (focus_.empty() && c.focusable) focus_ = c.name;
    }
    ring_ = nullptr;
    placeFocus();
}

void PlatformOverlay::ensureBuilt() {
    PlatformOverlayPage* p = page();
    if (!p) return;
    const bool changed = p->takeChanged();
    if (built_ && !changed) return;
    // A page built again keeps its scroll, its focus and a held control.
    const std::string held = pressed_;
    build();
    pressed_.clear();
    if (!held.empty() && find(held)) setPressed(held, true);
}

void PlatformOverlay::refresh() {
    Busy busy(*this);
    PlatformOverlayPage* p = page();
    if (!p) return;
    if (textInput_.isStarted())
        for (const auto& edit : textInput_.take()) edit.erase ? p->erase() : p->typed(edit.text);
    if (p->refresh()) p->changed();
    ensureBuilt();
}

float PlatformOverlay::maxScroll() const { return std::max(0.0f, listHeight_ - listArea_.size.height); }

void PlatformOverlay::placeList() {
    if (list_) list_->setPosition(0, listArea_.maxY() + scroll_);
}

lv::Rect PlatformOverlay::shown(const PlatformOverlayPage::Control& c) const {
    if (!c.inList) return c.box;
    lv::Rect r = c.box;
    r.origin.y += listArea_.maxY() + scroll_;
    return r;
}

const PlatformOverlayPage::Control* PlatformOverlay::find(const std::string& name) const {
    for (const auto& c : controls_)
        if (c.name == name) return &c;
    return nullptr;
}

const PlatformOverlayPage::Control* PlatformOverlay::hit(lv::Vec2 at) const {
    // The last added lies on top; the backdrop, added first, takes what is left.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (it->inList && !listArea_.containsPoint(at)) continue;
        if (shown(*it).containsPoint(at)) return &*it;
    }
    return nullptr;
}

std::vector<PlatformOverlayPage::Control> PlatformOverlay::controls() {
    refresh();
    std::vector<PlatformOverlayPage::Control> out = controls_;
    for (auto& c : out) c.box = shown(c);
    return out;
}

lv::Rect PlatformOverlay::boxOf(const std::string& name) {
    refresh();
    const auto* c = find(name);
    return c ? shown(*c) : lv::Rect();
}

bool PlatformOverlay::press(const std::string& name) {
    Busy busy(*this);
    refresh();
    const auto* c = find(name);
    if (!c || !c->press) return false;
    std::function<void()> action = c->press;
    action();
    return true;
}

void PlatformOverlay::scrollBy(float units) {
    scroll_ = std::clamp(scroll_ + units, 0.0f, maxScroll());
    placeList();
    placeFocus();
}

void PlatformOverlay::bringIntoView(const std::string& name) {
    const auto* c = find(name);
    if (!c || !c->inList) return;
    const lv::Rect r = shown(*c);
    if (r.maxY() > listArea_.maxY())
        scrollBy(-(r.maxY() - listArea_.maxY()) - 8);
    else if (r.minY() < listArea_.minY())
        scrollBy(listArea_.minY() - r.minY() + 8);
}

void PlatformOverlay::setPressed(const std::string& name, bool down) {
    const auto* c = name.empty() ? nullptr : find(name);
    if (c && c->node) c->node->setScale(down ? 0.95f : 1.0f);
    pressed_ = down ? name : "";
}

void PlatformOverlay::moveFocus(lv::KeyCode key) {
    std::vector<const PlatformOverlayPage::Control*> targets;
    for (const auto& c : controls_)
        if (c.focusable) targets.push_back(&c);
    if (targets.empty()) return;
    const auto* current = find(focus_);
    if (!focusShown_ || !current) {
        // The first key shows where the focus is.
        focusShown_ = true;
        if (!current) focus_ = targets.front()->name;
        bringIntoView(focus_);
        placeFocus();
        return;
    }
    if (key == lv::KeyCode::Tab) {
        auto it = std::find(targets.begin(), targets.end(), current);
        const size_t i = it == targets.end() ? 0 : static_cast<size_t>(it - targets.begin());
        focus_ = targets[(i + 1) % targets.size()]->name;
    } else {
        const lv::Vec2 from = centreOf(shown(*current));
        lv::Vec2 dir;
        switch (key) {
        case lv::KeyCode::Up: dir = {0, 1}; break;
        case lv::KeyCode::Down: dir = {0, -1}; break;
        case lv::KeyCode::Left: dir = {-1, 0}; break;
        default: dir = {1, 0}; break;
        }
        const PlatformOverlayPage::Control* best = nullptr;
        float bestScore = 0;
        for (const auto* t : targets) {
            if (t == current) continue;
            const lv::Vec2 to = centreOf(shown(*t));
            const float dx = to.x - from.x, dy = to.y - from.y;
            const float along = dx * dir.x + dy * dir.y;
            const float across = std::fabs(dx * dir.y - dy * dir.x);
            if (along <= 1 || across > along * kMaxSlant) continue;
            const float score = along + across * 2;
            if (!best || score < bestScore) {
                best = t;
                bestScore = score;
            }
        }
        if (!best) return;
        focus_ = best->name;
    }
    bringIntoView(focus_);
    placeFocus();
}

void PlatformOverlay::placeFocus() {
    if (ring_) {
        ring_->removeFromParent();
        ring_ = nullptr;
    }
    const auto* c = find(focus_);
    if (!focusShown_ || !c || !root_) return;
    auto* ring = lv::NineSlice::create("ui/focus.png", {0, 0, 48, 48}, {18, 18, 12, 12});
    ring->setContentSize({c->box.size.width + 2 * kRingMargin, c->box.size.height + 2 * kRingMargin});
    ring->setPosition(c->box.midX(), c->box.midY());
    // In the list the ring scrolls and is clipped with its row.
    if (c->inList && list_)
        list_->addChild(ring, 100);
    else
        root_->addChild(ring, 3);
    ring_ = ring;
}

void PlatformOverlay::keyPressed(lv::KeyCode key) {
    Busy busy(*this);
    refresh();
    if (!page()) return;
    keysDown_.insert(key);
    switch (key) {
    case lv::KeyCode::Up:
    case lv::KeyCode::Down:
    case lv::KeyCode::Left:
    case lv::KeyCode::Right:
    case lv::KeyCode::Tab: moveFocus(key); break;
    case lv::KeyCode::Enter:
    case lv::KeyCode::Space:
        if (focusShown_ && find(focus_)) setPressed(focus_, true);
        break;
    case lv::KeyCode::PageUp: scrollBy(-listArea_.size.height * 0.9f); break;
    case lv::KeyCode::PageDown: scrollBy(listArea_.size.height * 0.9f); break;
    case lv::KeyCode::Home: scrollBy(-maxScroll()); break;
    case lv::KeyCode::End: scrollBy(maxScroll()); break;
    default: break;
    }
}

void PlatformOverlay::keyReleased(lv::KeyCode key) {
    Busy busy(*this);
    refresh();
    if (!page()) return;
    // A key held when the page opened belongs to what opened it.
    if (!keysDown_.erase(key)) return;
    if (key == lv::KeyCode::Back) {
        if (textInput_.isStarted() && textInput_.lastKeyWasErase()) return;  // erased as typed
        if (!page()->back()) back();
        return;
    }
    if (key != lv::KeyCode::Enter && key != lv::KeyCode::Space) return;
    const std::string held = pressed_;
    if (!focusShown_) {
        if (key == lv::KeyCode::Enter && page()->submit()) return;
        moveFocus(key);
        return;
    }
    setPressed(held, false);
    if (!held.empty() && held == focus_) press(held);
}

void PlatformOverlay::touchBegan(lv::Vec2 at) {
    Busy busy(*this);
    refresh();
    if (!page()) return;
    touchDown_ = true;
    dragging_ = false;
    touchStart_ = at;
    scrollAtTouch_ = scroll_;
    // A touch hides the focus until the next key, as on the game's screens.
    if (focusShown_) {
        focusShown_ = false;
        placeFocus();
    }
    const auto* c = hit(at);
    if (c) setPressed(c->name, true);
}

void PlatformOverlay::touchMoved(lv::Vec2 at) {
    Busy busy(*this);
    if (!touchDown_ || !page()) return;
    const bool inList = listArea_.containsPoint(touchStart_);
    if (!dragging_ && inList && maxScroll() > 0 && std::fabs(at.y - touchStart_.y) > kDragSlop) {
        dragging_ = true;
        setPressed(pressed_, false);
    }
    if (dragging_) {
        scroll_ = std::clamp(scrollAtTouch_ + (at.y - touchStart_.y), 0.0f, maxScroll());
        placeList();
        placeFocus();
    }
}

void PlatformOverlay::touchEnded(lv::Vec2 at) {
    Busy busy(*this);
    if (!touchDown_ || !page()) return;
    touchDown_ = false;
    const std::string held = pressed_;
    setPressed(held, false);
    if (dragging_) {
        dragging_ = false;
        return;
    }
    const auto* c = hit(at);
    if (c && !held.empty() && c->name == held) press(held);
}

void PlatformOverlay::wheel(lv::Vec2, float notches) {
    Busy busy(*this);
    refresh();
    if (!page()) return;
    // Rolled away from the player, what lies above comes into view.
    scrollBy(-notches * kWheelStep);
}

void PlatformOverlay::rebuildToast() {
    toastDirty_ = false;
    toastNode_.reset();
    if (toast_.empty()) return;
    // The look of the game's own toast: ink words on the popup panel.
    lv::Node* words = OverlayKit::text(toast_, kToastSize, OverlayKit::kInk, 0, false);
    if (words->getContentSize().width > kToastWidest - 2 * kToastPadding)
        words = OverlayKit::paragraph(toast_, kToastSize, OverlayKit::kInk, kToastWidest - 2 * kToastPadding);
    const lv::Size inside = words->getContentSize();
    lv::Node* panel =
        OverlayKit::panel({std::max(inside.width + 2 * kToastPadding, 160.0f), inside.height + 2 * kToastPadding});
    auto* node = lv::Node::create();
    node->addChild(panel);
    node->addChild(words, 1);
    node->setPosition(kWidth / 2, kToastY);
    toastNode_.reset(node);
}

void PlatformOverlay::draw(lv::Renderer& renderer) {
    if (!renderer.hasContext()) {
        refresh();
        return;
    }
    refresh();
    if (toastDirty_) rebuildToast();
    if (!root_ && !toastNode_) return;
    if (root_) root_->visit(renderer, lv::Affine::identity(), true);
    if (toastNode_) toastNode_->visit(renderer, lv::Affine::identity(), true);
    renderer.flush();
}
