// DarkLayer: the darkness over the maze of a dark-mode game. A screen-sized
// render texture is cleared to black at the darkness opacity and the lights
// are cut out of its alpha (colour writes masked off): the figure's, the goal
// gate's, each placed torch's, in a race the opponent's and its gate's, and
// the walked path, which a second texture keeps as the largest alpha of every
// square painted so far. The texture is laid over the maze with ordinary
// alpha blending; beside the maze, on a window wider or taller than the
// layout, the darkness goes on as plain black at its opacity.
//
// The texture is drawn anew only when what it shows changes (the opacity, a
// light that moved or was placed, a newly walked square, the window's
// pixels); otherwise the last one is shown as it is. When only lights moved
// or squares were walked, only the part around them (where they were and
// where they are) is drawn again, clipped to it: the same pixels as drawing
// it all, for a fraction of the work. With no darkness at all
// (before the fade-in, after a flash) nothing is laid over the maze; in full
// darkness the parts no light or walked square reaches are laid as plain
// opaque black, which shows the same pixels for much less work, and only the
// rest is blended from the texture.
//
//   auto* dark = DarkLayer::create(cellSize, isRace);
//   addChild(dark, 1, GameScene::kTagDarkness);
//   dark->setGoalGate(goalGate->getPosition());   // positions: the scene's space
//   dark->fadeInAfter(1.2f);                      // dark 4 s after that
//   // each frame, while the game runs:
//   dark->setPlayerPosition(figure->getPosition());
//   dark->drawDark(dt);
//   // each cell the figure enters for the first time:
//   if (dark->setWayMask(cellCentre)) markPainted(cell);
//   // the flash item (overlay: the white sprite the scene shows):
//   dark->flash(overlay);
//
// Positions are in the space of the layer's parent (the play scene's content)
// and are turned into screen units through the parent's node-to-world
// transform and the background scale. After the last drawDark the darkness
// stays as it was last drawn.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/Node.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

class DarkLayer : public lv::Node {
public:
    static constexpr int kTorches = 3;
    static constexpr float kPlayerLightScale = 4.2f;
    static constexpr float kGateLightScale = 1.7f;
    static constexpr float kTorchLightScale = 3.1f;
    // Full darkness is reached 4 s after the fade-in starts.
    static constexpr float kFadeInPerSecond = 0.25f;
    static constexpr float kFadeOutPerSecond = 1.0f / 3;
    // After a flash: the darkness lifts, then comes back.
    static constexpr float kFlashLift = 0.1f;
    static constexpr float kFlashReturn = 6.0f;

    // race: the opponent's figure and gate carry lights and there are no
    // torches.
    static DarkLayer* create(int cellSize, bool race);
    bool initWithCells(int cellSize, bool race);

    // --- What is lit -------------------------------------------------------------
    void setPlayerPosition(lv::Vec2 p) { player_ = p; }
    void setOpponentPosition(lv::Vec2 p) { opponent_ = p; }
    // Gates are placed once, where they are now on screen.
    void setGoalGate(lv::Vec2 p);
    void setOpponentGate(lv::Vec2 p);
    // A torch placed on the maze keeps burning there; index 0..2. Ignored
    // in a race.
    void setTorch(int index, lv::Vec2 p);
    // Paints the walked square centred on p into the way mask; true once it
    // is painted, so that the caller marks the cell only then.
    bool setWayMask(lv::Vec2 p);

    // --- Every frame ---------------------------------------------------------------
    // The fade step, then the darkness drawn anew with every light if any of
    // them or the opacity changed.
    void drawDark(float dt);
    // How many times the darkness texture was drawn (for tests and benchmarks).
    long redrawCount() const { return redraws_; }
    // How many of those drew only the part that changed.
    long partRedrawCount() const { return partRedraws_; }
    // The share of the darkness laid as plain black (0 .. 1).
    float plainShare() const;

    void draw(lv::Renderer& renderer, const lv::Affine& transform, bool transformChanged) override;

    // --- Fading --------------------------------------------------------------------
    // Starts fading in (from the current opacity to full darkness).
    void setDarkFadeIn(float unused);
    // Lifts the darkness at once and removes the flash overlay, if any.
    void setDarkFadeOut(float unused);
    void fadeInAfter(float seconds);
    // The flash item: stops a fade-in under way; the darkness lifts 0.1 s
    // later (taking the overlay away) and fades in again 6.0 s later.
    void flash(lv::Node* overlay);

    float getDarkAlpha() const { return darkAlpha; }
    bool isFadingIn() const { return darkFadingIn; }
    bool isFadingOut() const { return darkFadingOut; }
    lv::RenderTexture* getDarknessTexture() const { return darknessTexture; }
    lv::RenderTexture* getWayMaskTexture() const { return wayMaskTexture.get(); }

private:
    // What a drawn darkness showed: drawn again only when this changes.
    struct Look {
        float alpha = -1;
        std::optional<lv::Vec2> player, opponent;
        std::array<std::optional<lv::Vec2>, kTorches> torches;
        std::optional<lv::Vec2> goalGate, opponentGate;
        long painted = -1;
        float pixelsX = 0, pixelsY = 0;
        bool operator==(const Look&) const = default;
    };

    DarkLayer() = default;
    // Scene position to screen units of the darkness texture.
    lv::Vec2 toScreen(lv::Vec2 p) const;
    // The two textures at the window's pixels; the walked squares painted
    // into the new way mask again.
    bool makeTextures();
    void createMaskRenderTexture();
    void paint(lv::Vec2 p);
    void drawLight(lv::Sprite* light, lv::Vec2 screen);
    // Draws the darkness of `look` again, all of it or only inside `part`
    // (texture units).
    void redraw(const Look& look, const std::optional<lv::Rect>& part);
    // The part of the texture that differs between what was drawn and
    // `look`; none when all of it must be drawn again.
    std::optional<lv::Rect> changedPart(const Look& look) const;
    // Where a light or brush at `at` can touch the texture, with a margin
    // for rounding to pixels.
    lv::Rect reach(const lv::Sprite* s, lv::Vec2 at, float pad) const;
    // Splits the texture into rows of runs lit and plain, for draw().
    void layOut(const Look& look);
    static lv::RefPtr<lv::Sprite> makeLight(float scale);

    bool race_ = false;
    int cellSize_ = 0;
    lv::RenderTexture* darknessTexture = nullptr;  // a child
    lv::RefPtr<lv::RenderTexture> wayMaskTexture;  // only a source
    lv::Sprite* spareShade_ = nullptr;             // a child: the darkness beside the layout
    std::vector<lv::Vec2> painted_;                // every walked square, scene positions
    Look drawn_;
    long redraws_ = 0, partRedraws_ = 0;
    // Texture units: runs laid from the texture, runs laid as plain black.
    std::vector<lv::Rect> litRuns_, plainRuns_;
    float madeX_ = 0, madeY_ = 0;  // the window's pixels per unit the textures were made for
    float darkAlpha = 0;
    bool darkFadingIn = false, darkFadingOut = false;

    lv::RefPtr<lv::Sprite> playerLight, goalGateLight, opponentLight, opponentGateLight, wayBrush;
    std::array<lv::RefPtr<lv::Sprite>, kTorches> torchLights;
    std::optional<lv::Vec2> player_, opponent_;
    std::optional<lv::Vec2> goalGate_, opponentGate_;  // screen units
    std::array<std::optional<lv::Vec2>, kTorches> torches_;
    lv::RefPtr<lv::Node> overlay_;
};
