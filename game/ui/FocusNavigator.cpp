#include "game/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "game/ui/Button.h"

namespace {

// The game's ink-and-gold ring, breathing gently so that it reads as
// "here" and not as part of the art: a rounded frame stretched around a
// button, or a circle scaled to a round one (every square button of the
// game is round).
constexpr const char* kFramePicture = "ui/focus.png";
constexpr const char* kRoundPicture = "ui/focus_round.png";
constexpr float kRoundSlack = 0.04f;
// The round picture's ring is drawn at this share of its size.
constexpr float kRoundRing = 116.0f / 128.0f;
constexpr float kMargin = 6;
constexpr float kBreathSeconds = 1.2f;
// Rows of the reading order: centres closer than this share a row.
constexpr float kRowTolerance = 24;
// How far sideways an arrow may go for each unit in its own direction
// (a cone of about 70 degrees either side).
constexpr float kMaxSlant = 3;

std::vector<FocusNavigator*>& attachedNavigators() {
    static std::vector<FocusNavigator*> all;
    return all;
}
unsigned long nextOrder = 0;

bool inSubtree(const lv::Node* node, const lv::Node* root) {
    for (const lv::Node* n = node; n; n = n->getParent())
        if (n == root) return true;
    return false;
}

bool shownInTree(const lv::Node* node) {
    for (const lv::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

lv::Vec2 centreOf(const lv::Node* target) {
    lv::Rect r = FocusNavigator::boxOf(target);
    return {r.midX(), r.midY()};
}

bool isBackdrop(const lv::Node* target) {
    lv::Size design = lv::Director::instance().getDesignSize();
    lv::Rect r = FocusNavigator::boxOf(target);
    return r.size.width >= design.width * 0.9f && r.size.height >= design.height * 0.9f;
}

// The frame drawn around the focused button, as a child of the navigator's
// root so that it moves, scales and fades with the screen.
class FocusFrame : public lv::Node {
public:
    static FocusFrame* create() {
        auto* f = new FocusFrame();
        f->init();
        f->autorelease();
        return f;
    }

    bool init() override {
        if (!lv::Node::init()) return false;
        ring_ = lv::NineSlice::create(kFramePicture, {0, 0, 48, 48}, {18, 18, 12, 12});
        addChild(ring_);
        circle_ = lv::Sprite::create(kRoundPicture);
        circle_->setVisible(false);
        addChild(circle_);
        scheduleUpdate();
        return true;
    }

    // The box to surround, in the parent's space; the ring stays on the
    // screen even around a button at its edge.
    void surround(const lv::Rect& box, const lv::Rect& screen) {
        const bool round = isRound(box);
        ring_->setVisible(!round);
        circle_->setVisible(round);
        if (round) {
            const float diameter = box.size.width + 2 * kMargin;
            const float picture = std::max(circle_->getContentSize().width, 1.0f);
            circle_->setScale(diameter / (picture * kRoundRing));
            circle_->setPosition(box.midX(), box.midY());
            return;
        }
        const float x0 = std::max(box.minX() - kMargin, screen.minX());
        const float y0 = std::max(box.minY() - kMargin, screen.minY());
        const float x1 = std::min(box.maxX() + kMargin, screen.maxX());
        const float y1 = std::min(box.maxY() + kMargin, screen.maxY());
        ring_->setContentSize({std::max(36.0f, x1 - x0), std::max(36.0f, y1 - y0)});
        ring_->setPosition((x0 + x1) / 2, (y0 + y1) / 2);
    }

    bool isShowingRound() const { return circle_->isVisible(); }

    void update(float dt) override {
        time_ = std::fmod(time_ + dt, kBreathSeconds);
        const float wave = 0.5f + 0.5f * std::cos(time_ / kBreathSeconds * 6.2831853f);
        const auto opacity = static_cast<uint8_t>(190 + 65 * wave);
        ring_->setOpacity(opacity);
        circle_->setOpacity(opacity);
    }

    static bool isRound(const lv::Rect& box) {
        const float w = box.size.width, h = box.size.height;
        return w > 0 && h > 0 && std::fabs(w - h) <= kRoundSlack * std::max(w, h);
    }

private:
    lv::NineSlice* ring_ = nullptr;
    lv::Sprite* circle_ = nullptr;
    float time_ = 0;
};

}  // namespace

FocusNavigator::~FocusNavigator() {
    detach();
    if (frame_) frame_->removeFromParent();
}

void FocusNavigator::attach() {
    if (attached_) return;
    attached_ = true;
    order_ = nextOrder++;
    attachedNavigators().push_back(this);
    auto* touches = lv::TouchListener::create();
    touches->onTouchBegan = [this](lv::Touch*, lv::Event*) {
        onTouch();
        return false;
    };
    // Ahead of everything, claiming nothing: it only watches for the mouse.
    touches_.fixed(touches, -2000000, root_);
}

void FocusNavigator::detach() {
    if (!attached_) return;
    attached_ = false;
    auto& all = attachedNavigators();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    touches_.reset();
    armed_.reset();
    hideFrame();
}

FocusNavigator* FocusNavigator::front() {
    // A popup opened over a screen may have come on stage before the screen
    // attached its own navigator: one with another inside it is never front.
    const auto& all = attachedNavigators();
    FocusNavigator* best = nullptr;
    for (FocusNavigator* n : all) {
        const bool covered = std::any_of(
            all.begin(), all.end(), [n](const FocusNavigator* o) { return o != n && inSubtree(o->root_, n->root_); });
        if (!covered && (!best || n->order_ > best->order_)) best = n;
    }
    return best;
}

bool FocusNavigator::isFront() const { return attached_ && front() == this; }

lv::Rect FocusNavigator::boxOf(const lv::Node* target) {
    if (auto* b = dynamic_cast<const Button*>(target)) return b->getRect();
    const lv::Node* parent = target->getParent();
    lv::Rect box = target->getBoundingBox();
    return parent ? parent->getNodeToWorldTransform().apply(box) : box;
}

std::vector<lv::Node*> FocusNavigator::targets() const {
    std::vector<lv::Node*> found;
    if (!shownInTree(root_)) return found;
    const auto& all = attachedNavigators();
    std::function<void(lv::Node*)> visit = [&](lv::Node* n) {
        if (!n->isVisible() || n == frame_.get()) return;
        if (n != root_ && std::any_of(all.begin(), all.end(), [n](const FocusNavigator* f) { return f->root_ == n; }))
            return;
        if (auto* b = dynamic_cast<Button*>(n)) {
            if (b->hasCallback() && !isBackdrop(b)) found.push_back(b);
            return;
        }
        if (auto* item = dynamic_cast<lv::MenuItem*>(n)) {
            if (item->isEnabled() && item->hasCallback() && !isBackdrop(item)) found.push_back(item);
            return;
        }
        if (auto* menu = dynamic_cast<lv::Menu*>(n); menu && !menu->isEnabled()) return;
        for (lv::Node* child : n->getChildren()) visit(child);
    };
    visit(root_);

    std::stable_sort(found.begin(), found.end(),
                     [](lv::Node* a, lv::Node* b) { return centreOf(a).y > centreOf(b).y; });
    for (size_t row = 0; row < found.size();) {
        const float top = centreOf(found[row]).y;
        size_t end = row + 1;
        while (end < found.size() && top - centreOf(found[end]).y <= kRowTolerance) ++end;
        std::stable_sort(found.begin() + row, found.begin() + end,
                         [](lv::Node* a, lv::Node* b) { return centreOf(a).x < centreOf(b).x; });
        row = end;
    }
    return found;
}

lv::Node* FocusNavigator::focused() const {
    if (!focused_) return nullptr;
    auto all = targets();
    return std::find(all.begin(), all.end(), focused_.get()) != all.end() ? focused_.get() : nullptr;
}

lv::Node* FocusNavigator::next(lv::KeyCode key) const {
    auto all = targets();
    if (all.empty()) return nullptr;
    auto at = std::find(all.begin(), all.end(), focused_.get());
    if (at == all.end()) return all.front();
    if (key == lv::KeyCode::Tab) return ++at == all.end() ? all.front() : *at;

    const lv::Vec2 from = centreOf(*at);
    lv::Node* best = nullptr;
    float bestScore = 0;
    for (lv::Node* t : all) {
        if (t == *at) continue;
        const lv::Vec2 d = centreOf(t) - from;
        float along = 0, across = 0;
        switch (key) {
        case lv::KeyCode::Right:
            along = d.x;
            across = d.y;
            break;
        case lv::KeyCode::Left:
            along = -d.x;
            across = d.y;
            break;
        case lv::KeyCode::Up:
            along = d.y;
            across = d.x;
            break;
        case lv::KeyCode::Down:
            along = -d.y;
            across = d.x;
            break;
        default: return *at;
        }
        // Roughly the arrow's way only: a button far off to the side is
        // another direction's (Right at the end of the bottom row must not
        // leap to a corner button at the top that stands a little further
        // right).
        if (along <= 0.5f || std::fabs(across) > kMaxSlant * along) continue;
        // Distance, with a penalty for straying sideways: the nearest button
        // roughly in the direction of the arrow.
        const float score = d.length() + std::fabs(across);
        if (!best || score < bestScore) {
            best = t;
            bestScore = score;
        }
    }
    return best ? best : *at;
}

bool FocusNavigator::keyPressed(lv::KeyCode key) {
    if (!isFront()) return false;
    switch (key) {
    case lv::KeyCode::Left:
    case lv::KeyCode::Right:
    case lv::KeyCode::Up:
    case lv::KeyCode::Down:
    case lv::KeyCode::Tab: {
        // After the mouse hid it, the first key only brings the focus back.
        lv::Node* target = (!shown_ && focused()) ? focused_.get() : next(key);
        if (!target) return false;
        if (armed_) {
            press(armed_.get(), false);
            armed_.reset();
        }
        setFocus(target);
        return true;
    }
    case lv::KeyCode::Enter:
    case lv::KeyCode::Space: {
        lv::Node* target = shown_ ? focused() : nullptr;
        if (!target) return false;
        armed_ = target;
        press(target, true);
        return true;
    }
    default: return false;
    }
}

bool FocusNavigator::keyReleased(lv::KeyCode key) {
    switch (key) {
    case lv::KeyCode::Left:
    case lv::KeyCode::Right:
    case lv::KeyCode::Up:
    case lv::KeyCode::Down:
    case lv::KeyCode::Tab: return isFront() && shown_;
    case lv::KeyCode::Enter:
    case lv::KeyCode::Space: {
        if (!armed_) return false;
        lv::RefPtr<lv::Node> target = armed_;
        armed_.reset();
        press(target.get(), false);
        const bool stillThere = isFront() && focused() == target.get();
        // Last: the button may close the screen that owns this navigator.
        if (stillThere) fire(target.get());
        return true;
    }
    default: return false;
    }
}

void FocusNavigator::setFocus(lv::Node* target) {
    focused_ = target;
    if (target)
        showFrame();
    else
        hideFrame();
}

void FocusNavigator::replaced(lv::Node* from, lv::Node* to) {
    if (from && focused_.get() == from) focused_ = to;
}

void FocusNavigator::clear() {
    focused_.reset();
    armed_.reset();
    hideFrame();
}

void FocusNavigator::press(lv::Node* target, bool down) {
    if (auto* b = dynamic_cast<Button*>(target)) {
        b->setClick(down);
    } else if (auto* item = dynamic_cast<lv::MenuItem*>(target)) {
        if (down)
            item->selected();
        else
            item->unselected();
    }
}

void FocusNavigator::fire(lv::Node* target) {
    lv::RefPtr<lv::Node> keep(target);
    if (auto* b = dynamic_cast<Button*>(target))
        b->callback();
    else if (auto* item = dynamic_cast<lv::MenuItem*>(target))
        item->activate();
}

void FocusNavigator::showFrame() {
    shown_ = true;
    if (!frame_) {
        frame_ = FocusFrame::create();
        frame_->setTag(kFrameTag);
        frame_->setName("focus");
        // Follows the focused button every frame: buttons slide and pulse.
        frame_->schedule([this](float) { placeFrame(); }, 0, "follow");
    }
    if (frame_->getParent() != root_) root_->addChild(frame_.get(), kFrameZ, kFrameTag);
    // Placed now, so that the frame drawn this very frame is already right.
    placeFrame();
}

void FocusNavigator::placeFrame() {
    lv::Node* target = focused_.get();
    const bool show = shown_ && isFront() && target && inSubtree(target, root_) && shownInTree(target);
    frame_->setVisible(show);
    if (!show) return;
    auto toRoot = [this](const lv::Rect& world) {
        const lv::Vec2 a = root_->convertToNodeSpace(world.origin);
        const lv::Vec2 b = root_->convertToNodeSpace({world.maxX(), world.maxY()});
        return lv::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    };
    const lv::Size design = lv::Director::instance().getDesignSize();
    static_cast<FocusFrame*>(frame_.get())
        ->surround(toRoot(boxOf(target)), toRoot({0, 0, design.width, design.height}));
}

bool FocusNavigator::isRingRound() const {
    return frame_ && static_cast<const FocusFrame*>(frame_.get())->isShowingRound();
}

void FocusNavigator::hideFrame() {
    shown_ = false;
    if (frame_) frame_->setVisible(false);
}

void FocusNavigator::onTouch() { hideFrame(); }
