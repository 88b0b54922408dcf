// A two-state image button of a stock menu (Menu.h): a normal look, a
// pressed look shown while the finger is on it, an optional disabled look,
// and a callback that receives the item. Screens dispatch on the item's tag:
//
//   auto* stage = lv::MenuItem::createTinted("mainmenu/en/mainmenu_stage.png",
//       [this](lv::MenuItem* item) { callback_menuBtn(item); });
//   stage->setTag(0);
//   stage->setPosition(130, 445);
//
// The looks are child nodes centred in the item, whose content size is the
// normal look's scaled size; a missing look shows the normal one. An item
// without a callback still takes the touches that land on it (a modal
// backdrop is such an item).
#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Types.h"

namespace lv {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static MenuItem* create(Node* normal, Node* pressed, Node* disabled, Callback cb);
    static MenuItem* create(Node* normal, Node* pressed, Callback cb) {
        return create(normal, pressed, nullptr, std::move(cb));
    }
    // Sprites of the named pictures; an empty name gives no look.
    static MenuItem* create(const std::string& normalFile, const std::string& pressedFile, Callback cb,
                            const std::string& disabledFile = "");
    // The picture for both looks, the pressed one tinted (grey by default).
    static MenuItem* createTinted(const std::string& file, Callback cb, const Color3B& pressedTint = Color3B::gray());

    bool initWithNodes(Node* normal, Node* pressed, Node* disabled, Callback cb);

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool hasCallback() const { return static_cast<bool>(callback_); }
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // The pressed look on/off (the menu calls these as the finger moves).
    virtual void selected();
    virtual void unselected();
    // Calls the callback (when enabled).
    virtual void activate();

    void setNormalImage(Node* node);
    void setPressedImage(Node* node);
    void setDisabledImage(Node* node);
    Node* getNormalImage() const { return normal_; }
    Node* getPressedImage() const { return pressed_; }
    Node* getDisabledImage() const { return disabled_; }

    // The item's rectangle in its parent's space (its bounding box).
    Rect getRect() const { return getBoundingBox(); }
    // Whether a point in world space falls on the item's content.
    bool hitTest(const Vec2& world) const;

protected:
    MenuItem() = default;

private:
    void replaceImage(Node*& slot, Node* node);
    void refreshLooks();
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
    Node* disabled_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace lv
