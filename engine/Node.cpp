#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Renderer.h"

namespace lv {

namespace {
// Order of addition across the whole tree, so equal z keeps insertion order.
uint64_t nextArrival = 0;

// The product is taken as int, so it cannot overflow, and the division rounds down: 255 with 255
// stays 255, 128 with 128 gives 64.
uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

// The comparison is exact, so even the smallest shift counts as a different transform.
bool sameAffine(const Affine& p, const Affine& q) {
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}
}  // namespace

struct Node::RenderCache {
    RefPtr<RenderTarget> target;
    // What the picture was drawn for: the parent transform, the window's
    // pixels and the window in design units.
    Affine parent;
    int pixelW = 0, pixelH = 0;
    Rect window;
    bool valid = false;
    bool building = false;
    bool opaque = false;
};

Node::Node() = default;

Node* Node::create() {
    auto* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool Node::init() { return true; }

Node::~Node() {
    // A child that someone else still holds outlives this node, so its parent pointer is cleared
    // before the tree's reference is dropped.
    for (Node* c : children_) {
        c->parent_ = nullptr;
        c->release();
    }
    // The managers know this node by its address, so nothing may stay registered for it once it is
    // gone.
    auto& d = Director::instance();
    d.getActionManager().removeAllActionsFromTarget(this);
    d.getScheduler().unscheduleAllForTarget(this);
    d.getEventDispatcher().removeListenersForNode(this);
}

// --- Tree -------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that is already here keeps its z and tag; reorderChild() is the way to move it.
    if (!child || child == this || child->parent_ == this) return;
    // Retained before it leaves its old parent, whose release could otherwise destroy it. That
    // removal passes false, so its actions and timers survive the move.
    child->retain();
    if (child->parent_) child->removeFromParent(false);
    child->tag_ = tag;
    child->parent_ = this;
    insertChild(child, localZOrder);
    contentChanged();
    child->markTransformDirty();
    // The displayed values depend on the new parent. onEnter() comes last, so that its hooks find
    // the child linked, sorted and tinted.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z) {
    child->localZ_ = z;
    child->arrival_ = ++nextArrival;
    if (children_.empty() || children_.back()->localZ_ <= z) {
        children_.push_back(child);
        return;
    }
    auto it =
        std::upper_bound(children_.begin(), children_.end(), z, [](int zz, const Node* n) { return zz < n->localZ_; });
    children_.insert(it, child);
}

// Returns the number of children when the child is not found, so callers compare the result with
// the size before using it.
std::size_t Node::indexOf(const Node* child) const {
    auto it = std::find(children_.begin(), children_.end(), child);
    return static_cast<std::size_t>(it - children_.begin());
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    // Keep the child alive through its exit hooks even if they release it.
    RefPtr<Node> keep(child);
    // The exit and cleanup hooks run while parent_ is still set, so they can reach the parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // The hooks may have changed the children; find it again.
    index = indexOf(child);
    // An index past the end means that a hook has already removed the child along with the
    // parent's reference; a second release would drop one too many.
    if (index < children_.size()) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
        child->parent_ = nullptr;
        child->release();
        contentChanged();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    std::size_t i = indexOf(child);
    if (i < children_.size()) detachChild(i, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// Goes from the last child to the first, so an erase at the end shifts nothing, and reads the
// count anew each round because hooks may change the list.
void Node::removeAllChildren(bool cleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    std::size_t i = indexOf(child);
    if (i >= children_.size()) return;
    // Only the place in the list changes: the parent's reference stays and no enter or exit hook
    // runs.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    insertChild(child, localZOrder);
    contentChanged();
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        localZ_ = z;
}

// --- Transform ----------------------------------------------------------------

void Node::markTransformDirty() {
    // There are two flags because they are cleared at different times: this one by
    // getNodeToParentTransform(), which may be called between frames, the other by prepareVisit().
    // With a single flag, such a call would hide the move from the next visit.
    toParentDirty_ = true;
    transformDirty_ = true;
    contentChanged();
}

void Node::contentChanged() {
    // The running scene's nodes are drawn: the next frame must show it.
    if (running_) Director::instance().setNeedsRedraw();
    for (Node* n = this; n; n = n->parent_)
        if (n->cache_) n->cache_->valid = false;
}

void Node::setPosition(const Vec2& p) {
    if (position_ == p) return;
    position_ = p;
    markTransformDirty();
}

void Node::setScale(float sx, float sy) {
    if (scaleX_ == sx && scaleY_ == sy) return;
    scaleX_ = sx;
    scaleY_ = sy;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (rotation_ == degrees) return;
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor_ == anchor) return;
    anchor_ = anchor;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (contentSize_ == size) return;
    // The anchor is a fraction of the size, so a new size also shifts where the content's origin
    // falls in the parent.
    contentSize_ = size;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }

const Affine& Node::getNodeToParentTransform() const {
    if (toParentDirty_) {
        // Clockwise rotation with y up: (1, 0) turns towards (0, -1).
        float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
        float cs = 1, sn = 0;
        if (rotation_ != 0) {
            cs = std::cos(rad);
            sn = std::sin(rad);
        }
        Affine t;
        t.a = cs * scaleX_;
        t.b = -sn * scaleX_;
        t.c = sn * scaleY_;
        t.d = cs * scaleY_;
        Vec2 ap = getAnchorPointInPoints();
        // The translation is chosen so that the anchor point lands on the position. For a 100 by
        // 50 node at (200, 100), scale 2, anchor (0.5, 0.5) and no rotation, it is (200 - 100, 100
        // - 50) = (100, 50), and the content's centre (50, 25) maps to (200, 100).
        t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
        t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
        toParent_ = t;
        toParentDirty_ = false;
    }
    return toParent_;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    // Each ancestor is multiplied in from the left, so a point passes through the node's own
    // transform first and the topmost ancestor's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

// Covers this node's own content only; children that reach beyond it do not widen the box.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- Look -------------------------------------------------------------------

void Node::setVisible(bool visible) {
    // An invisible subtree is not visited, so its drawing transforms may be
    // stale by the time it shows again.
    if (visible && !visible_) transformDirty_ = true;
    if (visible != visible_) contentChanged();
    visible_ = visible;
}

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    uint8_t shown = mul8(opacity_, parentOpacity);
    if (shown != displayedOpacity_) contentChanged();
    displayedOpacity_ = shown;
    // A node that does not cascade passes 255, which leaves its children at their own opacity. The
    // children are updated even if the value shown here is unchanged, because switching the
    // cascade on or off alters only what they receive.
    uint8_t passed = cascadeOpacity_ ? displayedOpacity_ : 255;
    for (Node* c : children_) c->updateDisplayedOpacity(passed);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ == on) return;
    cascadeOpacity_ = on;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    color_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    Color3B shown{mul8(color_.r, parentColor.r), mul8(color_.g, parentColor.g), mul8(color_.b, parentColor.b)};
    if (!(shown == displayedColor_)) contentChanged();
    displayedColor_ = shown;
    Color3B passed = cascadeColor_ ? displayedColor_ : Color3B::white();
    for (Node* c : children_) c->updateDisplayedColor(passed);
}

void Node::setCascadeColorEnabled(bool on) {
    if (cascadeColor_ == on) return;
    cascadeColor_ = on;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

// --- Life cycle -------------------------------------------------------------

void Node::onEnter() {
    // Set before the hooks of the children run, so a child that one of them adds here enters at
    // once through addChild(), though the snapshot lacks it. The test in the loop skips children
    // that have left or have already entered.
    running_ = true;
    // A node paused by hand stays paused when it joins the scene, until resume() is called.
    if (!paused_) {
        auto& d = Director::instance();
        d.getScheduler().resumeTarget(this);
        d.getActionManager().resumeTarget(this);
    }
    // A hook may add or remove siblings; walk a snapshot.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    auto& d = Director::instance();
    // Paused and not removed, so a node taken out without cleanup carries on where it stopped when
    // it enters again.
    d.getScheduler().pauseTarget(this);
    d.getActionManager().pauseTarget(this);
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::instance().getEventDispatcher().removeListenersForNode(this);
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids) c->cleanup();
}

void Node::pause() {
    paused_ = true;
    auto& d = Director::instance();
    d.getScheduler().pauseTarget(this);
    d.getActionManager().pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    // Outside the running scene only the flag is cleared; the next onEnter() then resumes the
    // actions and timers.
    if (!running_) return;
    auto& d = Director::instance();
    d.getScheduler().resumeTarget(this);
    d.getActionManager().resumeTarget(this);
}

// --- Actions ------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is paused or not running, the action is added paused and waits for resume()
    // or onEnter(). Timers are scheduled by the same rule.
    Director::instance().getActionManager().addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() { Director::instance().getActionManager().removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action && action->getOriginalTarget() == this) Director::instance().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) { Director::instance().getActionManager().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::instance().getActionManager().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Director::instance().getActionManager().getNumberOfRunningActions(this);
}

// --- Scheduling -------------------------------------------------------------

void Node::scheduleUpdate() {
    Director::instance().getScheduler().scheduleUpdate([this](float dt) { update(dt); }, this, !running_ || paused_,
                                                       this);
}

void Node::unscheduleUpdate() { Director::instance().getScheduler().unscheduleUpdate(this); }

void Node::schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay, const std::string& key) {
    TimerSpec spec;
    spec.interval = interval;
    spec.repeat = repeat;
    spec.delay = delay;
    spec.paused = !running_ || paused_;
    spec.keepAlive = this;
    Director::instance().getScheduler().schedule(std::move(cb), this, key, spec);
}

void Node::unschedule(std::string_view key) { Director::instance().getScheduler().unschedule(this, key); }

bool Node::isScheduled(std::string_view key) const {
    return Director::instance().getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() { Director::instance().getScheduler().unscheduleAllForTarget(this); }

// --- Drawing ------------------------------------------------------------------

bool Node::prepareVisit(const Affine& parentTransform, bool parentChanged) {
    // A node may be drawn under another parent transform in between (into a
    // render texture, with its own transform only); the flags alone would
    // then keep that transform for the next frame on screen.
    const Affine& last = visitParent_;
    bool changed = parentChanged || transformDirty_ || parentTransform.a != last.a || parentTransform.b != last.b ||
                   parentTransform.c != last.c || parentTransform.d != last.d || parentTransform.tx != last.tx ||
                   parentTransform.ty != last.ty;
    if (changed) {
        visitTransform_ = parentTransform * getNodeToParentTransform();
        visitParent_ = parentTransform;
    }
    transformDirty_ = false;
    return changed;
}

void Node::visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) {
    if (!visible_) return;
    if (visitFromCache(renderer, parentTransform, parentChanged)) return;
    bool changed = prepareVisit(parentTransform, parentChanged);
    std::size_t i = 0, n = children_.size();
    for (; i < n && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, visitTransform_, changed);
    draw(renderer, visitTransform_, changed);
    for (; i < n; ++i) children_[i]->visit(renderer, visitTransform_, changed);
}

void Node::setRenderCache(bool on) {
    // Switching on makes an empty record without a texture; the first visit that can use the cache
    // creates that.
    if (on == (cache_ != nullptr)) return;
    if (on)
        cache_ = std::make_unique<RenderCache>();
    else
        cache_.reset();
}

void Node::invalidateRenderCache() {
    if (cache_) cache_->valid = false;
}

void Node::setRenderCacheOpaque(bool opaque) {
    if (cache_) cache_->opaque = opaque;
}

bool Node::visitFromCache(Renderer& r, const Affine& parentTransform, bool parentChanged) {
    if (!cache_ || cache_->building || !r.hasContext() || r.currentTarget() || !Director::instance().reusesDrawing())
        return false;
    RenderCache& c = *cache_;
    const Rect window = r.windowRect();
    const int pw = r.pixelWidth(), ph = r.pixelHeight();
    const bool sameScreen = c.target && c.target->isCurrent() && c.pixelW == pw && c.pixelH == ph && c.window == window;
    if (!sameScreen) {
        c.valid = false;
        RenderTarget* t = RenderTarget::createForWindow();
        c.target = t;
        if (!t) return false;
        t->release();  // held by the cache
        t->setPremultipliedAlpha(true);
        t->setBottomRowFirst(true);
        // Shown pixel for pixel.
        t->texture()->setLinearFilter(false);
        c.pixelW = pw;
        c.pixelH = ph;
        c.window = window;
    }
    if (c.valid && !sameAffine(c.parent, parentTransform)) c.valid = false;
    if (!c.valid) {
        c.target->clear({0, 0, 0, 0});
        // Valid before drawing: whatever changes while it is drawn (a lazy
        // layout) marks it for the next frame.
        c.valid = true;
        c.parent = parentTransform;
        c.building = true;
        r.pushTarget(c.target.get());
        visit(r, parentTransform, true);
        r.popTarget();
        c.building = false;
    }
    const Rect units(c.target->origin(), c.target->size());
    Quad q;
    const Color4B white{255, 255, 255, 255};
    q.bl = {units.minX(), units.minY(), 0, 0, white};
    q.br = {units.maxX(), units.minY(), 1, 0, white};
    q.tl = {units.minX(), units.maxY(), 0, 1, white};
    q.tr = {units.maxX(), units.maxY(), 1, 1, white};
    // The picture covers the spare space too; the design clip is lifted.
    r.drawExtended(c.target->texture(), q, c.opaque ? BlendFunc{Blend::One, Blend::Zero} : BlendFunc::premultiplied());
    return true;
}

// The child lists are iterated directly, so fn must not add or remove siblings of the node it is
// given.
void Node::walk(const std::function<void(Node*)>& fn) {
    fn(this);
    for (Node* c : children_) c->walk(fn);
}

}  // namespace lv
