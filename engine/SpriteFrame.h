// A rectangle of a texture, the unit of frame animation and of sprites built
// from frames. The rectangle is in the texture's design units with its origin
// at the top-left corner of the picture (like the picture's own rows).
//
//   auto* f = lv::SpriteFrame::create("ingame/gate_r000.png", {0, 0, 39, 39});
//   auto* s = lv::Sprite::createWithFrame(f);
//
// A frame of a missing picture has no texture and a zero rectangle.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace lv {

class SpriteFrame : public Ref {
public:
    // The whole picture.
    static SpriteFrame* create(const std::string& file);
    static SpriteFrame* create(const std::string& file, const Rect& rect);
    // rect zero: the whole texture.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect = Rect());

    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    // Sets the rectangle exactly; a zero-size one makes an empty frame that
    // shows nothing (the last frame of an animation that vanishes).
    void setRect(const Rect& rect) { rect_ = rect; }
    // The picture's name as given to create (empty for a bare texture).
    const std::string& getFileName() const { return file_; }
    bool operator==(const SpriteFrame& o) const { return texture_.get() == o.texture_.get() && rect_ == o.rect_; }

private:
    friend class Sprite;
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    std::string file_;
};

}  // namespace lv
