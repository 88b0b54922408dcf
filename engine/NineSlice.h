// A panel picture that stretches to any size without distorting its
// corners: the picture (or a rectangle of it) is cut into nine parts by the
// stretchable centre; corners keep their size, edges stretch along their
// side and the centre both ways.
//
//   auto* panel = lv::NineSlice::create("mainmenu/popup.png", {0, 0, 48, 48}, {18, 18, 12, 12});
//   panel->setContentSize({460, 370});
//   panel->setPosition(240, 200);
//
// Rectangles are in the picture's design units with the origin at its
// top-left corner; the centre is given inside the source rectangle. A zero
// centre means the middle third each way. The content size starts as the
// source rectangle's size. A missing picture draws nothing. Anchors at the
// centre.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace lv {

class NineSlice : public Node {
public:
    static NineSlice* create(const std::string& file, const Rect& rect = Rect(), const Rect& centre = Rect());
    static NineSlice* createWithTexture(Texture* texture, const Rect& rect = Rect(), const Rect& centre = Rect());
    bool initWithTexture(Texture* texture, const Rect& rect, const Rect& centre);

    // Same as setContentSize: the size the panel is drawn at.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    void setCapInsets(const Rect& centre);
    const Rect& getCapInsets() const { return centre_; }
    Texture* getTexture() const { return texture_.get(); }
    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        contentChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Affine& transform, bool transformChanged) override;

protected:
    NineSlice() = default;

private:
    RefPtr<Texture> texture_;
    Rect rect_, centre_;
    BlendFunc blend_;
};

}  // namespace lv
