// The desktop platform layer's own screens, drawn with the engine above the
// running scene and outside the game's scene graph: a stack of pages
// (achievements, leaderboards, the race page, the player's page and its
// keyboard; see PlatformOverlayPage) and the toast.
//
//   overlay.open(std::make_unique<AchievementsPage>(...), [&] { ... closed ... });
//   overlay.push(std::make_unique<KeyboardPage>(...));   // back returns below
//   overlay.setToast("Share text copied to the clipboard");
//   overlay.draw(lv::Renderer::instance());              // after the scene is drawn
//
// While a page is open the overlay listens ahead of every scene listener and
// swallows every touch, key and wheel roll:
// - the mouse presses a control when a click begins and ends on it, drags a
//   page's list and rolls it with the wheel;
// - the arrows (a controller's d-pad) move a visible focus to the nearest
//   control that way, Tab to the next; Enter or Space (a controller's A)
//   press the focused control; Page Up/Down, Home and End scroll the list;
// - the back key (a controller's B) goes back a page, or closes the last.
// The focus shows from the first key and hides at a touch, as on the game's
// own screens. A key or click that began before the page opened does
// nothing on it. On a page that takes text, typed text goes to the page and
// Backspace erases instead of going back.
//
// Pages build their nodes whenever they change; drawing needs a context,
// the controls and the focus do not, so tests drive pages without one.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/platform/PlatformOverlayPage.h"
#include "desktop/platform/PlatformOverlayTextInput.h"
#include "engine/EventListener.h"
#include "engine/KeyCode.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class PlatformOverlay {
public:
    // Ahead of the popups, which count down from -1.
    static constexpr int kListenerPriority = -1000000;
    // The shortcuts that open pages sit behind the pages' own listeners.
    static constexpr int kShortcutPriority = -999999;
    // A drag longer than this scrolls the list instead of pressing.
    static constexpr float kDragSlop = 12;
    static constexpr float kWheelStep = 60;

    PlatformOverlay() = default;
    PlatformOverlay(const PlatformOverlay&) = delete;
    PlatformOverlay& operator=(const PlatformOverlay&) = delete;
    ~PlatformOverlay();

    // Replaces whatever is open; onClose runs when the player closes it.
    void open(std::unique_ptr<PlatformOverlayPage> page, std::function<void()> onClose = {});
    void push(std::unique_ptr<PlatformOverlayPage> page);
    // Back a page, or closed (with onClose) from the last one.
    void back();
    // Closes every page without calling onClose.
    void close();
    bool isOpen() const { return !pages_.empty(); }
    PlatformOverlayPage* page() const { return pages_.empty() ? nullptr : pages_.back().get(); }
    // The open page's name, "none" when closed.
    std::string pageName() const;

    // "" hides the toast.
    void setToast(const std::string& text);
    const std::string& toast() const { return toast_; }

    // A key that runs `action` on any screen while no page is open (the race
    // page's R); registered again after a reset of the dispatcher.
    void setShortcut(lv::KeyCode key, std::function<void()> action);
    void listenForShortcut();

    // Builds the open page if it changed, feeds it typed text, then draws.
    void draw(lv::Renderer& renderer);
    // The first half of draw(), for runs without a context.
    void refresh();

    // What the page offers now, with boxes where they show (scrolled).
    std::vector<PlatformOverlayPage::Control> controls();
    lv::Rect boxOf(const std::string& control);
    std::string focused() const { return focus_; }
    bool isFocusShown() const { return focusShown_; }
    // Presses the named control as a click would; false when there is none.
    bool press(const std::string& control);
    float scroll() const { return scroll_; }
    void scrollBy(float units);

    // Input, as the listeners deliver it (design coordinates).
    void keyPressed(lv::KeyCode key);
    void keyReleased(lv::KeyCode key);
    void touchBegan(lv::Vec2 at);
    void touchMoved(lv::Vec2 at);
    void touchEnded(lv::Vec2 at);
    void wheel(lv::Vec2 at, float notches);

private:
    void listen();
    void stopListening();
    void pageChanged();
    void build();
    void ensureBuilt();
    void moveFocus(lv::KeyCode key);
    void bringIntoView(const std::string& control);
    void setPressed(const std::string& control, bool down);
    const PlatformOverlayPage::Control* find(const std::string& control) const;
    const PlatformOverlayPage::Control* hit(lv::Vec2 at) const;
    lv::Rect shown(const PlatformOverlayPage::Control& c) const;
    float maxScroll() const;
    void placeList();
    void placeFocus();
    void rebuildToast();

    std::vector<std::unique_ptr<PlatformOverlayPage>> pages_;
    // Pages taken off while a page's own code runs (a press that closes its
    // page) are kept until that code has returned.
    std::vector<std::unique_ptr<PlatformOverlayPage>> graveyard_;
    int busy_ = 0;
    struct Busy {
        explicit Busy(PlatformOverlay& o) : overlay(o) { ++overlay.busy_; }
        ~Busy() {
            if (--overlay.busy_ == 0) overlay.graveyard_.clear();
        }
        PlatformOverlay& overlay;
    };
    void settle() {
        if (busy_ == 0) graveyard_.clear();
    }
    std::function<void()> onClose_;

    // The open page's build.
    lv::RefPtr<lv::Node> root_;
    lv::Node* pageRoot_ = nullptr;
    lv::Node* clip_ = nullptr;
    lv::Node* list_ = nullptr;
    lv::Node* ring_ = nullptr;
    lv::Rect listArea_;
    float listHeight_ = 0;
    std::vector<PlatformOverlayPage::Control> controls_;
    bool built_ = false;

    std::string focus_;
    bool focusShown_ = false;
    float scroll_ = 0;
    std::string pressed_;  // held down by a key or a touch
    bool touchDown_ = false;
    bool dragging_ = false;
    lv::Vec2 touchStart_;
    float scrollAtTouch_ = 0;
    std::set<lv::KeyCode> keysDown_;  // pressed while the page was open

    std::string toast_;
    lv::RefPtr<lv::Node> toastNode_;
    bool toastDirty_ = false;

    PlatformOverlayTextInput textInput_;
    lv::RefPtr<lv::EventListener> touch_;
    lv::RefPtr<lv::EventListener> keys_;
    lv::RefPtr<lv::EventListener> wheel_;
    lv::RefPtr<lv::EventListener> shortcut_;
    lv::KeyCode shortcutKey_ = lv::KeyCode::None;
    std::function<void()> shortcutAction_;
};
