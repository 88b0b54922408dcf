// A node for thousands of sprites of one texture (maze walls): its sprite
// children are drawn in one pass straight into the renderer's batch, without
// the per-node overhead of a general visit, and a sprite whose transform did
// not change reuses its quad.
//
//   auto* walls = lv::SpriteBatch::create("white.png", 29);
//   auto* wall = lv::Sprite::create("white.png");
//   wall->setScale(length, thickness);
//   walls->addChild(wall);
//
// Children should be sprites of the batch's texture; a child that is not a
// sprite, or has children of its own, is visited the ordinary way.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace lv {

class SpriteBatch : public Node {
public:
    // capacity: the number of children to reserve room for.
    static SpriteBatch* create(const std::string& file, std::size_t capacity = 29);
    static SpriteBatch* createWithTexture(Texture* texture, std::size_t capacity = 29);
    Texture* getTexture() const { return texture_.get(); }
    void visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) override;

protected:
    SpriteBatch() = default;

private:
    RefPtr<Texture> texture_;
};

}  // namespace lv
