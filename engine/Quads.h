// Turning a rectangle of a node's content into a renderer quad: the corners
// are transformed to the target and given texture coordinates and a colour.
//
//   Quad q = lv::quadFor(transform, {0, 0, w, h}, {0, 0, 1, 1},
//                        lv::tintOf(getDisplayedColor(), getDisplayedOpacity()));
//   renderer.drawQuad(texture, q, blend);
#pragma once

#include "engine/Renderer.h"
#include "engine/Types.h"

namespace lv {

// Texture coordinates of a rectangle: (u0, v0) its top-left, (u1, v1) its
// bottom-right, v = 0 at the picture's top row.
struct TexRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The texture coordinates of a rectangle given in the texture's design units
// (origin at the picture's top-left corner).
inline TexRect texRectOf(const Texture* texture, const Rect& rect) {
    if (!texture) return {};
    Size s = texture->contentSize();
    if (s.width <= 0 || s.height <= 0) return {};
    return {rect.minX() / s.width, rect.minY() / s.height, rect.maxX() / s.width, rect.maxY() / s.height};
}

inline Color4B tintOf(const Color3B& color, uint8_t opacity) { return {color.r, color.g, color.b, opacity}; }

// `area` is in content units, y upwards.
inline Quad quadFor(const Affine& t, const Rect& area, const TexRect& uv, Color4B color) {
    Quad q;
    Vec2 bl = t.apply(Vec2{area.minX(), area.minY()});
    Vec2 br = t.apply(Vec2{area.maxX(), area.minY()});
    Vec2 tl = t.apply(Vec2{area.minX(), area.maxY()});
    Vec2 tr = t.apply(Vec2{area.maxX(), area.maxY()});
    q.bl = {bl.x, bl.y, uv.u0, uv.v1, color};
    q.br = {br.x, br.y, uv.u1, uv.v1, color};
    q.tl = {tl.x, tl.y, uv.u0, uv.v0, color};
    q.tr = {tr.x, tr.y, uv.u1, uv.v0, color};
    return q;
}

}  // namespace lv
