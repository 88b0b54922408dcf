// A picture on screen: a texture rectangle drawn as one quad, tinted by the
// node's colour and displayed opacity, with its own blend factors.
//
//   auto* bug = lv::Sprite::create("ingame/1p_bug.png");
//   auto* gate = lv::Sprite::create("ingame/gate_r000.png", {0, 0, 39, 39});
//   auto* bg = lv::Sprite::createSolid({480, 800}, {143, 196, 61});
//   light->setBlendFunc({lv::Blend::DstColor, lv::Blend::One});
//
// Pictures come from lv::TextureCache by resource name. A missing picture
// gives an empty sprite: no texture, zero size, nothing drawn, no crash.
// Rectangles are in the texture's design units, origin at the picture's
// top-left corner. Sprites anchor at their centre.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"

namespace lv {

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    // rect zero: the whole texture.
    static Sprite* createWithTexture(Texture* texture, const Rect& rect = Rect());
    static Sprite* createWithFrame(SpriteFrame* frame);
    // A plain rectangle of the given size (the white texture, tinted).
    static Sprite* createSolid(const Size& size, const Color3B& color = Color3B::white());

    bool init() override;
    bool initWithFile(const std::string& file, const Rect& rect = Rect());
    bool initWithTexture(Texture* texture, const Rect& rect = Rect());

    // Changing the texture keeps the rectangle only when it still fits;
    // otherwise the whole new texture is shown.
    void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    // Also sets the content size to the rectangle's size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& file);
    // A frame of what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // The picture name the sprite was made from (or its frame's), "" for a
    // bare texture or a solid.
    const std::string& getFileName() const { return file_; }

    void setBlendFunc(const BlendFunc& blend) {
        if (blend == blend_) return;
        blend_ = blend;
        contentChanged();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // A full-screen background: where the window shows spare space beside
    // or above the design space, the picture goes on into it, mirrored at
    // the design space's edges (Renderer::drawExtended), instead of leaving
    // a bar there. Off by default: a picture is kept to the design space.
    void setExtendsToWindow(bool on) {
        if (on == extends_) return;
        extends_ = on;
        contentChanged();
    }
    bool extendsToWindow() const { return extends_ || spareOnly_; }
    // Drawn only in the spare space, as the copies of an extended picture:
    // a shade that carries on beside the design space what a picture drawn
    // over it does there (the darkness of the dark mode, without its lights).
    void setOnlyInSpareSpace(bool on) {
        if (on == spareOnly_) return;
        spareOnly_ = on;
        contentChanged();
    }
    void setFlippedX(bool on);
    void setFlippedY(bool on);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const Affine& transform, bool transformChanged) override;
    // The quad as last drawn (vertices in the target's units).
    const Quad& getQuad() const { return quad_; }
    // Recomputes the quad for a transform when needed; true when there is
    // something to draw. SpriteBatch calls this directly.
    bool refreshQuad(const Affine& transform, bool transformChanged);

protected:
    Sprite() = default;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

private:
    // Hands a constructed sprite to the pool, or deletes it when init failed.
    static Sprite* finish(Sprite* s, bool ok);
    void updateTexCoords();
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string file_;
    BlendFunc blend_;
    bool flipX_ = false, flipY_ = false;
    bool extends_ = false, spareOnly_ = false;
    Quad quad_;
    bool quadDirty_ = true, colorDirty_ = true;
};

}  // namespace lv
