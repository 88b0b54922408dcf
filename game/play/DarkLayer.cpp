#include "game/play/DarkLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Quads.h"
#include "engine/Renderer.h"
#include "game/app/SafeareaManager.h"

namespace {

// The light shapes come from the alpha of these pictures.
constexpr const char* kLightPicture = "mask.png";
constexpr const char* kBrushPicture = "dark_square.png";

// Drawn into the darkness, a light leaves colour alone and multiplies the
// alpha under it by (1 - its own alpha): a soft hole.
constexpr lv::BlendFunc kCutOut{lv::Blend::Zero, lv::Blend::OneMinusSrcAlpha};

// The side of the squares the darkness is sorted into, lit or plain, in
// design units.
constexpr float kTile = 20;

}  // namespace

DarkLayer* DarkLayer::create(int cellSize, bool race) {
    auto* layer = new DarkLayer();
    if (layer->initWithCells(cellSize, race)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Returns null when the picture cannot be made; drawLight skips a null light.
lv::RefPtr<lv::Sprite> DarkLayer::makeLight(float scale) {
    lv::RefPtr<lv::Sprite> light(lv::Sprite::create(kLightPicture));
    if (light) {
        light->setScale(scale);
        light->setBlendFunc(kCutOut);
    }
    return light;
}

bool DarkLayer::initWithCells(int cellSize, bool race) {
    if (!Node::init()) return false;
    race_ = race;
    cellSize_ = cellSize;
    if (!makeTextures()) return false;
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    spareShade_ = lv::Sprite::createSolid({480 * bg.x, 800 * bg.y}, lv::Color3B::black());
    spareShade_->setPosition(240, 400);
    spareShade_->setOnlyInSpareSpace(true);
    spareShade_->setOpacity(0);
    addChild(spareShade_);

    wayBrush = lv::RefPtr<lv::Sprite>(lv::Sprite::create(kBrushPicture));
    if (wayBrush) {
        wayBrush->setScale(cellSize / 47.0f * 1.2f);
        wayBrush->setBlendFunc({lv::Blend::SrcAlpha, lv::Blend::DstAlpha});
    }
    playerLight = makeLight(kPlayerLightScale);
    goalGateLight = makeLight(kGateLightScale);
    if (race_) {
        opponentLight = makeLight(kPlayerLightScale);
        opponentGateLight = makeLight(kGateLightScale);
    } else {
        for (auto& torch : torchLights) torch = makeLight(kTorchLightScale);
    }
    return true;
}

bool DarkLayer::makeTextures() {
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    const int w = int(480 * bg.x), h = int(800 * bg.y);
    lv::RenderTexture* fresh = lv::RenderTexture::create(w, h);
    if (!fresh) return false;
    fresh->setPosition(240, 400);
    // Only a picture to draw into: draw() lays it over the maze.
    fresh->setVisible(false);
    fresh->clear({0, 0, 0, darkAlpha});
    if (darknessTexture) removeChild(darknessTexture);
    darknessTexture = fresh;
    addChild(darknessTexture);
    wayMaskTexture.reset();
    createMaskRenderTexture();
    for (lv::Vec2 p : painted_) paint(p);
    const lv::Renderer& r = lv::Renderer::instance();
    madeX_ = r.pixelsPerUnitX();
    madeY_ = r.pixelsPerUnitY();
    drawn_ = {};
    return true;
}

void DarkLayer::createMaskRenderTexture() {
    if (wayMaskTexture) return;
    lv::Size size = darknessTexture->getContentSize();
    wayMaskTexture = lv::RefPtr<lv::RenderTexture>(lv::RenderTexture::create(int(size.width), int(size.height)));
    if (!wayMaskTexture) return;
    wayMaskTexture->setPosition(size.width / 2, size.height / 2);
    wayMaskTexture->clear({0, 0, 0, 0});
}

lv::Vec2 DarkLayer::toScreen(lv::Vec2 p) const {
    // Without a parent, p is taken as a world position already. With a background scale of 1.25,
    // world x 200 becomes 250.
    if (const lv::Node* scene = getParent()) p = scene->convertToWorldSpace(p);
    const lv::Vec2 bg = SafeareaManager::getInstance()->getBgScale();
    return {p.x * bg.x, p.y * bg.y};
}

void DarkLayer::setGoalGate(lv::Vec2 p) { goalGate_ = toScreen(p); }

void DarkLayer::setOpponentGate(lv::Vec2 p) {
    if (race_) opponentGate_ = toScreen(p);
}

// Torches stay in scene space and are converted on each drawDark; gates are stored converted.
void DarkLayer::setTorch(int index, lv::Vec2 p) {
    if (race_ || index < 0 || index >= kTorches) return;
    torches_[size_t(index)] = p;
}

bool DarkLayer::setWayMask(lv::Vec2 p) {
    if (!wayMaskTexture || !wayBrush) return false;
    painted_.push_back(p);
    paint(p);
    return true;
}

void DarkLayer::paint(lv::Vec2 p) {
    lv::Renderer& r = lv::Renderer::instance();
    // Nothing is drawn without a GL context; the square is still kept.
    if (!r.hasContext() || !wayMaskTexture || !wayBrush) return;
    // Per channel the larger of the square and what is there: a walked cell
    // stays as lit as its brightest painting, however often it is crossed.
    lv::BlendEquationScope max(lv::BlendEquation::Max);
    wayMaskTexture->begin();
    {
        lv::ColorMaskScope alphaOnly(false, false, false, true);
        wayBrush->setPosition(toScreen(p));
        wayMaskTexture->drawNode(wayBrush.get());
        r.restoreBlendState();
    }
    wayMaskTexture->end();
}

void DarkLayer::drawLight(lv::Sprite* light, lv::Vec2 screen) {
    if (!light) return;
    light->setPosition(screen);
    darknessTexture->drawNode(light);
}

void DarkLayer::drawDark(float dt) {
    if (darkFadingOut) {
        darkAlpha -= dt * kFadeOutPerSecond;
        if (darkAlpha < 0) {
            darkAlpha = 0;
            darkFadingOut = false;
        }
    } else if (darkFadingIn) {
        darkAlpha += dt * kFadeInPerSecond;
        if (darkAlpha > 1) {
            darkAlpha = 1;
            darkFadingIn = false;
        }
    }

    const bool reuse = lv::Director::instance().reusesDrawing();
    spareShade_->setOpacity(uint8_t(std::lround(std::clamp(darkAlpha, 0.f, 1.f) * 255)));

    Look look;
    look.alpha = darkAlpha;
    if (player_) look.player = toScreen(*player_);
    if (race_) {
        if (opponent_) look.opponent = toScreen(*opponent_);
    } else {
        for (int i = 0; i < kTorches; ++i)
            if (torches_[size_t(i)]) look.torches[size_t(i)] = toScreen(*torches_[size_t(i)]);
    }
    look.goalGate = goalGate_;
    look.opponentGate = opponentGate_;
    look.painted = long(painted_.size());
    lv::Renderer& r = lv::Renderer::instance();
    if (!r.hasContext()) return;
    look.pixelsX = r.pixelsPerUnitX();
    look.pixelsY = r.pixelsPerUnitY();
    // The window's pixels changed (or its GL context): textures made for
    // them, the walked path painted again.
    if (look.pixelsX != madeX_ || look.pixelsY != madeY_ || !darknessTexture->getTarget()->isCurrent())
        if (!makeTextures()) return;
    if (reuse && look == drawn_) return;
    redraw(look, reuse ? changedPart(look) : std::nullopt);
    layOut(look);
    drawn_ = look;
}

void DarkLayer::layOut(const Look& look) {
    litRuns_.clear();
    plainRuns_.clear();
    const lv::Size size = darknessTexture->getContentSize();
    // No darkness: the texture is clear all over and laying it over the maze
    // changes no pixel.
    if (look.alpha <= 0 && lv::Director::instance().reusesDrawing()) {
        contentChanged();
        return;
    }
    if (look.alpha < 1 || !lv::Director::instance().reusesDrawing()) {
        litRuns_.push_back(lv::Rect(lv::Vec2(), size));
        contentChanged();
        return;
    }
    // Everything that cuts into the darkness, each a unit and a pixel larger
    // all round, so that no pixel it touches falls in a plain square, nor the
    // pixel a plain square's edge is rounded out to.
    std::vector<lv::Rect> cuts;
    const float pad = 1 + 1 / std::max(0.01f, std::min(look.pixelsX, look.pixelsY));
    auto cut = [&](const lv::Sprite* s, const std::optional<lv::Vec2>& at) {
        if (!s || !at) return;
        const lv::Size c = s->getContentSize();
        const float w = c.width * std::fabs(s->getScaleX()) + 2 * pad;
        const float h = c.height * std::fabs(s->getScaleY()) + 2 * pad;
        cuts.push_back(lv::Rect(at->x - w / 2, at->y - h / 2, w, h));
    };
    cut(playerLight.get(), look.player);
    cut(goalGateLight.get(), look.goalGate);
    if (race_) {
        cut(opponentLight.get(), look.opponent);
        cut(opponentGateLight.get(), look.opponentGate);
    } else {
        for (int i = 0; i < kTorches; ++i) cut(torchLights[size_t(i)].get(), look.torches[size_t(i)]);
    }
    for (lv::Vec2 p : painted_) cut(wayBrush.get(), toScreen(p));

    const int cols = int(std::ceil(size.width / kTile)), rows = int(std::ceil(size.height / kTile));
    std::vector<char> lit(size_t(cols) * size_t(rows), 0);
    for (const lv::Rect& r : cuts) {
        const int c0 = std::max(0, int(std::floor(r.minX() / kTile))),
                  c1 = std::min(cols - 1, int(std::floor(r.maxX() / kTile)));
        const int r0 = std::max(0, int(std::floor(r.minY() / kTile))),
                  r1 = std::min(rows - 1, int(std::floor(r.maxY() / kTile)));
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) lit[size_t(y) * size_t(cols) + size_t(x)] = 1;
    }
    // Each row in runs of one kind.
    for (int y = 0; y < rows; ++y) {
        const float y0 = float(y) * kTile, y1 = std::min(size.height, y0 + kTile);
        int start = 0;
        for (int x = 1; x <= cols; ++x) {
            const char kind = lit[size_t(y) * size_t(cols) + size_t(start)];
            if (x < cols && lit[size_t(y) * size_t(cols) + size_t(x)] == kind) continue;
            const float x0 = float(start) * kTile, x1 = std::min(size.width, float(x) * kTile);
            (kind ? litRuns_ : plainRuns_).push_back(lv::Rect(x0, y0, x1 - x0, y1 - y0));
            start = x;
        }
    }
    contentChanged();
}

float DarkLayer::plainShare() const {
    const lv::Size size = darknessTexture->getContentSize();
    float plain = 0;
    for (const lv::Rect& r : plainRuns_) plain += r.size.width * r.size.height;
    return size.width > 0 && size.height > 0 ? plain / (size.width * size.height) : 0;
}

void DarkLayer::draw(lv::Renderer& renderer, const lv::Affine& transform, bool) {
    if (litRuns_.empty() && plainRuns_.empty()) return;
    const lv::Size size = darknessTexture->getContentSize();
    // The texture is centred on its node's place.
    const lv::Vec2 origin = darknessTexture->getPosition() - lv::Vec2(size.width / 2, size.height / 2);
    lv::Texture* texture = darknessTexture->getTarget()->texture();
    const lv::Color4B white{255, 255, 255, 255};
    const lv::Color4F black{0, 0, 0, 1};
    // Opaque black over whatever is under it: the texture there is black at
    // full opacity. The lit runs, a unit clear of the plain ones, are black
    // at their edges too, so a pixel the two share shows the same.
    for (const lv::Rect& r : plainRuns_) renderer.fillRect(transform.apply(lv::Rect(r.origin + origin, r.size)), black);
    for (const lv::Rect& r : litRuns_) {
        const lv::Rect area(r.origin + origin, r.size);
        // v = 0 is the texture's top row.
        const lv::TexRect uv{r.minX() / size.width, (size.height - r.maxY()) / size.height, r.maxX() / size.width,
                             (size.height - r.minY()) / size.height};
        renderer.drawQuad(texture, lv::quadFor(transform, area, uv, white), lv::BlendFunc::alpha());
    }
}

lv::Rect DarkLayer::reach(const lv::Sprite* s, lv::Vec2 at, float pad) const {
    const lv::Size c = s->getContentSize();
    const float w = c.width * std::fabs(s->getScaleX()) + 2 * pad;
    const float h = c.height * std::fabs(s->getScaleY()) + 2 * pad;
    return {at.x - w / 2, at.y - h / 2, w, h};
}

std::optional<lv::Rect> DarkLayer::changedPart(const Look& look) const {
    const Look& was = drawn_;
    // Another opacity or other pixels change every pixel; a look never
    // drawn has nothing to keep.
    if (was.alpha != look.alpha || was.pixelsX != look.pixelsX || was.pixelsY != look.pixelsY || was.painted < 0 ||
        look.painted < was.painted)
        return std::nullopt;
    const float pad = 1 + 2 / std::max(0.01f, std::min(look.pixelsX, look.pixelsY));
    std::optional<lv::Rect> part;
    auto add = [&](const lv::Rect& r) { part = part ? part->unionWith(r) : r; };
    auto light = [&](const lv::RefPtr<lv::Sprite>& s, const std::optional<lv::Vec2>& before,
                     const std::optional<lv::Vec2>& now) {
        if (!s || before == now) return;
        if (before) add(reach(s.get(), *before, pad));
        if (now) add(reach(s.get(), *now, pad));
    };
    light(playerLight, was.player, look.player);
    light(opponentLight, was.opponent, look.opponent);
    light(goalGateLight, was.goalGate, look.goalGate);
    light(opponentGateLight, was.opponentGate, look.opponentGate);
    for (int i = 0; i < kTorches; ++i) light(torchLights[size_t(i)], was.torches[size_t(i)], look.torches[size_t(i)]);
    if (wayBrush) {
        for (long i = was.painted; i < look.painted; ++i)
            add(reach(wayBrush.get(), toScreen(painted_[size_t(i)]), pad));
    }
    // Nothing moved that shows (a light that does not exist): nothing to draw.
    if (!part) return lv::Rect();
    return part;
}

void DarkLayer::redraw(const Look& look, const std::optional<lv::Rect>& part) {
    ++redraws_;
    lv::Renderer& r = lv::Renderer::instance();
    if (!part) darknessTexture->clear({0, 0, 0, look.alpha});
    darknessTexture->begin();
    if (part) {
        ++partRedraws_;
        // What drawing it all would give, inside the clip only: the clear and
        // every light reach the same pixels there.
        r.pushScissor(*part);
        r.clearClip({0, 0, 0, look.alpha});
    }
    {
        lv::ColorMaskScope alphaOnly(false, false, false, true);
        if (look.player) drawLight(playerLight.get(), *look.player);
        if (race_) {
            if (look.opponent) drawLight(opponentLight.get(), *look.opponent);
            if (look.opponentGate) drawLight(opponentGateLight.get(), *look.opponentGate);
        } else {
            for (int i = 0; i < kTorches; ++i) {
                if (look.torches[size_t(i)]) drawLight(torchLights[size_t(i)].get(), *look.torches[size_t(i)]);
            }
        }
        if (look.goalGate) drawLight(goalGateLight.get(), *look.goalGate);
        if (wayMaskTexture) {
            wayMaskTexture->getSprite()->setBlendFunc(kCutOut);
            lv::Size size = wayMaskTexture->getContentSize();
            wayMaskTexture->setPosition(size.width / 2, size.height / 2);
            darknessTexture->drawNode(wayMaskTexture.get());
        }
    }
    if (part) r.popScissor();
    darknessTexture->end();
}

void DarkLayer::setDarkFadeIn(float) { darkFadingIn = true; }

void DarkLayer::setDarkFadeOut(float) {
    // Opacity drops to 0 here, not gradually; the flag then lasts until drawDark clears it.
    darkAlpha = 0;
    darkFadingOut = true;
    if (overlay_) {
        overlay_->removeFromParent();
        overlay_.reset();
    }
}

void DarkLayer::fadeInAfter(float seconds) { scheduleOnce(&DarkLayer::setDarkFadeIn, seconds); }

void DarkLayer::flash(lv::Node* overlay) {
    // Holds the opacity where it is until the lift. Both timers count from this call: lifted at
    // 0.1 s, fading in from 6.0 s, fully dark about 10 s after the flash.
    darkFadingIn = false;
    overlay_ = lv::RefPtr<lv::Node>(overlay);
    scheduleOnce(&DarkLayer::setDarkFadeOut, kFlashLift);
    scheduleOnce(&DarkLayer::setDarkFadeIn, kFlashReturn);
}
