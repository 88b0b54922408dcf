#include "game/menus/StageScene_myscrollBase.h"

#include <algorithm>
#include <cmath>

#include "engine/ClippingRect.h"
#include "engine/Director.h"
#include "engine/IntervalActions.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "game/app/SafeareaManager.h"
#include "game/menus/MainLayer.h"
#include "game/platform/JNIManager.h"
#include "game/play/GameScene.h"
#include "game/ui/SoundManager.h"
#include "game/ui/Toast.h"

namespace {

constexpr float kRow = 140;
// Two rows, the eight levels by which one step of k_ shifts the slots. The columns repeat every
// eight levels, so a slot keeps its column when it is recycled.
constexpr float kPair = 280;
// Height of slot 0 at k_ 2 and p_ 0. Slot 16 then holds level 1, at 140 * 4 - 490 = 70.
constexpr float kSlotBase = -490;
// A finger that moves further than this from where it pressed drags.
constexpr float kDragSlop = 20;
// The glide loses a tenth of its speed every 1/60 s and stops below one
// unit a frame.
constexpr float kGlideKeep = 0.9f;
constexpr float kStopSpeed = 60;
// The span of a drag whose movement sets the glide's speed.
constexpr float kSpeedWindow = 0.1f;
// Wheel and keys: a row a notch, four rows a page, approached at this rate
// (per second, exponential).
constexpr float kPage = 4 * kRow;
// At 60 frames a second each frame covers 1 - exp(-0.25), about 22% of the distance left.
constexpr float kTargetRate = 15;
// Where a focused level is kept inside the window.
constexpr float kViewLow = 70, kViewHigh = 560;
const lv::Color3B kPressedTint{166, 166, 166};
// The gold of the game's keyboard focus.
const lv::Color3B kFocusTint{255, 210, 63};

bool inCentredRect(const lv::Node* node, lv::Vec2 at) {
    const lv::Size& s = node->getContentSize();
    lv::Vec2 c = node->getPosition();
    return std::fabs(at.x - c.x) <= s.width / 2 && std::fabs(at.y - c.y) <= s.height / 2;
}

}  // namespace

StageScene_myscrollBase::StageScene_myscrollBase(Path path) : path_(path) {
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_SCREEN);
}

// Works for levels below 1 too, which the lowest slots stand for. Level 10 gives a = 9, row 2,
// column 1, so x is 180 and y is 350 + p.
lv::Vec2 StageScene_myscrollBase::levelPlace(int level, float p) {
    int a = level - 1;
    // Integer division rounds towards zero, so negative values are shifted first to get the floor:
    // level 0 has a = -1 and lands in row -1, not row 0.
    int row = a >= 0 ? a / 4 : (a - 3) / 4;
    int column = ((a % 8) + 8) % 8;
    return {kColumnX[column], 70 + p + kRow * row};
}

// Inverse of the slot numbering in resetScrollPosition(). At k_ 2, level 1 is in slot 16 and level
// 50 in slot 65; level 51 has no slot yet and gives -1.
int StageScene_myscrollBase::slotOf(int level) const {
    int slot = level - (8 * k_ - 31);
    return slot >= 0 && slot < kSlots ? slot : -1;
}

// Slot 0 stands for the whole path, since a return moves all slots together. This relies on
// moveSlot() running its action on the button itself, tagged kTagReturn.
bool StageScene_myscrollBase::isReturning() const {
    return buttons_[0] && buttons_[0]->getActionByTag(kTagReturn) != nullptr;
}

// --- Building -----------------------------------------------------------------

void StageScene_myscrollBase::addBackground(const lv::Color3B& tint) {
    auto* bg = lv::Sprite::create("stage/bg.png");
    bg->setPosition(240, 400);
    lv::Vec2 s = SafeareaManager::getInstance()->getBgScale();
    bg->setScale(s.x, s.y);
    bg->setExtendsToWindow(true);
    bg->setColor(tint);
    addChild(bg, 0);
}

lv::Node* StageScene_myscrollBase::addWindow() {
    auto* window = lv::ClippingRect::create({0, 0, 480, kWindowTop});
    addChild(window, 1);
    return window;
}

void StageScene_myscrollBase::addFocusMark(lv::Node* window, const char* picture) {
    // A warm glow behind the button, in the button's own round shape.
    focusMark_ = lv::Sprite::create(picture);
    focusMark_->setColor(kFocusTint);
    focusMark_->setBlendFunc(lv::BlendFunc::additive());
    focusMark_->setScale(1.36f);
    focusMark_->setVisible(false);
    window->addChild(focusMark_);
}

// Level buttons get tag 0, below kTagBack, so onTouchBegan() prefers the back button where the two
// overlap.
void StageScene_myscrollBase::setSlotButton(int slot, lv::Sprite* button) {
    button->setTag(0);
    buttons_[slot] = button;
    touchables_.push_back(button);
}

void StageScene_myscrollBase::addHeader(const char* title, float titleX, const char* totalPicture, int total) {
    auto* tree = lv::Sprite::create("stage/stage_tree.png");
    tree->setPosition(240, 800 - tree->getContentSize().height / 2);
    tree->setExtendsToWindow(true);
    addChild(tree, 2);
    overlays_.push_back(tree);

    auto* back = lv::Sprite::create("mainmenu/button_back.png");
    const lv::Size bs = back->getContentSize();
    back->setPosition(bs.width / 2, 720 - bs.height / 2);
    addChild(back, 3, kTagBack);
    touchables_.push_back(back);
    back_ = back;

    const float headerY = 720 - bs.height / 2;
    auto* titleSprite = lv::Sprite::create(title);
    titleSprite->setPosition(titleX, headerY);
    addChild(titleSprite, 3);

    auto* totalSprite = lv::Sprite::create(totalPicture);
    totalSprite->setPosition(460 - totalSprite->getContentSize().width / 2, headerY);
    addChild(totalSprite, 3);
    overlays_.push_back(totalSprite);

    auto* totalLabel = lv::Label::createWithSystemFont(std::to_string(total), "", 24);
    totalLabel->setPosition(415, headerY);
    addChild(totalLabel, 4);
}

void StageScene_myscrollBase::openPlayScene() {
    // Nothing more is pressed on the way out.
    leaving_ = true;
    lv::Director::instance().replaceScene(GameScene::scene());
}

// --- Window onto the path ---------------------------------------------------------

void StageScene_myscrollBase::resetScrollPosition(float offset, bool animated) {
    if (animated && isReturning()) return;
    // Animated, the argument is the position to return to.
    const float target = offset;
    // The slot heights are relative to the current window index, so the offset is too. At k_ 125 a
    // target of -34580 becomes -34580 + 280 * 123 = -140.
    if (animated) offset = target + kPair * (k_ - 2);
    for (int i = 0; i < kSlots; ++i) {
        const int a = 8 * k_ - 31 + i;
        const bool onPath = a >= 1 && a <= path_.levels;
        if (onPath) labelSlot(i, a);
        // Set for slots off the path as well, because qualifies() judges a button by this number
        // and a stale one would start the wrong level.
        buttons_[i]->setUserValue(a);
        const float y = kRow * (i / 4) + kSlotBase + offset;
        if (animated) {
            moveSlot(i, y);
        } else {
            if (k_ == 2) v_ = 0;
            placeSlot(i, y);
        }
        if (onPath)
            showSlot(i, a);
        else
            hideSlot(i);
    }
    if (animated) {
        v_ = 0;
        // The position takes its final value at once, while the buttons are still travelling. That
        // keeps the next update() from seeing p_ beyond the end again, but until the move finishes
        // levelPlace() and the buttons disagree.
        p_ = target;
        targeting_ = false;
    }
}

void StageScene_myscrollBase::openWindowAt(int cleared) {
    cleared = std::clamp(cleared, 0, path_.levels);
    const int next = std::min(cleared + 1, path_.levels);
    const int row = (next - 1) / 4;
    // Rows then stand at 70, 210, 350, ...: none is cut by the bottom edge.
    p_ = std::clamp(row == 0 ? 0.0f : kRow * (1 - row), path_.lowest, 0.0f);
    k_ = std::min(cleared / 8 + 2, path_.maxIndex);
    base_ = p_ - (2 - k_) * kPair;
}

void StageScene_myscrollBase::moveAll(float dy) {
    // Only p_ changes here; k_ stays as it is until update() checks the bounds, after the frame's
    // movement.
    p_ += dy;
    // Placed from the position itself rather than moved by dy, so that
    // thousands of small moves leave no drift between the slots.
    const float offset = p_ + kPair * (k_ - 2);
    for (int i = 0; i < kSlots; ++i) placeSlot(i, kRow * (i / 4) + kSlotBase + offset);
}

void StageScene_myscrollBase::scrollControl() {
    float dy = current_.y - previous_.y;
    // A zero vector means there is no earlier point. The first move past the slop only sets the
    // reference, so the path does not jump by the distance the finger has already covered.
    const bool had = previous_ != lv::Vec2();
    previous_ = current_;
    if (!had) return;
    // The return move at an end owns the path until it arrives: a drag in
    // the meantime would pull the slots against it.
    if (isReturning()) return;
    // At an end, pulling further out does nothing. A single move can still overshoot from just
    // inside, and update() then starts the return.
    if ((p_ >= 0 && dy > 0) || (p_ <= path_.lowest && dy < 0)) return;
    moveAll(dy);
}

void StageScene_myscrollBase::scrollTowards(float target) {
    // A finger on the path, or the return at an end, has the path.
    if (isReturning() || !samples_.empty()) return;
    v_ = 0;
    targeting_ = true;
    // Clamped so that wheel and keys stop at an end instead of running past it and setting off the
    // return.
    target_ = std::clamp(target, path_.lowest, 0.0f);
}

void StageScene_myscrollBase::update(float dt) {
    clock_ += dt;
    if (!samples_.empty()) {
        // Once a frame, however many move events the frame brought.
        samples_.push_back({clock_, p_});
        while (samples_.size() > 2 && samples_[1].t < clock_ - kSpeedWindow) samples_.erase(samples_.begin());
        if (released_) {
            v_ = releaseVelocity();
            samples_.clear();
            released_ = false;
        }
    }
    if (v_ != 0) {
        moveAll(v_ * dt);
        v_ *= std::pow(kGlideKeep, dt * 60);
        if (std::fabs(v_) < kStopSpeed) v_ = 0;
    } else if (targeting_) {
        float step = (target_ - p_) * (1 - std::exp(-kTargetRate * dt));
        if (std::fabs(target_ - p_ - step) < 0.5f) {
            step = target_ - p_;
            targeting_ = false;
        }
        moveAll(step);
    }
    if (p_ <= -kPair * (k_ - 1)) {
        while (p_ <= -kPair * (k_ - 1) && k_ < path_.maxIndex) ++k_;
        resetScrollPosition(p_ + kPair * (k_ - 2), false);
    }
    if (p_ >= -kPair * (k_ - 3)) {
        while (p_ >= -kPair * (k_ - 3) && k_ > 2) --k_;
        resetScrollPosition(p_ + kPair * (k_ - 2), false);
    }
    if (p_ > 0) resetScrollPosition(0, true);
    if (p_ < path_.lowest) resetScrollPosition(path_.lowest, true);
    placeFocus();
}

// --- Touches ------------------------------------------------------------------

lv::Vec2 StageScene_myscrollBase::toLayer(const lv::Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool StageScene_myscrollBase::qualifies(const lv::Node* node, lv::Vec2 at) const {
    if (!inCentredRect(node, at)) return false;
    if (node == back_) return true;
    // Slots above the window are clipped away, not gone: a press there
    // would start a level the player cannot see.
    if (at.y < 0 || at.y > kWindowTop) return false;
    return node->isVisible() && node->getUserValue() >= 1 && node->getUserValue() <= path_.levels &&
           node->getUserValue() <= clearedLevel() + 1;
}

bool StageScene_myscrollBase::onTouchBegan(lv::Touch* touch, lv::Event*) {
    previous_ = end_ = lv::Vec2();
    v_ = 0;
    targeting_ = false;
    dragging_ = false;
    start_ = current_ = toLayer(touch);
    buttonTouchCancel();
    focusShown_ = false;
    armed_ = false;
    samples_.clear();
    // A non-empty sample list is what marks a finger as being on the path; scrollTowards() refuses
    // to act until it is cleared.
    samples_.push_back({clock_, p_});
    released_ = false;
    if (start_.y < 0 || start_.y > 800 || leaving_) return true;

    for (lv::Node* node : touchables_) {
        if (!qualifies(node, start_)) continue;
        // The highest tag wins, and between equal tags the first one found stays pressed.
        if (pressed_ && node->getTag() <= pressed_->getTag()) continue;
        if (pressed_) pressed_->setColor(lv::Color3B::white());
        pressed_ = node;
        pressed_->setColor(kPressedTint);
    }
    if (pressed_ && pressed_ != back_) {
        for (lv::Node* over : overlays_) {
            if (inCentredRect(over, start_)) {
                buttonTouchCancel();
                break;
            }
        }
    }
    return true;
}

void StageScene_myscrollBase::onTouchMoved(lv::Touch* touch, lv::Event*) {
    current_ = toLayer(touch);
    // Once a drag has begun it stays one, even if the finger comes back within the slop, so it can
    // no longer end as a tap.
    if (dragging_ || (current_ - start_).length() > kDragSlop) {
        dragging_ = true;
        buttonTouchCancel();
        scrollControl();
    }
}

// Average speed over the last 0.1 s of samples: 30 units in that time give 300 a second. Speeds
// under kStopSpeed count as zero, so a finger that rests before lifting leaves no glide.
float StageScene_myscrollBase::releaseVelocity() const {
    if (isReturning() || samples_.empty()) return 0;
    const Sample& last = samples_.back();
    const Sample* from = &last;
    for (const Sample& s : samples_) {
        // The small allowance keeps a sample exactly one window old from being lost to float
        // rounding.
        if (s.t >= last.t - kSpeedWindow - 1e-4f) {
            from = &s;
            break;
        }
    }
    if (last.t - from->t <= 0) return 0;
    float v = (last.p - from->p) / (last.t - from->t);
    return std::fabs(v) < kStopSpeed ? 0 : v;
}

int StageScene_myscrollBase::lockedLevelAt(lv::Vec2 at) const {
    if (at.y < 0 || at.y > kWindowTop) return 0;
    for (const lv::Node* over : overlays_)
        if (inCentredRect(over, at)) return 0;
    for (const lv::Node* button : buttons_) {
        const int level = button->getUserValue();
        if (button->isVisible() && inCentredRect(button, at) && level >= 1 && level <= path_.levels &&
            level > clearedLevel() + 1)
            return level;
    }
    return 0;
}

void StageScene_myscrollBase::sayLocked() { Toast::show(lockedText(std::min(clearedLevel() + 1, path_.levels))); }

void StageScene_myscrollBase::onTouchEnded(lv::Touch* touch, lv::Event*) {
    end_ = toLayer(touch);
    const lv::Vec2 start = start_;
    const bool tapped = !dragging_;
    start_ = current_ = previous_ = lv::Vec2();
    // The glide's speed is taken at the next frame, which sees where this
    // frame's moves left the path.
    released_ = true;
    dragging_ = false;
    // A tap on a locked level says why it does not open (a drag across the
    // path says nothing).
    if (!pressed_ && tapped && !leaving_) {
        const int locked = lockedLevelAt(end_);
        if (locked && locked == lockedLevelAt(start)) sayLocked();
    }
    if (!pressed_) return;
    lv::Node* node = pressed_;
    buttonTouchCancel();
    if (!qualifies(node, end_) || leaving_) return;
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    if (node == back_)
        leave();
    else
        startLevel(node->getUserValue());
}

void StageScene_myscrollBase::onTouchCancelled(lv::Touch*, lv::Event*) {
    start_ = current_ = previous_ = lv::Vec2();
    // With no samples left, a cancelled touch ends without a glide.
    samples_.clear();
    released_ = false;
    dragging_ = false;
    buttonTouchCancel();
}

void StageScene_myscrollBase::buttonTouchCancel() {
    if (pressed_) pressed_->setColor(lv::Color3B::white());
    pressed_ = nullptr;
}

// --- Leaving --------------------------------------------------------------------

void StageScene_myscrollBase::leave() {
    if (leaving_) return;
    // Blocks further presses and keys during the 0.4 s before the scene changes, so leaving
    // happens once.
    leaving_ = true;
    JNIManager::Instance()->cpp2java(JNIType::NOTICE_BREAK);
    scheduleOnce(&StageScene_myscrollBase::gotoMain, 0.4f);
}

void StageScene_myscrollBase::gotoMain(float) { lv::Director::instance().replaceScene(MainLayer::createScene()); }

// --- Keys, wheel and focus ------------------------------------------------------

void StageScene_myscrollBase::onKeyPressed(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (leaving_) return;
    using lv::KeyCode;
    switch (key) {
    case KeyCode::Left: moveFocus(-1, 0); break;
    case KeyCode::Right: moveFocus(1, 0); break;
    case KeyCode::Up: moveFocus(0, 1); break;
    case KeyCode::Down: moveFocus(0, -1); break;
    case KeyCode::Tab: followPath(); break;
    case KeyCode::Enter:
    case KeyCode::Space:
        // Pressed, it arms the focused level; released, it plays it, as
        // the game's buttons do.
        if (focusShown_)
            armed_ = true;
        else
            showFocus();
        break;
    case KeyCode::PageUp: scrollTowards((targeting_ ? target_ : p_) - kPage); break;
    case KeyCode::PageDown: scrollTowards((targeting_ ? target_ : p_) + kPage); break;
    case KeyCode::Home: scrollTowards(0); break;
    case KeyCode::End: scrollTowards(path_.lowest); break;
    default: break;
    }
}

void StageScene_myscrollBase::onKeyReleased(lv::KeyCode key, lv::Event* event) {
    event->stopPropagation();
    if (key == lv::KeyCode::Back) leave();
    // The release plays only what its own press armed. The press that first shows the focus does
    // not arm, and a touch or a focus move in between disarms.
    if ((key == lv::KeyCode::Enter || key == lv::KeyCode::Space) && armed_) {
        armed_ = false;
        if (focusShown_ && !leaving_) playFocused();
    }
}

void StageScene_myscrollBase::onWheel(lv::WheelEvent* event) {
    event->stopPropagation();
    if (dragging_ || leaving_) return;
    // Rolled away from the player, the path shows what lies above.
    scrollTowards((targeting_ ? target_ : p_) - event->getNotches() * kRow);
}

void StageScene_myscrollBase::showFocus() {
    // The next level to play, if it is in view; otherwise the first level
    // of the row in the middle of the window.
    int next = std::min(clearedLevel() + 1, path_.levels);
    float y = levelPlace(next, p_).y;
    if (y < 0 || y > kWindowTop) {
        // Inverts the height formula for the middle of the window: at p_ 0, (325 - 70) / 140
        // rounds to row 2. The level picked is the leftmost on screen, 9 in that row but 8 in row
        // 1, which runs right to left.
        int row = static_cast<int>(std::lround((kWindowTop / 2 - 70 - p_) / kRow));
        row = std::clamp(row, 0, (path_.levels - 1) / 4);
        next = 4 * row + (row % 2 == 0 ? 1 : 4);
    }
    focus_ = next;
    focusShown_ = true;
    keepInView(focus_);
    placeFocus();
}

void StageScene_myscrollBase::moveFocus(int dx, int dy) {
    armed_ = false;
    if (!focusShown_) {
        showFocus();
        return;
    }
    const int lastRow = (path_.levels - 1) / 4;
    int row = (focus_ - 1) / 4, place = (focus_ - 1) % 4;
    int column = row % 2 == 0 ? place : 3 - place;  // on screen, from the left
    row = std::clamp(row + dy, 0, lastRow);
    column = std::clamp(column + dx, 0, 3);
    focus_ = std::min(4 * row + (row % 2 == 0 ? column : 3 - column) + 1, path_.levels);
    keepInView(focus_);
    placeFocus();
}

void StageScene_myscrollBase::followPath() {
    armed_ = false;
    if (!focusShown_) {
        showFocus();
        return;
    }
    focus_ = std::min(focus_ + 1, path_.levels);
    keepInView(focus_);
    placeFocus();
}

void StageScene_myscrollBase::playFocused() {
    if (focus_ < 1 || focus_ > path_.levels) return;
    if (focus_ > clearedLevel() + 1) {
        sayLocked();
        return;
    }
    SoundManager::Instance()->playSound(SOUND_LIST::BUTTON);
    startLevel(focus_);
}

// Measures from where the path is heading, not where it is, so repeated focus moves do not fall
// behind. From 0, level 17 would stand at 630, so the target becomes -70 and brings it to 560.
void StageScene_myscrollBase::keepInView(int level) {
    float from = targeting_ ? target_ : p_;
    float y = levelPlace(level, from).y;
    if (y < kViewLow)
        scrollTowards(from + (kViewLow - y));
    else if (y > kViewHigh)
        scrollTowards(from - (y - kViewHigh));
}

void StageScene_myscrollBase::placeFocus() {
    if (!focusMark_) return;
    // A focused level scrolled out of the slots only hides the mark; focus_ is kept and the mark
    // returns with the level.
    int slot = focusShown_ ? slotOf(focus_) : -1;
    focusMark_->setVisible(slot >= 0);
    if (slot < 0) return;
    // Follows the button itself, which a return move carries.
    focusMark_->setPosition(buttons_[slot]->getPosition());
    float pulse = 0.5f + 0.5f * std::sin(clock_ * 5);
    focusMark_->setOpacity(static_cast<uint8_t>(170 + 85 * pulse));
}

// --- Life cycle -----------------------------------------------------------------

void StageScene_myscrollBase::onEnter() {
    lv::Layer::onEnter();
    touches_.sceneGraph(makeTouchListener(true), this);
    keys_.sceneGraph(makeKeyboardListener(), this);
    auto* wheel = lv::WheelListener::create();
    wheel->onWheel = [this](lv::WheelEvent* e) { onWheel(e); };
    wheel_.sceneGraph(wheel, this);
}

void StageScene_myscrollBase::onExit() {
    touches_.reset();
    keys_.reset();
    wheel_.reset();
    lv::Layer::onExit();
}
