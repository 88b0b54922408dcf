#include "game/play/TimeAttack.h"

#include <cmath>
#include <cstdio>

#include "engine/Sprite.h"
#include "game/play/GameScene.h"
#include "game/progress/PlayerInfo.h"

namespace TimeAttack {

namespace {

// A clock that is no finite, non-negative number reads as zero.
float shown(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

}  // namespace

std::string minutesSeconds(float seconds) {
    const long s = long(shown(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
    return text;
}

std::string hundredths(float seconds) {
    const int h = int(std::floor(std::fmod(shown(seconds), 1.0f) * 100.0f));
    char text[8];
    std::snprintf(text, sizeof text, ".%02d", h < 0 ? 0 : h > 99 ? 99 : h);
    return text;
}

}  // namespace TimeAttack

namespace {

// The clock's ink: the header's pills are light.
const lv::Color3B kClockInk{96, 60, 24};

// A label whose lower-left corner sits at the right end of its parent
// label, so that it follows that label's text.
void attachAtEnd(lv::Label* parent, lv::Label* child, float y) {
    child->setAnchorPoint({0, 0});
    child->setPosition(parent->getContentSize().width, y);
}

}  // namespace

void GameScene::buildTimeAttackClock() {
    auto* timeCaption = lv::Sprite::create("ingame/timemode_time.png");
    timeCaption->setPosition(115, 685);
    addChild(timeCaption, 2);
    clockLabel = lv::Label::createWithSystemFont("00:00", "", 32);
    clockLabel->setColor(kClockInk);
    clockLabel->setPosition(timeCaption->getPositionX() + 20, timeCaption->getPositionY() - 6);
    addChild(clockLabel, 2);
    clockFractionLabel = lv::Label::createWithSystemFont(".00", "", 20);
    clockFractionLabel->setColor(kClockInk);
    attachAtEnd(clockLabel, clockFractionLabel, 3);
    clockLabel->addChild(clockFractionLabel);

    auto* bestCaption = lv::Sprite::create("ingame/timemode_best.png");
    bestCaption->setPosition(330, 680);
    addChild(bestCaption, 2);
    const float best = PlayerInfo::getInstance()->getBestTimeAttackTime();
    // A zero best is the stored default: no run has been finished yet, and
    // "00:00.00" would read like a time somebody made.
    const bool hasBest = best > 0.0f;
    auto* bestLabel = lv::Label::createWithSystemFont(hasBest ? TimeAttack::minutesSeconds(best) : "--:--", "", 20);
    bestLabel->setColor(kClockInk);
    bestLabel->setPosition(bestCaption->getPositionX(), bestCaption->getPositionY() - 8);
    addChild(bestLabel, 2);
    if (!hasBest) return;
    auto* bestFraction = lv::Label::createWithSystemFont(TimeAttack::hundredths(best), "", 15);
    bestFraction->setColor(kClockInk);
    attachAtEnd(bestLabel, bestFraction, 1);
    bestLabel->addChild(bestFraction);
}

void GameScene::updateTime_timeattack(float dt) {
    if (freezeIfLeaving()) return;
    timeAttackClock += dt;
    clockLabel->setString(TimeAttack::minutesSeconds(timeAttackClock));
    clockFractionLabel->setString(TimeAttack::hundredths(timeAttackClock));
    attachAtEnd(clockLabel, clockFractionLabel, 3);
}
