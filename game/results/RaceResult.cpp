/*
 * Puts a race's outcome banner on the layer and leaves it animating without end. A win also sets
 * four timers on the layer, each of which adds one sparkle above the banner when it fires. A loss
 * needs no timers, since the banner itself pulses.
 */
#include "game/results/RaceResult.h"

#include <string>

#include "engine/Actions.h"
#include "engine/Sprite.h"

namespace RaceResult {

void drawWin(lv::Node* layer) {
    auto* banner = lv::Sprite::create("ingame/win.png");
    banner->setPosition(240, 400);
    layer->addChild(banner, 2);
    for (int i = 0; i < 4; ++i) {
        // Timers of the layer: they go with it.
        layer->scheduleOnce([layer, i](float) { drawTwinkle(layer, i); }, kSparkles[i].delay,
                            "RaceResult::twinkle" + std::to_string(i));
    }
}

void drawTwinkle(lv::Node* layer, int i) {
    if (i < 0 || i > 3) return;
    auto* sparkle = lv::Sprite::create(kSparklePicture);
    sparkle->setPosition(kSparkles[i].x, kSparkles[i].y);
    sparkle->setOpacity(255);
    sparkle->setScale(0.5f);
    layer->addChild(sparkle, 3);
    // One round lasts 1.8 s, the longer of the two sequences. The shrink to 0.5 runs from 0.8 to
    // 0.9 s, when the sparkle has already faded out.
    auto* fading = lv::Sequence::create(lv::FadeOut::create(0.8f), lv::DelayTime::create(1.0f));
    auto* growing = lv::Sequence::create(lv::ScaleTo::create(0.8f, 1.3f), lv::ScaleTo::create(0.1f, 0.5f));
    sparkle->runAction(lv::RepeatForever::create(lv::Spawn::create(fading, growing)));
}

void drawLose(lv::Node* layer) {
    auto* banner = lv::Sprite::create("ingame/lose.png");
    banner->setPosition(240, 400);
    layer->addChild(banner, 2);
    banner->runAction(lv::RepeatForever::create(
        lv::Sequence::create(lv::ScaleTo::create(0.3f, 1.1f), lv::ScaleTo::create(0.3f, 1.0f))));
}

}  // namespace RaceResult
