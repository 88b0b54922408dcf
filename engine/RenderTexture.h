// A node that owns an offscreen picture: other nodes are drawn into it
// between begin() and end(), and its sprite shows the result in the scene
// like any sprite, with its own blend factors. The dark mode clears one
// every frame and cuts lights into its alpha:
//
//   auto* dark = lv::RenderTexture::create(480, 800);
//   dark->setPosition(240, 400);               // the sprite is centred on it
//   scene->addChild(dark, 1, 10000);
//   ...
//   dark->clear({0, 0, 0, alpha});
//   dark->begin();
//   {
//       lv::ColorMaskScope alphaOnly(false, false, false, true);
//       light->setPosition(figureOnScreen);
//       dark->drawNode(light);                 // with the light's blend factors
//   }
//   dark->end();                               // drawn at once
//
// Inside, positions are in the texture's own units (0..width, 0..height,
// y upwards): a node is drawn with its own transform only, its parents'
// ignored; a node that is also in the scene still shows on screen where its
// parents put it. Drawing may happen at any time, inside a frame or between
// frames.
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace lv {

class RenderTexture : public Node {
public:
    // Width and height in design units (whole numbers, as the game asks).
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height);

    // Clears every channel to the colour, whatever the colour mask.
    void clear(const Color4F& color);
    // Drawing goes to the texture until end(), which executes it at once.
    void begin();
    void end();
    bool isDrawing() const { return drawing_; }
    // Draws the node (and its children) into the texture; outside
    // begin()/end() it opens and closes the drawing itself.
    void drawNode(Node* node);

    // The sprite that shows the texture, a child at (0, 0) anchored at its
    // centre; set its blend factors to choose how the texture is laid over
    // what is under it.
    Sprite* getSprite() const { return sprite_; }
    RenderTarget* getTarget() const { return target_.get(); }

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    RefPtr<RenderTarget> target_;
    Sprite* sprite_ = nullptr;
    bool drawing_ = false;
};

}  // namespace lv
