#include "game/results/ResultEffects.h"

#include "engine/Actions.h"

namespace ResultEffects {

lv::Action* pulse(float seconds, float factor) {
    // A relative scale can be reversed, so each round ends at the scale the node started with.
    auto* grow = lv::ScaleBy::create(seconds, factor);
    return lv::RepeatForever::create(lv::Sequence::create(grow, grow->reverse()));
}

lv::Action* blink(float seconds, float rest) {
    return lv::RepeatForever::create(
        lv::Sequence::create(lv::FadeOut::create(seconds), lv::FadeIn::create(seconds), lv::DelayTime::create(rest)));
}

}  // namespace ResultEffects
