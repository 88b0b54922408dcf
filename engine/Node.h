// The scene graph node: everything on screen is a tree of nodes.
//
//   auto* badge = lv::Sprite::create("ingame/no.png");
//   badge->setPosition(30, 663);
//   layer->addChild(badge, 2, kTagBadge);          // z 2, tag kTagBadge
//   badge->runAction(lv::Sequence::create(
//       lv::MoveTo::create(0.6f, {190, 400}),
//       lv::CallFunc::create([this] { onArrived(); })));
//   schedule(&GameScene::tick, 1.0f);              // member callback every second
//   layer->getChildByTag(kTagBadge)->removeFromParent();   // stops its actions too
//
// A node holds its transform (position, scale, clockwise rotation, anchor),
// its look (visibility, opacity, tint) and its children, each retained by its
// parent and kept sorted by z order (equal z: order of addition). Drawing visits
// children with negative z first, then the node itself, then the rest.
//
// onEnter()/onExit() run when the node joins or leaves the running scene;
// actions, schedules and event listeners of a node only advance while it is
// in the running scene. Overrides of onEnter/onExit/cleanup must call the base.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace lv {

class Action;
class Renderer;
class Touch;

class Node : public Ref {
public:
    static constexpr int kNoTag = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- Tree -------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    // cleanup stops the child's actions, schedules and listeners (and those
    // of its whole subtree) before it is released.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // First child with the tag, or nullptr.
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByTag(int tag) const {
        return dynamic_cast<T*>(getChildByTag(tag));
    }
    // First child with the name, or nullptr.
    Node* getChildByName(const std::string& name) const;
    // Children in draw order: ascending z, equal z in order of addition.
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Moves a child to a new z; it goes last among the children of that z.
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }
    // A free ordering value for hit tests that compare nodes of different
    // subtrees; drawing follows the tree and local z alone.
    void setGlobalZOrder(float z) { globalZ_ = z; }
    float getGlobalZOrder() const { return globalZ_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserValue(int value) { userValue_ = value; }
    int getUserValue() const { return userValue_; }
    // An unowned pointer the game may attach to the node.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    // --- Transform ----------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    // The x scale (the uniform scale when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Clockwise, in degrees.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    // The point of the content (0..1 of each axis) that sits at the position
    // and that rotation and scale turn around. Nodes: (0, 0); sprites and menu
    // items: (0.5, 0.5).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    // Content to parent, parent to content, content to world and back.
    const Affine& getNodeToParentTransform() const;
    Affine getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle transformed into the parent's space.
    Rect getBoundingBox() const;

    // --- Look ---------------------------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // 0 transparent .. 255 opaque. A cascading node passes its displayed
    // opacity on: its children show their own opacity multiplied by it.
    // Containers (scenes, layers, menus, menu items) cascade, so fading a
    // popup fades its content; pictures and plain nodes do not, so a dimmed
    // picture keeps a badge on it at its own opacity.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    // Tint multiplied into the node's pictures. Menus and menu items pass it
    // on to their children; other nodes only when enabled.
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- Life cycle ---------------------------------------------------------
    // True between onEnter and onExit: the node is part of the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, schedules and listeners of this node and its subtree.
    virtual void cleanup();

    // --- Actions ------------------------------------------------------------
    // Starts the action on this node and returns it. It advances while the
    // node is running, from the frame's next action step on: started from
    // input or a timer it already moves in this frame, started from another
    // action's call-back it moves from the next frame.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- Scheduling ---------------------------------------------------------
    // The virtual update(dt) every frame, from the next frame on.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // cb(dt) after `delay` seconds (after `interval` when delay is 0), then
    // every `interval` seconds (0: every frame), `repeat` more times
    // (Scheduler::kForever: until unscheduled). dt is the time since the
    // previous call. Scheduling an existing key replaces that timer.
    void schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay, const std::string& key);
    void schedule(Scheduler::Callback cb, float interval, const std::string& key) {
        schedule(std::move(cb), interval, Scheduler::kForever, 0, key);
    }
    void scheduleOnce(Scheduler::Callback cb, float delay, const std::string& key) {
        schedule(std::move(cb), 0, 0, delay, key);
    }
    void unschedule(std::string_view key);
    bool isScheduled(std::string_view key) const;
    // Every timer of this node (the per-frame update too).
    void unscheduleAllCallbacks();

    // Member callbacks, keyed by the member itself:
    //   schedule(&GameScene::tick, 1.0f);  unschedule(&GameScene::tick);
    template <class T>
    void schedule(void (T::*fn)(float), float interval = 0, unsigned repeat = Scheduler::kForever, float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, fn](float dt) { (self->*fn)(dt); }, interval, repeat, delay, memberKey(fn));
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(float), float delay) {
        schedule(fn, 0, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unschedule(memberKey(fn));
    }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const {
        return isScheduled(memberKey(fn));
    }

    // Stops (pause) and continues (resume) this node's actions, timers and
    // listeners without removing them.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- Drawing ------------------------------------------------------------
    // Draws the subtree. parentTransform maps the parent's content to the
    // current target; parentChanged says it differs from the previous visit.
    virtual void visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged);
    // Draws this node's own content; transform maps content to the target.
    virtual void draw(Renderer& renderer, const Affine& transform, bool transformChanged) {}
    // For visit overrides: updates the drawing transform from the parent's
    // and returns whether it changed; visitTransform() is that transform.
    bool prepareVisit(const Affine& parentTransform, bool parentChanged);
    const Affine& visitTransform() const { return visitTransform_; }

    // The render cache, for subtrees that rarely change (a maze's walls):
    // the subtree is drawn once into a texture of the window's pixels and
    // from then on shown from it as one quad, until invalidateRenderCache(),
    // until anything in it changes (a node added, removed, reordered, moved,
    // shown, hidden, faded or tinted, a picture, text or blend changed), until
    // it is drawn at another place, or until the window's size changes.
    // Alpha-blended and additive drawing look the same from the cache as
    // drawn directly (within rounding); other blend factors only over opaque
    // drawing of the subtree itself. Inside a render target the subtree is
    // drawn directly. A visit override calls visitFromCache() first.
    // The cache is a picture of the whole window: a background in the
    // subtree that extends into the spare space (Sprite::setExtendsToWindow)
    // does so in the cache too.
    void setRenderCache(bool on);
    bool isRenderCacheEnabled() const { return cache_ != nullptr; }
    void invalidateRenderCache();
    // The subtree covers every pixel it is shown over (an opaque background
    // under it all): the cache is then shown without blending, which gives
    // the same picture for less work. Call it after setRenderCache(true).
    void setRenderCacheOpaque(bool opaque);
    // For visit overrides, after the visibility check: true when the cache
    // drew the subtree (building it first if needed) and the visit is done.
    bool visitFromCache(Renderer& renderer, const Affine& parentTransform, bool parentChanged);

    // Calls fn on this node and every descendant, parents before children,
    // in draw order.
    void walk(const std::function<void(Node*)>& fn);

    // The key that the member forms of schedule() use.
    template <class T>
    static std::string memberKey(void (T::*fn)(float)) {
        std::string key = "member:";
        key += typeid(T).name();
        key += ':';
        char bytes[sizeof(fn)];
        std::memcpy(bytes, &fn, sizeof(fn));
        key.append(bytes, sizeof(fn));
        return key;
    }

protected:
    Node();
    // Called after this node's transform or content changed.
    void markTransformDirty();
    // Called when what this node draws changed in a way the node's own
    // setters do not show (subclasses: a new picture, text, blend): the
    // render caches holding it draw anew.
    void contentChanged();
    // Called by setOpacity/setColor and when the parent's displayed values
    // change; subclasses refresh what they cache (sprites: vertex colours).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    void reserveChildren(std::size_t n) { children_.reserve(n); }

private:
    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);
    std::size_t indexOf(const Node* child) const;

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    int localZ_ = 0;
    uint64_t arrival_ = 0;
    float globalZ_ = 0;
    int tag_ = kNoTag;
    std::string name_;
    int userValue_ = 0;
    void* userData_ = nullptr;

    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec2 anchor_;
    Size contentSize_;
    mutable Affine toParent_;
    mutable bool toParentDirty_ = true;
    bool transformDirty_ = true;
    Affine visitTransform_;
    Affine visitParent_;  // the parent transform visitTransform_ was made from

    bool visible_ = true;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;

    bool running_ = false;
    bool paused_ = false;

    struct RenderCache;
    std::unique_ptr<RenderCache> cache_;
};

}  // namespace lv
