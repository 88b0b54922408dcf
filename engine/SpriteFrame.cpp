#include "engine/SpriteFrame.h"

#include "engine/TextureCache.h"

namespace lv {

SpriteFrame* SpriteFrame::create(const std::string& file) { return create(file, Rect()); }

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    auto* f = createWithTexture(TextureCache::instance().get(file), rect);
    f->file_ = file;
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    if (texture) f->rect_ = rect.isZero() ? Rect(Vec2{}, texture->contentSize()) : rect;
    f->autorelease();
    return f;
}

}  // namespace lv
