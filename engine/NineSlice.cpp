#include "engine/NineSlice.h"

#include <algorithm>

#include "engine/Quads.h"

namespace lv {

NineSlice* NineSlice::create(const std::string& file, const Rect& rect, const Rect& centre) {
    return createWithTexture(TextureCache::instance().get(file), rect, centre);
}

NineSlice* NineSlice::createWithTexture(Texture* texture, const Rect& rect, const Rect& centre) {
    auto* n = new NineSlice();
    if (n->initWithTexture(texture, rect, centre)) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool NineSlice::initWithTexture(Texture* texture, const Rect& rect, const Rect& centre) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    texture_ = texture;
    if (texture) {
        rect_ = rect.size.width > 0 && rect.size.height > 0 ? rect : Rect(Vec2(), texture->contentSize());
    }
    setCapInsets(centre);
    setContentSize(rect_.size);
    return true;
}

void NineSlice::setCapInsets(const Rect& centre) {
    Size s = rect_.size;
    if (centre.size.width > 0 && centre.size.height > 0) {
        centre_ = centre;
    } else {
        centre_ = Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
    }
    contentChanged();
}

void NineSlice::draw(Renderer& renderer, const Affine& transform, bool) {
    if (!texture_) return;
    Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // Source columns and rows (picture units, y downwards from the top).
    float sx[4] = {rect_.minX(), rect_.minX() + centre_.minX(), rect_.minX() + centre_.maxX(), rect_.maxX()};
    float sy[4] = {rect_.minY(), rect_.minY() + centre_.minY(), rect_.minY() + centre_.maxY(), rect_.maxY()};
    // Corner sizes on screen; a panel smaller than its corners shrinks them
    // in proportion so that they still meet.
    float left = centre_.minX(), right = rect_.size.width - centre_.maxX();
    float top = centre_.minY(), bottom = rect_.size.height - centre_.maxY();
    if (left + right > size.width && left + right > 0) {
        float k = size.width / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > size.height && top + bottom > 0) {
        float k = size.height / (top + bottom);
        top *= k;
        bottom *= k;
    }
    // Destination columns (x right) and rows (y up, the picture's top row
    // at the top of the panel).
    float dx[4] = {0, left, size.width - right, size.width};
    float dy[4] = {size.height, size.height - top, bottom, 0};
    Size ts = texture_->contentSize();
    Color4B c = tintOf(getDisplayedColor(), getDisplayedOpacity());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (dx[col + 1] <= dx[col] || dy[row] <= dy[row + 1]) continue;
            Rect area(dx[col], dy[row + 1], dx[col + 1] - dx[col], dy[row] - dy[row + 1]);
            TexRect uv{sx[col] / ts.width, sy[row] / ts.height, sx[col + 1] / ts.width, sy[row + 1] / ts.height};
            renderer.drawQuad(texture_.get(), quadFor(transform, area, uv, c), blend_);
        }
    }
}

}  // namespace lv
