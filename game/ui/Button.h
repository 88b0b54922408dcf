// The game's own button: a scene node with a normal look, an optional
// pressed look and a callback, pressed through an SBLayer or SBPopup that
// registered it (those decide which button a touch presses).
//
//   auto* ok = Button::create("popup/en/ok.png", "",
//       [this](Button* b) { callback_btn(b, kTagOk); });
//   ok->setPosition(240, 200);
//   addChild(ok, 2);
//   addButton(ok);
//
// Without a pressed look, pressing dims the normal node and its direct
// children by their node tags: 999 never changes, a negative tag shows 255
// released and 130 pressed, a tag 0..998 shows its low 8 bits released and
// nothing pressed (a glow that only shows while released).
#pragma once

#include <functional>
#include <string>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Types.h"

// Button meanings: each owner numbers its own buttons; 1 is "close"
// everywhere, because the back key delivers it.
using TAG_BTN = int;
namespace TagBtn {
constexpr TAG_BTN Close = 1;
}  // namespace TagBtn

class Button : public lv::Node {
public:
    using Callback = std::function<void(Button*)>;

    // Node tags of the pressed-look table.
    static constexpr int kTagKeepOpacity = 999;
    static constexpr uint8_t kPressedOpacity = 130;

    // Sprites of the named pictures; an empty click name gives no pressed
    // look. nullptr when the normal picture is missing.
    static Button* create(const std::string& normalFile, Callback cb);
    static Button* create(const std::string& normalFile, const std::string& clickFile, Callback cb);
    // nullptr when normal is.
    static Button* create(lv::Node* normal, Callback cb);
    static Button* create(lv::Node* normal, lv::Node* click, Callback cb);

    bool initWithFile(const std::string& normalFile, const std::string& clickFile, Callback cb);
    bool initWithNode(lv::Node* normal, lv::Node* click, Callback cb);

    // Replaces both looks (either may be missing; a new click node starts
    // hidden).
    void setButton(const std::string& normalFile, const std::string& clickFile);
    void setButton(lv::Node* normal, lv::Node* click);
    void setSprite(const std::string& normalFile, const std::string& clickFile) { setButton(normalFile, clickFile); }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool hasCallback() const { return static_cast<bool>(callback_); }
    // Runs each action on its look, where that look exists.
    void setButtonAction(lv::Action* normalAction, lv::Action* clickAction);
    // With both looks: the click look becomes the normal one and back.
    void swapButton();

    lv::Node* getNormal() const { return normal_; }
    lv::Node* getClick() const { return click_; }

    void setClick(bool pressed);
    bool isClicked() const { return clicked_; }
    // The normal look's box in world coordinates (design units).
    lv::Rect getRect() const;
    // Calls the callback when the button is shown and has one.
    void callback();
    // The button and every ancestor are visible (hides Node's own flag test).
    virtual bool isVisible() const;

protected:
    Button() = default;

private:
    static Button* finish(Button* b, bool ok);
    lv::Node* normal_ = nullptr;  // children of the button
    lv::Node* click_ = nullptr;
    Callback callback_;
    bool clicked_ = false;
};
