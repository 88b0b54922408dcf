// The two scales every screen applies: the screen scale on the root layer of
// each scene when the scene is built, and the background scale on every
// full-screen background picture.
//
//   layer->setScale(SafeareaManager::getInstance()->getScreenScale());
//   board->setScale(SafeareaManager::getInstance()->getBgScale());
//
// Both start at (1, 1) and nothing in the game changes them, so layouts
// appear exactly at their 480 x 800 design coordinates; the setters are the
// seam for a screen with cut-outs. A window of another shape keeps them too:
// the engine scales the whole design space uniformly and centres it, and a
// full-screen background goes on into the spare space beside or above it:
//
//   SafeareaManager::getInstance()->fitBackground(background);
//
// One instance, made on first use, never destroyed.
#pragma once

#include "engine/Sprite.h"
#include "engine/Types.h"

class SafeareaManager {
public:
    static SafeareaManager* getInstance();

    // A full-screen background picture (480 x 800 at (240, 400)): scaled by
    // the background scale, and continued, mirrored at the design space's
    // edges, into whatever the window shows beyond them.
    void fitBackground(lv::Sprite* background) const;

    void setScreenScale(lv::Vec2 scale) { screenScale_ = scale; }
    lv::Vec2 getScreenScale() const { return screenScale_; }
    void setBgScale(lv::Vec2 scale) { bgScale_ = scale; }
    lv::Vec2 getBgScale() const { return bgScale_; }

private:
    SafeareaManager() = default;
    lv::Vec2 screenScale_{1, 1};
    lv::Vec2 bgScale_{1, 1};
};
