#include "game/results/TimeAttackResult.h"

#include <cstdio>
#include <string>

#include "engine/Sprite.h"
#include "game/play/GameManager.h"
#include "game/progress/PlayerInfo.h"

namespace TimeAttackResult {

namespace {

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

lv::Vec2 addCaption(lv::Node* layer, const char* picture, lv::Vec2 at) {
    auto* caption = lv::Sprite::create(picture);
    caption->setPosition(at);
    layer->addChild(caption, 2);
    return at;
}

}  // namespace

void drawClock(lv::Node* layer, float time, lv::Vec2 at, const ClockLayout& layout, ResultDigits::DigitSet digitSet) {
    ResultClock clock = ResultDigits::splitTime(time);
    ResultDigits::addRowRightAligned(layer, std::to_string(clock.minutes), digitSet, {at.x + layout.minutesLast, at.y},
                                     kMinutesStep, 2);
    std::string seconds = twoDigits(clock.seconds);
    std::string hundredths = twoDigits(clock.hundredths);
    auto* point = lv::Sprite::create(kPointPicture);
    point->setPosition(at.x + layout.point, at.y - 10);
    layer->addChild(point, 2);
    for (int i = 0; i < 2; ++i) {
        auto* s = lv::Sprite::create(ResultDigits::picture(digitSet, seconds[i]));
        s->setPosition(at.x + layout.seconds[i], at.y);
        layer->addChild(s, 2);
        auto* h = lv::Sprite::create(ResultDigits::picture(digitSet, hundredths[i]));
        h->setPosition(at.x + layout.hundredths[i], at.y - 3);
        h->setScale(0.8f);
        layer->addChild(h, 2);
    }
}

void draw(lv::Node* layer) {
    auto* result = lv::Sprite::create("ingame/result.png");
    result->setPosition(240, 470);
    layer->addChild(result, 2);

    lv::Vec2 best = addCaption(layer, "ingame/besttime.png", kBestAt);
    drawClock(layer, PlayerInfo::getInstance()->getBestTimeAttackTime(), best, kBestLayout, ResultDigits::kBest);
    lv::Vec2 clear = addCaption(layer, "ingame/cleartime.png", kClearAt);
    drawClock(layer, GameManager::getInstance()->getTimeAttackClearTime(), clear, kClearLayout, ResultDigits::kWhite);
}

}  // namespace TimeAttackResult
