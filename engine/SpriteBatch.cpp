#include "engine/SpriteBatch.h"

#include <typeinfo>

#include "engine/Sprite.h"

namespace lv {

SpriteBatch* SpriteBatch::create(const std::string& file, std::size_t capacity) {
    return createWithTexture(TextureCache::instance().get(file), capacity);
}

SpriteBatch* SpriteBatch::createWithTexture(Texture* texture, std::size_t capacity) {
    auto* b = new SpriteBatch();
    if (!b->init()) {
        delete b;
        return nullptr;
    }
    // A picture that could not be loaded arrives as null from create; the batch is still made and
    // returned.
    b->texture_ = texture;
    b->reserveChildren(capacity);
    b->autorelease();
    return b;
}

void SpriteBatch::visit(Renderer& renderer, const Affine& parentTransform, bool parentChanged) {
    if (!isVisible()) return;
    if (visitFromCache(renderer, parentTransform, parentChanged)) return;
    bool changed = prepareVisit(parentTransform, parentChanged);
    const Affine& world = visitTransform();
    for (Node* child : getChildren()) {
        // Plain sprites without children take the short path; anything else
        // (subclasses may draw differently) is visited as usual.
        if (typeid(*child) != typeid(Sprite) || child->getChildrenCount() != 0) {
            child->visit(renderer, world, changed);
            continue;
        }
        if (!child->isVisible()) continue;
        auto* s = static_cast<Sprite*>(child);
        bool childChanged = s->prepareVisit(world, changed);
        if (s->extendsToWindow())
            s->draw(renderer, s->visitTransform(), childChanged);
        else if (s->refreshQuad(s->visitTransform(), childChanged))
            renderer.drawQuad(s->getTexture(), s->getQuad(), s->getBlendFunc());
    }
}

}  // namespace lv
