// One page of the platform layer's overlay (achievements, leaderboards, the
// race page, the player's page, the keyboard): it lays out its nodes and
// names its controls; the overlay (PlatformOverlay) draws it, moves the
// focus, scrolls its list and presses its controls for the mouse, the
// keyboard and a controller alike.
//
//   class MyPage : public PlatformOverlayPage {
//       const char* name() const override { return "mine"; }
//       void build(Build& b) override {
//           lv::Node* ok = OverlayKit::button("OK", "green", 200);
//           ok->setPosition(240, 100);                 // its centre
//           b.root->addChild(ok);
//           b.add("ok", ok, [this] { ... });           // its box is the node's
//       }
//   };
//
// A page builds again whenever it calls changed() or refresh() says so; the
// overlay keeps the focus on the control of the same name. Controls inside
// the list (b.list, shown through b.listArea and scrolled) are added with
// addInList; a list is laid out downwards from its top at y 0.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Types.h"

class PlatformOverlayPage {
public:
    struct Control {
        std::string name;
        lv::Rect box;  // design space; in the list, relative to its top
        bool inList = false;
        bool focusable = true;  // false: a place to tap, like the dimmed area
        lv::Node* node = nullptr;
        std::function<void()> press;
    };
    struct Build {
        lv::Node* root = nullptr;  // design space, over the shade
        lv::Node* list = nullptr;  // the scrolled list's content
        lv::Rect listArea;         // where the list shows; zero: no list
        float listHeight = 0;      // the height of its content
        std::vector<Control> controls;

        // The control's box is the node's box in its parent's space.
        void add(const std::string& name, lv::Node* node, std::function<void()> press);
        void addInList(const std::string& name, lv::Node* node, std::function<void()> press);
        // A tap anywhere in `box` that hits no other control.
        void addBackdrop(const lv::Rect& box, std::function<void()> press);
    };

    virtual ~PlatformOverlayPage() = default;

    // "achievements", "leaderboards", "race", "profile", "keyboard".
    virtual const char* name() const = 0;
    virtual void build(Build& b) = 0;
    // Asked every frame; true when the content changed and the page must be
    // built again.
    virtual bool refresh() { return false; }
    // The back key; true when the page used it (otherwise the overlay goes
    // back a page or closes).
    virtual bool back() { return false; }
    // Text typed on the keyboard, and its erase key; true when taken.
    virtual bool typed(const std::string&) { return false; }
    virtual bool erase() { return false; }
    // Enter with no focus shown: what typing players expect of Enter.
    virtual bool submit() { return false; }
    // Whether the page takes typed text (the overlay then listens for it).
    virtual bool takesText() const { return false; }
    // The control the focus starts on ("" = the first).
    virtual std::string firstFocus() const { return ""; }

    void changed() { dirty_ = true; }
    bool takeChanged() {
        const bool d = dirty_;
        dirty_ = false;
        return d;
    }
    // What the page's close button and Cancel do: the overlay's back (it
    // sets this when the page is shown).
    void setGoBack(std::function<void()> goBack) { goBack_ = std::move(goBack); }
    void goBack() {
        std::function<void()> g = goBack_;
        if (g) g();
    }

protected:
    // The frame every page stands in: the dimmed area (a tap there goes
    // back), the panel, the title, the player's name under it with the
    // player's bug, and the close button. Returns the height below which
    // the page's own content goes.
    float addFrame(Build& b, const std::string& title, const std::string& player);

private:
    bool dirty_ = true;
    std::function<void()> goBack_;
};
